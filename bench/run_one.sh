#!/usr/bin/env bash
# Runs one benchmark program with the built system: compiles SRC/NAME.prg
# once into a cache beside the build and runs it headless, its screen on
# standard output.  The template for the reference runner:
#   python3 run_bench.py --data DATA --cmd "$PWD/bench/run_one.sh {src} {name}"
set -euo pipefail
src="$1"; name="$2"
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="$root/build/bench-cache"
mkdir -p "$cache"
if [ ! -f "$cache/$name.kvp" ] || [ "$src/$name.prg" -nt "$cache/$name.kvp" ]; then
  "$root/build/korc" "$src/$name.prg" -o "$cache/$name.kvp"
fi
exec "$root/build/korrun" --headless --screen - "$cache/$name.kvp"
