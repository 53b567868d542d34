* Integer results stay Integer (shown without decimals); others are Numeric.
? 7 / 2, 8 / 2
? 100 * 100, 170 * 170, 180 * 170
? 200 * 200, -200 * 200
? 2 ^ 10, -7 \ 3, 7.5 \ 2
x = 0.1 + 0.2
? x - x = 0, 1 < 1.5, 2 >= 2.0
