? "one"
x = undefined + 1
? "not reached"
