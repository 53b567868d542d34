x = 1
? SUBSTR("abc")
