#!/bin/sh
# Two run-time systems append to one table with two open indexes at the same
# time, with the host locks on, and every tenth time to a table with a memo
# field.
# Afterwards each table holds every record of both, each once (read by
# python3-dbfread), the indexes agree with the table (walked by
# XBase::Index), and every memo holds the text written with its record.
# Usage: shared_appends.sh BUILD_DIR SOURCE_DIR WORK_DIR [RECORDS]
set -e
b=$1
s=$2
d=$3
n=${4:-10000}
m=$((n / 10))
rm -rf "$d"
mkdir -p "$d"
cd "$d"
perl "$s/index_maintained.pl" make PEOPLE
/usr/bin/python3 -c "import dbf; t = dbf.Table('NOTES.DBF', 'WHO C(8); BODY M', dbf_type='db3'); t.open(dbf.READ_WRITE); t.close()"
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
SELECT 2
USE notes
SELECT 1
h = FCREATE("$who.GO")
h = FCLOSE(h)
DO WHILE .NOT. FILE("$other.GO")
ENDDO
n = 1
DO WHILE n <= $n
  APPEND BLANK
  REPLACE name WITH "$who" + LTRIM(STR(n)), age WITH n
  IF MOD(n, 10) = 0
    SELECT notes
    w = "$who" + LTRIM(STR(n / 10))
    APPEND BLANK
    REPLACE who WITH w, body WITH REPLICATE(w + " ", MOD(n, 300) + 1)
    SELECT people
  ENDIF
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
/usr/bin/python3 - "$n" "$m" <<'PY'
import sys
from dbfread import DBF
n = int(sys.argv[1])
m = int(sys.argv[2])
notes = list(DBF('NOTES.DBF', load=True))
want = sorted(w + str(i) for w in 'AB' for i in range(1, m + 1))
if sorted(r['WHO'].strip() for r in notes) != want:
    sys.exit('memo table: %d records, not each of the %d once' % (len(notes), len(want)))
for r in notes:
    who = r['WHO'].strip()
    body = (who + ' ') * (int(who[1:]) * 10 % 300 + 1)
    if r['BODY'] != body:
        sys.exit('memo of %s holds %r...' % (who, (r['BODY'] or '')[:40]))
turns = sum(1 for a, b in zip(notes, notes[1:]) if a['WHO'][0] != b['WHO'][0])
print('ok memo table: %d records with their memos, %d turns' % (len(notes), turns))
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
