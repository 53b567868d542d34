ERASE *.tmp
