x = "outer"
DO setter
? x
? y
RELEASE ALL
? "released"
? y
RETURN

PROCEDURE setter
PRIVATE x
PUBLIC y
x = "inner"
y = "kept"
? x
RETURN
