#!/bin/sh
# korrun reads config.dat from the current directory, else from its own
# directory, in any case; among case variants the exact spelling, else the
# first in byte order; a directory of that name does not count.
bin=$1
work=$2
rm -rf "$work" && mkdir -p "$work/bin" "$work/run" && cd "$work" || exit 1
fail() {
  echo "FAIL: $*"
  exit 1
}
# korrun from a directory of its own (a hard link: its directory is where the
# link is), so that a config.dat can lie beside it.
ln "$bin/korrun" bin/korrun 2>/dev/null || cp "$bin/korrun" bin/korrun || fail "korrun not copied"
printf 'x = 1 / 3\n? x\n' >run/third.prg && "$bin/korc" run/third.prg >/dev/null || fail "korc third.prg"
# expect TEXT: the third as shown with the decimals config.dat gave
expect() {
  out=$(cd run && ../bin/korrun --headless --screen - third.kvp 2>&1) || fail "korrun: status $?: $out"
  echo "$out" | grep -qx " *$1" || fail "$2: expected $1, got: $out"
}
expect 0.33 "no config.dat"
printf 'DECI = 4\n' >bin/Config.Dat
expect 0.3333 "beside korrun, in another case"
printf 'DECI = 3\n' >run/CONFIG.DAT
expect 0.333 "the current directory first"
printf 'DECI = 5\n' >run/config.dat
expect 0.33333 "the exact spelling among variants"
rm run/config.dat && printf 'DECI = 6\n' >run/Config.dat
expect 0.333 "no exact spelling: the first in byte order"
rm run/CONFIG.DAT run/Config.dat && mkdir run/config.dat
expect 0.3333 "a directory of the name in the current directory"
echo ok
