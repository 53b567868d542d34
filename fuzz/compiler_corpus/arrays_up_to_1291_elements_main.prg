DECLARE a[1291]
a[1291] = "last"
? a[1291]
DIMENSION m(3, 4)
m(2, 3) = 23
m[3, 4] = 34
? m(2, 3) + m[3, 4]
DECLARE b[1292]
? "after b"
DECLARE c[36, 36]
? "after c"
