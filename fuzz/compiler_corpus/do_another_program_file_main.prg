v = "from main"
? "main starts"
DO second
? "main again", w
? TYPE("z")
