? "before"
IF .T.
  RETURN
ENDIF
? "not printed"
