#!/bin/sh
# Two run-time systems append to one table with two open indexes at the same
# time, with the host locks on.  Afterwards the table holds every record of
# both, each once (read by python3-dbfread), and both indexes agree with the
# table (walked by XBase::Index).
# Usage: shared_appends.sh BUILD_DIR SOURCE_DIR WORK_DIR [RECORDS]
set -e
b=$1
s=$2
d=$3
n=${4:-10000}
rm -rf "$d"
mkdir -p "$d"
cd "$d"
perl "$s/index_maintained.pl" make PEOPLE
cat > setup.prg <<'PRG'
USE people
INDEX ON name TO byname
INDEX ON age TO byage
CLOSE DATABASES
PRG
for who in A B; do
  other=B
  [ $who = B ] && other=A
  # Each one starts appending once the other one has its table open.
  cat > append$who.prg <<PRG
USE people INDEX byname, byage
h = FCREATE("$who.GO")
h = FCLOSE(h)
DO WHILE .NOT. FILE("$other.GO")
ENDDO
n = 1
DO WHILE n <= $n
  APPEND BLANK
  REPLACE name WITH "$who" + LTRIM(STR(n)), age WITH n
  n = n + 1
ENDDO
CLOSE DATABASES
PRG
done
for p in setup appendA appendB; do "$b/korc" $p.prg; done
"$b/korrun" --headless --screen - setup.kvp > setup.txt
KOR_HOSTLOCKS=1 "$b/korrun" --headless --screen - appendA.kvp > a.txt 2>&1 &
pa=$!
KOR_HOSTLOCKS=1 "$b/korrun" --headless --screen - appendB.kvp > b.txt 2>&1 &
pb=$!
ra=0
rb=0
wait $pa || ra=$?
wait $pb || rb=$?
if [ $ra -ne 0 ] || [ $rb -ne 0 ]; then
  echo "korrun ended with $ra and $rb"
  cat a.txt b.txt
  exit 1
fi
/usr/bin/python3 - "$n" <<'PY'
import sys
from dbfread import DBF
n = int(sys.argv[1])
rows = list(DBF('PEOPLE.DBF', ignore_missing_memofile=True, load=True))
names = [r['NAME'].strip() for r in rows]
want = ['MAYER', 'ADLER', 'ZEH', 'ADLER', 'KOCH'] + [w + str(i) for w in 'AB' for i in range(1, n + 1)]
if len(rows) != len(want):
    sys.exit('%d records, expected %d' % (len(rows), len(want)))
if sorted(names) != sorted(want):
    missing = sorted(set(want) - set(names))[:5]
    sys.exit('records lost or doubled; missing for example %s' % missing)
for r in rows[5:]:
    if int(r['NAME'][1:]) != r['AGE']:
        sys.exit('record %r mixes two appends' % r)
# The two runs took turns: the records of each do not stand in one block.
turns = sum(1 for a, b in zip(names[5:], names[6:]) if a[0] != b[0])
if turns < 3:
    sys.exit('the two runs did not append at the same time (%d turns)' % turns)
print('ok table: %d records, each once, %d turns between the runs' % (len(rows), turns))
PY
perl "$s/index_maintained.pl" check PEOPLE.dbf BYNAME.NDX BYAGE.NDX
