? "main"
DO second
? "not reached"
