#!/bin/sh
# An index built by INDEX ON and kept up to date by APPEND BLANK, REPLACE and
# DELETE in a korrun program, walked by XBase::Index against the table.
# Usage: index_maintained.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -e
b=$1
s=$2
d=$3
rm -rf "$d"
mkdir -p "$d"
cd "$d"
perl "$s/index_maintained.pl" make PEOPLE
cat > main.prg <<'PRG'
USE people
INDEX ON name TO byname
INDEX ON age TO byage
USE people INDEX byname, byage
n = 1
DO WHILE n <= 600
  APPEND BLANK
  REPLACE name WITH CHR(65 + MOD(n * 7, 26)) + CHR(65 + MOD(n * 3, 26)) + CHR(65 + MOD(n, 5)), age WITH MOD(n * 37, 101) - 50
  n = n + 1
ENDDO
n = 1
DO WHILE n <= RECCOUNT()
  GO n
  IF MOD(n, 3) = 0
    REPLACE name WITH "Q" + TRIM(name), age WITH age + 500
  ENDIF
  IF MOD(n, 7) = 0
    DELETE
  ENDIF
  n = n + 1
ENDDO
GO 2
REPLACE name WITH "AAAA"
CLOSE DATABASES
PRG
"$b/korc" main.prg
"$b/korrun" --headless --screen - main.kvp > screen.txt
perl "$s/index_maintained.pl" check PEOPLE.dbf BYNAME.NDX BYAGE.NDX
