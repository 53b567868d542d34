* A counter past 32767 becomes Numeric instead of wrapping around.
x = 32767
x = x + 1
? x
y = -32768
y = y - 1
? y
z = 32767
INC z
? z
w = -32768
DEC w
? w
m = -32768
m = -m
? m
n = 0
FOR i = 1 TO 40000
  n = n + 1
NEXT
? n
