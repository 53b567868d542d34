ON ERROR DO handler
? "before"
flag = .T.
x = 1 + flag
? "after", x
RETURN

PROCEDURE handler
? "handled", ERRCODE()
RETURN
