#!/bin/sh
# A run in the SDL presenter whose X server goes away while the program
# waits in INKEY(0): the run ends at once with its message on standard
# error and exit status 3, and the record appended before the wait is in
# the table file (the tables are closed as at any other ending).  On the
# way, ISCOLOR() of the 24-bit display is true.  Exit 77
# (skipped) when Xvfb, xdotool or python3 is missing.
#   sdl_display_lost.sh BIN_DIR WORK_DIR
set -u
bin=$1 work=$2
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool missing"; exit 77; }
done
mkdir -p "$work" && cd "$work" || exit 1
rm -f lost.dbf ready.txt READY.TXT err.txt display.txt
# An empty table with one numeric field N(5).
python3 - <<'PY' || exit 1
import struct
with open("lost.dbf", "wb") as f:
    f.write(struct.pack("<BBBBIHH20x", 3, 124, 12, 25, 0, 32 + 32 + 1, 1 + 5))
    f.write(struct.pack("<11sc4xBB14x", b"N", b"N", 5, 0))
    f.write(b"\r\x1a")
PY
cat > lost.prg <<'PRG'
USE lost
APPEND BLANK
REPLACE n WITH 42
h = FCREATE("READY.TXT")
c = IIF(ISCOLOR(), "colour", "monochrome")
x = FWRITE(h, @c, LEN(c))
x = FCLOSE(h)
? "waiting"
k = INKEY(0)
? "never"
PRG
"$bin/korc" lost.prg || exit 1

Xvfb -displayfd 1 -screen 0 1024x768x24 > display.txt 2>/dev/null &
xvfb=$!
i=0
while [ ! -s display.txt ] && [ $i -lt 300 ]; do i=$((i + 1)); sleep 0.1; done
[ -s display.txt ] || { kill $xvfb; echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(cat display.txt)
# Until the server answers: at most 30 s.
i=0
until xdotool getdisplaygeometry >/dev/null 2>&1 || [ $i -ge 300 ]; do i=$((i + 1)); sleep 0.1; done
 timeout -s KILL 60 "$bin/korrun" lost.kvp 2> err.txt &
run=$!
# Until the program waits (it writes READY.TXT just before): at most 30 s.
i=0
while [ ! -e ready.txt ] && [ ! -e READY.TXT ] && [ $i -lt 300 ]; do i=$((i + 1)); sleep 0.1; done
kill $xvfb
wait $xvfb 2>/dev/null
wait $run
status=$?
fail=0
[ $status -eq 3 ] || { echo "exit status $status, not 3 (137: still running after 60 s)"; fail=1; }
[ "$(cat READY.TXT 2>/dev/null)" = colour ] || { echo "ISCOLOR() on a 24-bit display: $(cat READY.TXT)"; fail=1; }
grep -q "korrun: the display went away" err.txt || { echo "no message:"; cat err.txt; fail=1; }
python3 - <<'PY' || fail=1
data = open("lost.dbf", "rb").read()
count = int.from_bytes(data[4:8], "little")
record = data[65:71]
if count != 1 or record != b"    42":
    print("table not flushed: count", count, "record", record)
    raise SystemExit(1)
PY
exit $fail
