* copy_sdf.prg - COPY TO ... SDF of the 1,000,000-record bench.dbf (made by
* the reference data maker): one 61-byte line per record in bench.txt.
SET TALK OFF
USE bench
COPY TO bench.txt SDF
USE
? "copied"
RETURN
