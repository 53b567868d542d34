n = 0
FOR a = 1 TO 3
  b = 0
  DO WHILE b < a
    b = b + 1
    n = n + 10
  ENDDO
NEXT
? n
