ON ERROR DO skip
DO work
? "back"
RETURN

PROCEDURE work
?? "a"
x = undefined
?? "b"
RETURN

PROCEDURE skip
?? "!"
IGNORE
