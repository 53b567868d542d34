? "on screen only"
SET ALTERNATE TO log
SET ALTERNATE ON
? "both"
?? " places"
SET CONSOLE OFF
? "file only"
SET CONSOLE ON
SET ALTERNATE OFF
? "screen again"
SET ALTERNATE TO
