a = "AB"
b = "AB  "
? a + "C", b - "C", b + "C"
? "b" $ "abc", "" $ "abc", "x" $ "abc"
