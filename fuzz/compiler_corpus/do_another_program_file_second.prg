? "second sees", v
PUBLIC w
w = 2
z = 3
RETURN
