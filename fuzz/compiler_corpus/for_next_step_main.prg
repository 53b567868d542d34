FOR i = 1 TO 3
  ?? i
NEXT i
? ""
FOR j = 10 TO 1 STEP -4
  ?? j
NEXT
? ""
s = 0
FOR k = 1 TO 10
  IF k = 3
    LOOP
  ENDIF
  IF k = 6
    EXIT
  ENDIF
  s = s + k
NEXT
? s
