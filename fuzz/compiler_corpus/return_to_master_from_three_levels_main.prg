? "main"
DO one
? "after one"
RETURN

PROCEDURE one
DO two
? "not printed: one"
RETURN

PROCEDURE two
DO three
? "not printed: two"
RETURN

PROCEDURE three
? "in three"
RETURN TO MASTER
