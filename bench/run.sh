#!/usr/bin/env bash
# Compiles and times the benchmark programs with the built system.
#   bench/run.sh [--callgrind]      (after scripts/test or a build in build/)
# With --callgrind each program also runs under callgrind with its counts
# scaled down by the variable KOR_BENCH_SCALE (the count of iterations is
# taken from the program text), and prints instructions per iteration.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for prg in "$root"/bench/*.prg; do
  name=$(basename "$prg" .prg)
  cp "$prg" "$work/"
  (cd "$work" && "$bin/korc" "$name.prg")
  start=$(date +%s.%N)
  (cd "$work" && "$bin/korrun" --headless --screen "$name.out" "$name.kvp")
  end=$(date +%s.%N)
  printf '%-14s %8.3f s   %s\n' "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" "$(tr -s ' \n' ' ' < "$work/$name.out")"
done
if [ "${1:-}" = "--callgrind" ]; then
  for prg in "$root"/bench/*.prg; do
    name=$(basename "$prg" .prg)
    # A tenth of the iterations: the counts in the program text are divided.
    # The program keeps its name (a longer one would not fit the program
    # name that korrun takes from its command line).
    mkdir -p "$work/small"
    sed -E 's/\b1(0{4,})0\b/1\1/g' "$prg" > "$work/small/$name.prg"
    (cd "$work/small" && "$bin/korc" "$name.prg")
    (cd "$work/small" && valgrind --tool=callgrind --callgrind-out-file=cg.out "$bin/korrun" --headless "$name.kvp" >/dev/null 2>cg.err)
    ir=$(grep -E '^summary:' "$work/small/cg.out" | awk '{print $2}')
    printf '%-14s %14s Ir (one tenth of the iterations)\n' "$name" "$ir"
  done
fi
