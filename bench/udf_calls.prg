* 1,000,000 calls of a user-defined function with two parameters.
cnt = 0
tot = 0
DO WHILE cnt < 1000000
   cnt = cnt + 1
   tot = tot + addmul(cnt, 3)
ENDDO
? tot
RETURN

FUNCTION addmul
PARAMETERS p1, p2
RETURN p1 * p2 + 1
