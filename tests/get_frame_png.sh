#!/bin/sh
# The field being edited on the screen image: its cells in the active-GET
# colours (white on black), a black frame 2 pixels around them, the caret
# on the cursor; the field left keeps no frame; after READ no frame is
# left, and with delimiters shown none is drawn.
#
# Cell (row r, column c) starts at x = 5 + 8c, y = 25 + 17r.  The name GET
# at row 4, columns 7 to 14: cells x 61..125, y 93..110; its frame x 59..126,
# y 91..111 (one pixel wide, 2 pixels from the cells, white between).  After
# "ab" the cursor is on column 9: the caret x 78..83, y 93..108, inverted
# over the black field.  The number GET at row 2 (cells y 59..76) was left.
#   get_frame_png.sh BIN_DIR PNG_PROBE WORK_DIR
set -u
bin=$1 probe=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
cat > frame.prg <<'PRG'
b = 12.5
a = SPACE(8)
@ 2, 2 SAY "Num  " GET b PICTURE "999.99"
@ 4, 2 SAY "Name " GET a
READ
@ 10, 0 SAY "[" + a + "]"
PRG
{ echo "SET DELIMITERS ON"; cat frame.prg; } > delim.prg
"$bin/korc" frame.prg && "$bin/korc" delim.prg || exit 1
status=0
# During READ: the run ends for want of keys with the second field active.
"$bin/korrun" --headless --keys "{Enter}ab" --screen during.txt --png during.png frame.kvp 2>/dev/null
[ $? -eq 2 ] || { echo "the READ did not wait for keys"; status=1; }
"$probe" during.png \
  only 59 91 127 92 000000 only 59 111 127 112 000000 only 59 91 60 112 000000 only 126 91 127 112 000000 \
  only 60 92 126 93 FFFFFF only 60 110 126 111 FFFFFF only 60 92 61 111 FFFFFF only 125 92 126 111 FFFFFF \
  only 61 93 78 94 000000 only 78 93 84 109 FFFFFF only 86 93 125 110 000000 \
  only 55 55 115 59 FFFFFF only 55 55 61 80 FFFFFF only 109 55 115 80 FFFFFF only 55 76 115 80 FFFFFF \
  || { echo "during READ"; status=1; }
grep -qx '  Name ab' during.txt || { echo "during READ: screen text"; status=1; }
# After READ: the frame is gone, the window's background shows again.
"$bin/korrun" --headless --keys "{Enter}ab{Enter}" --screen after.txt --png after.png frame.kvp || status=1
"$probe" after.png only 55 87 61 115 FFFFFF only 55 87 130 93 FFFFFF only 125 87 130 115 FFFFFF only 55 110 130 115 FFFFFF \
  only 77 93 125 110 000000 || { echo "after READ"; status=1; }
grep -qx '\[ab      \]' after.txt || { echo "after READ: screen text"; status=1; }
# Delimiters shown: no frame (the field starts one column further right,
# at column 8, after ":" at column 7).
"$bin/korrun" --headless --keys "{Enter}ab" --png delim.png delim.kvp 2>/dev/null
"$probe" delim.png only 60 91 69 93 FFFFFF only 69 91 135 92 FFFFFF only 69 111 135 112 FFFFFF \
  only 94 93 133 110 000000 || { echo "with delimiters"; status=1; }
exit $status
