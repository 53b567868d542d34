#!/usr/bin/env bash
# Runs the reference programs of ../shared/bench with the built system
# (build/, a Release or RelWithDebInfo build): the runner checks each output,
# times it and counts its instructions under callgrind, in one command.
#   bench/run_reference.sh [DATA [RUNS]]
# DATA is made by the reference data maker when it holds no table yet.  The
# runner starts korrun itself (not through run_one.sh), so that callgrind
# counts korrun and not a shell.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
shared="${KOR_REFERENCE_BENCH:-$root/../shared/bench}"
data="${1:-/tmp/kor-benchdata}"
runs="${2:-5}"
programs="${KOR_BENCH_PROGRAMS:-startup,loop,strings,udf,udf_do}"
[ -f "$data/bench.dbf" ] || python3 "$shared/make_data.py" "$data"
cache="$root/build/bench-cache"
mkdir -p "$cache"
for name in ${programs//,/ }; do
  "$root/build/korc" "$shared/$name.prg" -o "$cache/$name.kvp" >/dev/null
done
exec python3 "$shared/run_bench.py" --data "$data" --runs "$runs" --only "$programs" --callgrind "$programs" \
  --cmd "$root/build/korrun --headless --screen - $cache/{name}.kvp"
