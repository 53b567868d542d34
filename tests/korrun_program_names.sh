#!/bin/sh
# korrun finds the program file named on the command line: a host path as
# spelled, a name in another case, a name without extension, and a program
# in another directory than the current one.
bin=$1
work=$2
rm -rf "$work" && mkdir -p "$work/sub" "$work/run" && cd "$work" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}
compile() {  # compile NAME TEXT: sub/NAME.kvp printing TEXT
  printf '? "%s"\n' "$2" >"sub/$1.prg" && "$bin/korc" "sub/$1.prg" -o "sub/$1.kvp" >/dev/null || fail "korc $1"
}
# expect TEXT DIRECTORY PROGRAM: korrun, started in DIRECTORY, shows TEXT
expect() {
  out=$(cd "$2" && "$bin/korrun" --headless --screen - "$3" 2>&1) || fail "korrun $3 in $2: status $?: $out"
  echo "$out" | grep -qx "$1" || fail "korrun $3 in $2: expected $1, got: $out"
}
compile prog lower
compile Prog upper
compile only only
# The file named, not another spelling of its DOS name.
expect lower . sub/prog.kvp
expect upper . sub/Prog.kvp
expect lower run ../sub/prog.kvp
expect lower sub ./prog.kvp
# No file of that spelling: the DOS name, first match in byte order.
expect upper . sub/PROG.KVP
expect upper sub PROG
# An entry spelled exactly as the DOS name comes before the file named.
compile both lower
printf '? "exact"\n' >sub/both2.prg && "$bin/korc" sub/both2.prg -o sub/BOTH.KVP >/dev/null || fail "korc both2"
expect exact . sub/both.kvp
expect exact sub both.kvp
# Without extension.
expect only . sub/only
expect only run "$work/sub/only"
echo ok
