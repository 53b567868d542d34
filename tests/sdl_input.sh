#!/bin/sh
# A key and a mouse click reach a program through the SDL presenter on a
# virtual X display: INKEY(0) reads the key "a" (97), and a left click
# ends WAIT TO with a blank as event 10 at the clicked cell.  The click
# goes to the pixel (89, 84) of the window: the virtual screen's main
# window has a border of 1 and a caption of 20 pixels, the text area a
# margin of 4 and cells of 8 x 17 pixels, so that pixel lies in row
# (84 - 25) / 17 = 3, column (89 - 5) / 8 = 10.  Exit 77 (skipped) when
# Xvfb or xdotool is missing.
#   sdl_input.sh BIN_DIR WORK_DIR
set -u
bin=$1 work=$2
for tool in xvfb-run Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool missing"; exit 77; }
done
mkdir -p "$work" && cd "$work" || exit 1
rm -f READY.TXT KEYREAD.TXT RESULT.TXT
cat > input.prg <<'PRG'
h = FCREATE("READY.TXT")
x = FCLOSE(h)
k = INKEY(0)
h = FCREATE("KEYREAD.TXT")
x = FCLOSE(h)
WAIT "" TO w
t = LTRIM(STR(k)) + " [" + w + "] " + LTRIM(STR(EVENT())) + " " + LTRIM(STR(MROW())) + " " + LTRIM(STR(MCOL()))
h = FCREATE("RESULT.TXT")
x = FWRITE(h, @t, LEN(t))
x = FCLOSE(h)
PRG
"$bin/korc" input.prg || exit 1

cat > under_x.sh <<EOF2
#!/bin/sh
"$bin/korrun" input.kvp 2>/dev/null &
pid=\$!
wid=\$(timeout 30 xdotool search --sync --name Korvan | head -1)
[ -n "\$wid" ] || { kill \$pid; echo "no window"; exit 1; }
# Until the program reads keys (it writes READY.TXT just before): at most 30 s.
i=0
while [ ! -e READY.TXT ] && [ \$i -lt 300 ]; do i=\$((i + 1)); sleep 0.1; done
xdotool key --window "\$wid" a
# Until INKEY(0) has taken the key (the click must not come first: INKEY
# passes over clicks): at most 30 s.
i=0
while [ ! -e KEYREAD.TXT ] && [ \$i -lt 300 ]; do i=\$((i + 1)); sleep 0.1; done
xdotool mousemove --window "\$wid" 89 84 click 1
i=0
while kill -0 \$pid 2>/dev/null && [ \$i -lt 300 ]; do i=\$((i + 1)); sleep 0.1; done
kill \$pid 2>/dev/null
wait \$pid
EOF2
chmod +x under_x.sh
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" ./under_x.sh || { echo "the SDL run failed"; exit 1; }
result=$(cat RESULT.TXT 2>/dev/null)
[ "$result" = "97 [ ] 10 3 10" ] || { echo "read through the window: '$result', wanted '97 [ ] 10 3 10'"; exit 1; }
