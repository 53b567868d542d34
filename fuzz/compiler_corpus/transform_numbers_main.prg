? TRANSFORM(1234.5, "9,999.99")
? TRANSFORM(1234.5, "$$$,$$9.99")
? "[" + TRANSFORM(0, "999.99") + "]"
? "[" + TRANSFORM(0, "@Z 999") + "]"
? TRANSFORM(42, "9999")
