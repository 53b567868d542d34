? "Hello" = "He", "He" = "Hello", "abc" = ""
SET EXACT ON
? "Hello" = "He", "He" = "Hello", "abc" = "abc"
? "abc" < "abd", "b" > "abc"
