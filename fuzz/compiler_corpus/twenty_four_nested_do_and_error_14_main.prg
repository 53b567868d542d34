depth = 0
DO dive
? "deepest", depth
RETURN

PROCEDURE dive
depth = depth + 1
IF depth < 25
  DO dive
ENDIF
RETURN
