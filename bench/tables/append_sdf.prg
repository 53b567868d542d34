* append_sdf.prg - APPEND FROM ... SDF: the lines copy_sdf.prg wrote, into
* a new table of bench.dbf's structure (sdfapp.dbf).
SET TALK OFF
USE bench0
COPY STRUCTURE TO sdfapp
USE sdfapp
APPEND FROM bench.txt SDF
? STR(RECCOUNT(), 10)
USE
RETURN
