s = "  Hello World  "
? UPPER(s), LOWER("ABC"), TRIM(s) + "|", LTRIM(s) + "|", ALLTRIM(s) + "|"
? SUBSTR("abcdef", 2), SUBSTR("abcdef", 2, 3), LEFT("abcdef", 2), RIGHT("abcdef", 2)
? AT("lo", s), RAT("o", s), LEN(s)
? ASC("A"), CTOA("a"), CHR(66)
? REPLICATE("ab", 3), SPACE(3) + "|", STUFF("abcdef", 2, 3, "XY"), SOUNDEX("Robert")
? TONAME("o'NEIL mcdonald"), TOMONEY(1000)
? IIF(LEN(s) > 3, "long", "short"), EMPTY("  "), EMPTY(0), TYPE("s"), TYPE("nosuch")
? VERSION(), TRANSFORM(1234.5, "9,999.99")
