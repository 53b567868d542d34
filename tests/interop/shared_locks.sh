#!/bin/sh
# RLOCK, FLOCK and UNLOCK between two run-time systems with the host locks
# switched on by config.dat: a record or the file that the other run holds
# is refused until it lets go.
# Usage: shared_locks.sh BUILD_DIR SOURCE_DIR WORK_DIR
set -e
b=$1
s=$2
d=$3
rm -rf "$d"
mkdir -p "$d"
cd "$d"
perl "$s/index_maintained.pl" make PEOPLE
printf 'HOSTLOCKS\r\n' > config.dat
cat > holder.prg <<'PRG'
USE people
GO 2
? RLOCK()
h = FCREATE("HELD.GO")
h = FCLOSE(h)
DO WHILE .NOT. FILE("TRIED.GO")
ENDDO
UNLOCK
h = FCREATE("FREE.GO")
h = FCLOSE(h)
DO WHILE .NOT. FILE("DONE.GO")
ENDDO
? FLOCK()
? STR(RECCOUNT(), 2)
GO BOTTOM
? STR(RECNO(), 2), TRIM(name)
CLOSE DATABASES
PRG
cat > asker.prg <<'PRG'
USE people
DO WHILE .NOT. FILE("HELD.GO")
ENDDO
? NETERR()
GO 2
? RLOCK()
GO 3
? RLOCK(), NETERR()
? FLOCK()
UNLOCK
? NETERR()
h = FCREATE("TRIED.GO")
h = FCLOSE(h)
DO WHILE .NOT. FILE("FREE.GO")
ENDDO
GO 2
? RLOCK()
? FLOCK()
APPEND BLANK
REPLACE name WITH "NEU"
UNLOCK ALL
h = FCREATE("DONE.GO")
h = FCLOSE(h)
CLOSE DATABASES
PRG
"$b/korc" holder.prg
"$b/korc" asker.prg
"$b/korrun" --headless --screen holder.txt holder.kvp &
ph=$!
"$b/korrun" --headless --screen asker.txt asker.kvp
wait $ph
# The holder: its record lock; the file lock once the asker has let go, and
# the record the asker appended before it let go.
printf '.T.\n.T.\n 6\n 6 NEU\n' > holder.want
# The asker: no locks yet (NETERR true), record 2 refused, record 3 granted
# (NETERR false while it holds a lock), the file refused while record 2 is
# held, no locks after UNLOCK; record 2 and the file granted once the holder
# let go.
printf '.T.\n.F.\n.T. .F.\n.F.\n.T.\n.T.\n.T.\n' > asker.want
sed -e 's/ *$//' -e '/^$/d' holder.txt > holder.got
sed -e 's/ *$//' -e '/^$/d' asker.txt > asker.got
diff holder.want holder.got
diff asker.want asker.got
echo "ok locks"
