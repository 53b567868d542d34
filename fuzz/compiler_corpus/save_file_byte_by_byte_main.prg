n = 5
s = "ab"
l = .T.
SAVE TO vars
