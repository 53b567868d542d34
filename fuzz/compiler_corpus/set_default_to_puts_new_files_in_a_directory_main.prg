a = 1
SET DEFAULT TO sub
SAVE TO vars
SET DEFAULT TO
SAVE TO here
? "saved"
