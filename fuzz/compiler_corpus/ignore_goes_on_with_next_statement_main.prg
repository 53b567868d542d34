? "one"
x = 1 / 0
? "two"
