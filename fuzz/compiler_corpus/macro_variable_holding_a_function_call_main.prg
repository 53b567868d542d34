name = "abc"
f = "UPPER(name)"
? &f
? "<" + &f + ">"
? LEN(&f)
name = "xy"
? &f
