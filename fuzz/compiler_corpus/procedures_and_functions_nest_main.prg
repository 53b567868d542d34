? "start"
DO outer WITH 5
? "back in main"
? twice(3) + twice(4)
RETURN

PROCEDURE outer
PARAMETERS n
?? " outer", n
DO inner
?? " outer again"
RETURN

PROCEDURE inner
?? " inner"
RETURN

FUNCTION twice
PARAMETERS v
RETURN v * 2
