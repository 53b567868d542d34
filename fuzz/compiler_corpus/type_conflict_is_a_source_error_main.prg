x = 'abc' + 1
