DECLARE a[3]
a[3] = 1
a[4] = 2
? "one"
x = a[0]
? "two"
DECLARE g[2, 2]
y = g[1, 3]
? "three"
