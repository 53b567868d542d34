i = 0
DO WHILE i < 4
  i = i + 1
  DO CASE
  CASE i = 1
    ?? "a"
  CASE i = 2 .OR. i = 3
    ?? "b"
  OTHERWISE
    ?? "c"
  ENDCASE
ENDDO
DO CASE
CASE .F.
  ? "no"
ENDCASE
? "done"
