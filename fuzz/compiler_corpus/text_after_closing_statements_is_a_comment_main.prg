FOR i = 1 TO 2
  DO CASE
  CASE i = 1
    ?? "a"
  OTHERWISE
    ?? "b"
  ENDCASE whatever follows
NEXT i and more
IF .T.
ENDIF (anything)
