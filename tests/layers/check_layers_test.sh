#!/usr/bin/env bash
# scripts/check-layers on small trees: an allowed tree passes, and each kind
# of forbidden include fails naming the file and line.
set -euo pipefail
check="$1/scripts/check-layers"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_tree() {
  rm -rf "$work/src"
  mkdir -p "$work"/src/{win,interp,expr,db,ui,host,compiler}
  for h in date_math function_ids number_format function_dispatch macro dll_functions; do printf '#pragma once\n' > "$work/src/expr/$h.h"; done
  printf '#include "win/a.h"\n#include "expr/date_math.h"\n#include <string>\n' > "$work/src/interp/i.cpp"
  printf '#include "interp/i.h"\n#include "win/a.h"\n' > "$work/src/expr/e.cpp"
  printf '#include "db/d.h"\n#include "expr/e.h"\n' > "$work/src/ui/u.cpp"
  printf '#include "ui/u.h"\n#include "compiler/c.h"\n' > "$work/src/host/h.cpp"
  printf '#include "expr/e.h"\n#include "interp/program_file.h"\n' > "$work/src/compiler/c.cpp"
  printf '#include "a.h"\n' > "$work/src/win/b.cpp"
}

expect_pass() {
  if ! "$check" "$work" > "$work/out"; then cat "$work/out"; echo "FAIL: $1 was refused"; exit 1; fi
}
expect_fail() {  # expect_fail WHAT TEXT-IN-OUTPUT
  if "$check" "$work" > "$work/out"; then echo "FAIL: $1 was accepted"; exit 1; fi
  grep -qF "$2" "$work/out" || { cat "$work/out"; echo "FAIL: $1: no line with '$2'"; exit 1; }
}

fresh_tree
expect_pass "the allowed tree"

fresh_tree
printf '// x\n#include "ui/console.h"\n' >> "$work/src/win/b.cpp"
expect_fail "win reaching up" "src/win/b.cpp:3: win may not include ui/console.h"

fresh_tree
printf '#include "expr/macro_compiler.h"\n' >> "$work/src/interp/i.cpp"
expect_fail "interp including an impure expr header" "interp may not include expr/macro_compiler.h"

fresh_tree
printf '#  include "ui/picture.h"\n' > "$work/src/expr/t.h"
expect_fail "expr including ui" "src/expr/t.h:1: expr may not include ui/picture.h"

fresh_tree
printf '#include "interp/program.h"\n' >> "$work/src/compiler/c.cpp"
expect_fail "the compiler including the run-time image" "compiler may not include interp/program.h"

fresh_tree
printf '#include <ui/console.h>\n#include <sys/stat.h>\n' > "$work/src/db/d.cpp"
expect_fail "an include in angle brackets" "src/db/d.cpp:1: db may not include ui/console.h"
grep -q "sys/stat.h" "$work/out" && { echo "FAIL: a system header was taken for one of ours"; exit 1; }

fresh_tree
printf '// kor::ui installs the sink\nnamespace kor::ui {\nvoid release_get_list();\n}\n' > "$work/src/interp/back_door.cpp"
expect_fail "a declaration of its own of something above" "src/interp/back_door.cpp:2: interp may not name kor::ui"
grep -q "back_door.cpp:1:" "$work/out" && { echo "FAIL: a comment was taken for code"; exit 1; }

fresh_tree
printf 'int f() { return kor::db::close_all_tables(), kor::expr::g(), kor::win::h(), kor::std_like(); }\n' > "$work/src/ui/calls.cpp"
expect_pass "names of the layers below"

fresh_tree
mkdir -p "$work/src/win/deep" && printf '#include "host/h.h"\n' > "$work/src/win/deep/x.cpp"
expect_fail "a file in a subfolder" "src/win/deep/x.cpp:1: win may not include host/h.h"

fresh_tree
printf '#include "interp/error_numbers.h"\n#include "win/a.h"\n#include "expr/date_math.h"\n' > "$work/src/expr/macro.h"
expect_pass "a pure header including interp, win and another pure header"
printf '#include "expr/macro_compiler.h"\n' >> "$work/src/expr/macro.h"
expect_fail "a pure header turning impure" "src/expr/macro.h:4: pure header may not include expr/macro_compiler.h"

fresh_tree
rm "$work/src/expr/number_format.h"
expect_fail "a pure header gone" "src/expr/number_format.h: pure header"

fresh_tree
mkdir -p "$work/src/newpart" && printf '\n' > "$work/src/newpart/n.cpp"
expect_fail "a folder missing from the table" "src/newpart/: folder missing"
echo "check-layers: all cases hold"
