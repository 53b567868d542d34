#!/bin/sh
# SORT, INDEX ON, REINDEX and PACK with SET ODOMETER ON give the same
# results as without it, and leave no progress dialog behind, also after an
# error raised in the middle of an index build and after a SORT whose
# target cannot be made: the final screen image equals the one of the same
# program with the switch off, pixel for pixel.  In the middle of a SORT
# the screen shows the dialog with its bar, in colour and hatched.
#
# The table: 500 records, record i with NAME "N" + the three digits of
# (37 i) mod 500 and N = i.  37 x 473 = 17501, so the record of name
# N(500 - k) is 27 k mod 500: for k = 1..18 a multiple of 3, deleted here;
# k = 19 gives record 13, N481, the last name kept.  Records 3, 6, ..., 498
# are deleted: 166 of them, 334 left.  The descending SORT starts with
# N499, record 27; N000 is record 500.
#   progress_png.sh BIN_DIR PNG_PROBE WORK_DIR
set -u
bin=$1 probe=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
python3 - <<'PY' || exit 1
import struct
n = 500
recs = b''.join(b' ' + ('N%03d' % ((i * 37) % 500)).ljust(8).encode() + str(i).rjust(5).encode()
                for i in range(1, n + 1))
hdr = struct.pack('<B3BIHH20x', 3, 124, 12, 25, n, 32 + 2 * 32 + 1, 1 + 8 + 5)
f1 = b'NAME'.ljust(11, b'\0') + b'C' + b'\0' * 4 + bytes([8, 0]) + b'\0' * 14
f2 = b'N'.ljust(11, b'\0') + b'N' + b'\0' * 4 + bytes([5, 0]) + b'\0' * 14
open('T.DBF', 'wb').write(hdr + f1 + f2 + b'\r' + recs + b'\x1a')
PY
mv T.DBF T0.DBF
cat > body.prg <<'PRG'
USE t
DELETE FOR MOD(n, 3) = 0
SORT TO s ON name /D
INDEX ON name TO byname
GO TOP
? RECCOUNT(), name, n
REINDEX
PACK
? RECCOUNT(), name, n
GO BOTTOM
? name, n
INDEX ON IIF(RECNO() = 50, n + "x", name) TO bad
? "after the error"
SORT TO C:\NO\SUCH\S ON name
? "after the second error"
USE s
? RECCOUNT(), name, n, DELETED()
PRG
mkdir on off
{ echo "SET ODOMETER ON"; cat body.prg; } > on/p.prg
{ echo "SET ODOMETER OFF"; cat body.prg; } > off/p.prg
"$bin/korc" on/p.prg && "$bin/korc" off/p.prg || exit 1
cat > expected.txt <<'TXT'

              500 N000       500
              334 N000       500
N481        13
after the error
after the second error
              500 N499        27 .T.
TXT
sed 's/ *$//' expected.txt > expected.trim
status=0
# The same program name in both runs: it is in the main window's caption.
for run in on off; do
  cp T0.DBF "$run/T.DBF"
  (cd "$run" && "$bin/korrun" --headless --keys "{Ignore}{Ignore}" --screen ../$run.txt --png ../$run.png p.kvp) 2> "$run.err"
  [ $? -eq 0 ] || { echo "$run: the run failed"; cat "$run.err"; status=1; }
  sed 's/ *$//' "$run.txt" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' > "$run.trim"
  cmp -s "$run.trim" expected.trim || { echo "$run: other results:"; diff "$run.trim" expected.trim; status=1; }
  grep -q "Not a character value" "$run.err" || { echo "$run: no error in the index build"; status=1; }
  [ -f "$run/S.DBF" ] && [ -f "$run/BYNAME.NDX" ] || { echo "$run: no sorted copy or index"; status=1; }
done
# Nothing over the main window: the two screens are the same.
"$probe" on.png size 800 600 same off.png 0 0 800 600 0 0 || { echo "the screens differ"; status=1; }

# In the middle of a SORT: the FOR condition waits for a key at record 200,
# and the run ends there for want of keys with the dialog on the screen.
# The main window is 650 x 455 at 0, 0; the dialog's client area, 320 x
# 120 inside a 4-pixel frame, is centred over it at 165, 167.  Its bar's
# frame is client x 21..298, y 46..73 (screen 186..463, 213..240), the
# inside 276 pixels wide from screen x 187.  The screen was last painted
# when the percentage became 39: at entry 195 of 500, 195 x 276 / 500 =
# 107 pixels blue (x 187..293), the rest yellow; "39%" in the middle.
mkdir mid
cp T0.DBF mid/T.DBF
cat > mid/p.prg <<'PRG'
SET ODOMETER ON
USE t
SORT TO s ON name FOR k()

FUNCTION k
IF RECNO() = 200
  WAIT
ENDIF
RETURN .T.
PRG
"$bin/korc" mid/p.prg || exit 1
(cd mid && "$bin/korrun" --headless --png ../mid.png p.kvp) 2>/dev/null
[ $? -eq 2 ] || { echo "the SORT did not wait for a key"; status=1; }
"$probe" mid.png \
  only 187 214 294 218 0000FF only 294 214 463 218 FFFF00 \
  only 186 213 464 214 000000 only 186 240 464 241 000000 only 186 214 187 240 000000 only 463 214 464 240 000000 \
  pixel 182 230 808080 pixel 185 230 808080 pixel 464 230 FFFFFF pixel 467 230 FFFFFF \
  pixel 165 167 FFFFFF pixel 168 170 FFFFFF pixel 169 171 C0C0C0 pixel 484 230 808080 \
  some 300 219 360 236 000000 some 195 177 455 205 000000 \
  || { echo "the dialog in the middle of the SORT"; status=1; }
# The same on a two-colour display: the filled part hatched black on white
# (a pixel is black where x + y or x - y is a multiple of 8, counted from
# the client area's corner at 165, 167), no colour.
(cd mid && "$bin/korrun" --headless --monochrome --png ../mono.png p.kvp) 2>/dev/null
"$probe" mono.png \
  pixel 188 216 000000 pixel 189 216 FFFFFF pixel 190 216 000000 pixel 196 216 000000 pixel 197 216 FFFFFF \
  only 294 214 463 218 FFFFFF only 186 213 464 214 000000 \
  || { echo "the hatched bar in the middle of the SORT"; status=1; }
exit $status
