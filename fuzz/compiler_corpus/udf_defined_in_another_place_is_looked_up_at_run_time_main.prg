? nosuch(1)
? "after"
