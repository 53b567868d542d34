#!/usr/bin/env bash
# Runs the reference programs of ../shared/bench with the built system
# (build/, a Release or RelWithDebInfo build): the runner checks each output,
# times it and counts its instructions under callgrind, in one command; the
# system calls of the startup program are counted with strace after it.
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
status=0
python3 "$shared/run_bench.py" --data "$data" --runs "$runs" --only "$programs" --callgrind "$programs" \
  --cmd "$root/build/korrun --headless --screen - $cache/{name}.kvp" || status=$?
# The system calls of a start (the startup program, counted by strace).
if [[ ",$programs," == *,startup,* ]] && command -v strace >/dev/null; then
  calls=$(cd "$data" && strace -f -c -o /dev/stdout "$root/build/korrun" --headless --screen - \
    "$cache/startup.kvp" 2>/dev/null | awk '$NF == "total" {print $4}')
  echo
  echo "startup: $calls system calls (strace -c -f)"
fi
exit $status
