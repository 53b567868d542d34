proc_out = 0
do Shout WITH "hi"
retu

PROC shout
PARA txt
priv n
n = 2
Do While n > 0
  ?? txt
  n = n - 1
Endd trailing words
RETURN
