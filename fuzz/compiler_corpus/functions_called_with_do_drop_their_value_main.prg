n = 0
DO WHILE n < 1000
  n = n + 1
  DO bump
ENDDO
? n, total, plain()
RETURN

FUNCTION bump
IF n = 1
  PUBLIC total
  total = 0
ENDIF
total = total + 1
RETURN total

FUNCTION plain
RETURN
