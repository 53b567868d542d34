? "before"
x = nowhere(1, 2)
? "after"
