x = 1
	IF x = 1
		? "tabçand soft return"
ENDIF
? "last"
? "after the end of file byte"
