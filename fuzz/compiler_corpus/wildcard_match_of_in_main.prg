? "ABC" IN "A*C", "AbC" IN "A*C", "Abc" IN "A*C", "abc" IN "A*C"
? "AB" IN "AB*", "AXB" IN "A?B", "AB" IN "A?B"
