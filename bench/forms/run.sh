#!/usr/bin/env bash
# Keystroke to screen in the 20-GET form of twenty_gets.prg, headless: the
# program reads the form R times (each round types 140 keys: letters, digits,
# Backspace, cursor keys and Enter through all 20 fields), then Esc ends it.
# Instructions per key (callgrind Ir) are the difference between 150 and 20
# rounds divided by the 18,200 keys between them, so start-up and the final
# screen fall out; the time per key likewise, from the median of 5 runs.
#   bench/forms/run.sh            (after a build in build/)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
bin="$root/build"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root/bench/forms/twenty_gets.prg" "$work/"
cd "$work"
"$bin/korc" twenty_gets.prg
# One round: 8 text fields, 6 numbers, 3 dates, 3 logicals.
text="abcd{Left}{Right}x{Backspace}{Enter}"
round="${text}${text}${text}${text}5551234567{Enter}${text}${text}${text}"
for f in 1 2 3 4 5 6; do round+="12{Backspace}3{Enter}"; done
for f in 1 2 3; do round+="122426{Left}{Left}{Right}{Enter}"; done
round+="y{Enter}t{Enter}n{Enter}"
keys_in_round() { printf '%s' "$1" | sed -E 's/\{[^}]*\}/K/g' | wc -c; }
per_round=$(keys_in_round "$round")
script() { local s=""; for ((i = 0; i < $1; i++)); do s+="$round"; done; printf '%s{Esc}' "$s"; }
small=$(script 20) large=$(script 150)
"$bin/korrun" --headless --keys "$large" --screen out.txt twenty_gets.kvp
tail -1 out.txt
ir() {
  valgrind --tool=callgrind --callgrind-out-file=cg.out "$bin/korrun" --headless --keys "$1" twenty_gets.kvp >/dev/null 2>cg.err
  grep -E '^summary:' cg.out | awk '{print $2}'
}
seconds() {
  local best=()
  for run in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$bin/korrun" --headless --keys "$1" twenty_gets.kvp >/dev/null
    end=$(date +%s%N)
    best+=($((end - start)))
  done
  printf '%s\n' "${best[@]}" | sort -n | sed -n 3p
}
keys=$((130 * per_round))
if command -v valgrind >/dev/null; then
  a=$(ir "$small") b=$(ir "$large")
  echo "keys per round: $per_round; Ir 20 rounds $a, 150 rounds $b; per key $(((b - a) / keys))"
fi
ta=$(seconds "$small") tb=$(seconds "$large")
echo "time 20 rounds $((ta / 1000)) us, 150 rounds $((tb / 1000)) us; per key $(((tb - ta) / keys)) ns"
