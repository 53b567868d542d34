vname = "total"
&vname = 40
&vname. = total + 2
? total
STORE "x" TO &vname
? total
fname = "keep"
SAVE TO &fname ALL LIKE T*
RELEASE ALL
fname = "keep"
RESTORE FROM &fname ADDITIVE
? total
proc = "greet"
DO &proc
RETURN

PROCEDURE greet
? "hello"
RETURN
