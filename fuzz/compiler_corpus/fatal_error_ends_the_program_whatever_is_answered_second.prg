? "second"
ERASE main.kvp
RETURN
