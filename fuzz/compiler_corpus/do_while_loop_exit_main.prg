i = 0
DO WHILE .T.
  i = i + 1
  IF i = 2
    LOOP
  ENDIF
  IF i > 4
    EXIT
  ENDIF
  ?? i
ENDDO
? "after", i
