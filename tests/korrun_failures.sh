#!/bin/sh
# korrun reports a program file that it cannot load, and a screen file that
# it cannot write, on standard error with exit status 1.
bin=$1
work=$2
rm -rf "$work" && mkdir -p "$work/X.KVP" && cd "$work" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}
# expect STATUS STDERR-TEXT KORRUN-ARGUMENTS...
expect() {
  want=$1
  text=$2
  shift 2
  "$bin/korrun" --headless "$@" >out.txt 2>err.txt
  rc=$?
  [ "$rc" -eq "$want" ] || fail "korrun $*: status $rc, expected $want; stderr: $(cat err.txt)"
  grep -qF -e "$text" err.txt || fail "korrun $*: '$text' missing on stderr: $(cat err.txt)"
}
printf '? "ok"\n' >ok.prg && "$bin/korc" ok.prg || fail "korc ok.prg"
expect 1 "cannot load the program file nosuch.kvp" nosuch.kvp
expect 1 "cannot load the program file NOSUCH" --screen - NOSUCH
# A directory where the program file is expected.
expect 1 "cannot load the program file X" X
expect 1 "cannot load the program file ." .
expect 1 "--screen: cannot write /nonexistent-dir/s.txt" --screen /nonexistent-dir/s.txt ok.kvp
expect 1 "--screen: cannot write ." --screen . ok.kvp
expect 1 "--png: cannot write /nonexistent-dir/s.png" --png /nonexistent-dir/s.png ok.kvp
# A program file cut short, or empty, named by a host path: the box of the
# part that is missing, the overlay message on the screen, status 1.
head -c 20 ok.kvp >cut.kvp && : >empty.kvp && head -c 36 ok.kvp >pool.kvp || fail "cutting ok.kvp"
for c in "cut:File read error. " "empty:File read error. " "pool:Not a valid program file. "; do
  name=${c%%:*}
  box=${c#*:}
  upper=$(echo "$name" | tr a-z A-Z)
  expect 1 "[!!!Fehler !!!] $box" --screen - "./$name.kvp"
  grep -qF "[!!!Fehler !!!] File D:$upper.KVP" err.txt || fail "$name.kvp: no file line in the box: $(cat err.txt)"
  grep -qF "cannot load the program file D:$name.kvp" err.txt || fail "$name.kvp: $(cat err.txt)"
  grep -qxF "The overlay file D:$upper.KVP does not exist." out.txt || fail "$name.kvp: screen $(cat out.txt)"
done
"$bin/korrun" --headless --screen s.txt ok.kvp || fail "korrun ok.kvp: status $?"
grep -q '^ok$' s.txt || fail "ok.kvp: screen file $(cat s.txt)"
echo ok
