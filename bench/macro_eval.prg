* 100,000 compilations and evaluations of & macro texts.
cnt = 0
sum = 0
f = "cnt * 2 + 1"
g = "UPPER('abc') + STR(cnt, 6)"
DO WHILE cnt < 100000
   cnt = cnt + 1
   sum = sum + &f
   x = &g
ENDDO
? sum, x
