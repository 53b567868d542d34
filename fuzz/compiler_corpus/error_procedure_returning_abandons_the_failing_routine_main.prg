ON ERROR DO note
DO work
? "back"
RETURN

PROCEDURE work
?? "a"
x = undefined
?? "b"
RETURN

PROCEDURE note
?? "!"
RETURN
