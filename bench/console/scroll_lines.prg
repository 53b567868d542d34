CLEAR
n = 0
DO WHILE n < 100000
  ? n
  n = n + 1
ENDDO
