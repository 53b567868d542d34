n = 12
nn = 99
r = 2.5
s = "hello"
l = .F.
d = {03/15/95}
SAVE TO all
SAVE TO some ALL LIKE N*
SAVE TO most ALL EXCEPT N*
RELEASE ALL
RESTORE FROM all
? n, nn, r, s, l, d
RELEASE ALL
RESTORE FROM some
? TYPE("n"), TYPE("nn"), TYPE("r")
x = "new"
RESTORE FROM most ADDITIVE
? x, r, TYPE("n"), TYPE("s")
RESTORE FROM most
? TYPE("x"), TYPE("n"), d
