? "before"
RETRY
? "after"
