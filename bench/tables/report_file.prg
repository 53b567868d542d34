* report_file.prg - REPORT FORM over the 1,000,000 records of bench.dbf TO
* FILE benchrep.txt: ID, NAME and AMOUNT (totalled) on pages of 58 lines.
SET TALK OFF
USE bench
REPORT FORM benchrep TO FILE benchrep
USE
? "reported"
RETURN
