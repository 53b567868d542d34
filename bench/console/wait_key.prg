x = INKEY(0)
? x
