* 10,000,000 DO WHILE iterations with integer and numeric arithmetic.
n = 10000000
cnt = 0
acc = 0.5
odd = 0
DO WHILE cnt < n
   cnt = cnt + 1
   acc = acc + 1.25 * 2
   IF cnt \ 2 <> 0
      odd = odd + 1
   ENDIF
ENDDO
? cnt, odd
