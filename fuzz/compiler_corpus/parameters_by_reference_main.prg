a = 1
b = 10
DO bump WITH a, b + 0
? a, b
c = 7
x = addone(@c)
? c, x
RETURN

PROCEDURE bump
PARAMETERS p, q
p = p + 100
q = q + 100
RETURN

FUNCTION addone
PARAMETERS r
r = r + 1
RETURN r * 10
