IF TYPE("depth") = "C"
  PUBLIC depth, back
  depth = 0
  back = 0
ENDIF
depth = depth + 1
IF depth < 30
  DO main
ENDIF
* Each program file goes back to its caller when it runs off its end.
back = back + 1
IF back = 24
  ? depth, back
ENDIF
