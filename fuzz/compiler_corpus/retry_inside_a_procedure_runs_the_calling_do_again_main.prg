n = 0
DO p
? "n =", n
RETURN

PROCEDURE p
n = n + 1
IF n < 3
  x = undefined
ENDIF
RETURN
