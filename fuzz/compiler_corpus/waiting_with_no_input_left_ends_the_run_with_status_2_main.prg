? "before"
? GETSTRUCT(1, 2, 3)
? "never"
