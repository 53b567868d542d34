count = 5
price = 2.5
name = "Ada"
ok = .T.
when = {01/02/90}
DECLARE list[3]
DISPLAY MEMORY
