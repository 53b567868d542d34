* 1,000,000 iterations of SUBSTR, concatenation, STR, VAL, UPPER and AT.
cnt = 0
total = 0
hits = 0
DO WHILE cnt < 1000000
   cnt = cnt + 1
   s = "item " + LTRIM(STR(cnt, 10))
   t = UPPER(SUBSTR(s, 1, 4))
   total = total + VAL(SUBSTR(s, 6))
   IF AT("M", t) = 4
      hits = hits + 1
   ENDIF
ENDDO
? total, hits
