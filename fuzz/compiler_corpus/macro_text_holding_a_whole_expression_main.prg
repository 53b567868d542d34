x = "1 + 2"
? &x
? &x * 10
n = 5
t = "n * n"
? &t
cond = "n > 3 .AND. n < 10"
IF &cond
  ? "inside"
ENDIF
y = &x
? y + 1
w = "n b c"
? &w
