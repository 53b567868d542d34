x = 1
? "open
