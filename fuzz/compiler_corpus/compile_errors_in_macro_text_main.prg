m = "1 +"
r = &m
m = ""
r = &m
m = "'abc' + 1"
r = &m
m = "name(1)"
r = &m
? "end"
