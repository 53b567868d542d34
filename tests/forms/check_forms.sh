#!/bin/sh
# Report and label layouts written by tests/interop/write_forms.py (from the
# published layout, not by our code) compile into the definitions listed in
# forms.expected; faulty or missing layouts are source errors naming them.
# usage: check_forms.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -u
src=$1 build=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
python3 "$src/tests/interop/write_forms.py" . || exit 1
cp "$src/tests/forms/forms.prg" . || exit 1
"$build/korc" forms.prg || { echo "forms.prg does not compile"; exit 1; }
"$build/kordump" forms.kvp > forms.dump || { echo "kordump fails on forms.kvp"; exit 1; }
sed -n '/^code:/,$p' forms.dump | diff -u "$src/tests/forms/forms.expected" - || exit 1
# The definitions follow the code of the last routine; running the program
# never reaches them.
printf 'IF .F.\n  REPORT FORM sales\nENDIF\nDO greet\n? "end"\nPROCEDURE greet\n? "hello"\nIF .F.\n  LABEL FORM addr\nENDIF\nRETURN\n' > around.prg
"$build/korc" around.prg || { echo "around.prg does not compile"; exit 1; }
"$build/korrun" --headless --screen around.screen around.kvp || { echo "around.kvp fails"; exit 1; }
printf '\nhello\nend\n' | diff -u - around.screen || exit 1
status=0
while IFS='|' read -r statement message; do
  printf '? 1\n%s\n' "$statement" > fault.prg
  if "$build/korc" fault.prg 2> fault.err; then
    echo "compiled: $statement"; status=1
  elif [ "$(cat fault.err)" != "FAULT.PRG(2): $message" ]; then
    echo "$statement: expected 'FAULT.PRG(2): $message', got '$(cat fault.err)'"; status=1
  elif [ -e fault.kvp ]; then
    echo "$statement: a program file was written"; status=1
  fi
done < "$src/tests/forms/errors.txt"
exit $status
