b = 2
CD sub
SAVE TO inner
RESTORE FROM inner
? "b is", b
