* Report and label forms read from the layouts beside the program
REPORT FORM SALES NEXT 10 FOR AMOUNT > 100 TO FILE out.txt HEADING "Q2" NOEJECT SUMMARY
REPORT FORM plain TO PRINTER WHILE .T.
LABEL FORM addr REST TO FILE labels
REPORT FORM sales.frm
REPORT FORM heads
