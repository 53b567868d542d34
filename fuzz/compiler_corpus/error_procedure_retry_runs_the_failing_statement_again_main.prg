ON ERROR DO fix
x = y + 1
? "x =", x
RETURN

PROCEDURE fix
PUBLIC y
y = 41
RETRY
