#!/bin/sh
# Runs one program in the SDL presenter on a virtual X display and in the
# headless presenter, and compares the console's pixels: the screenshot of
# the desktop window, taken while the program's error box waits for its
# answer, and the headless --png file.  The rows compared (0 to 8) lie above
# the box and the message row.  Exit 77 (skipped) when Xvfb or the X tools
# are missing.
#   sdl_screenshot.sh BIN_DIR PNG_PROBE WORK_DIR
set -u
bin=$1 probe=$2 work=$3
for tool in xvfb-run Xvfb xdotool xwd; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool missing"; exit 77; }
done
mkdir -p "$work" && cd "$work" || exit 1
rm -f shot.xwd headless.png
printf '? "Both presenters"\n@ 2, 3 SAY "show the same pixels"\n@ 4, 70 SAY "{[|]}"\nx = "a"\n? 1 + x\n' > sdl_case.prg
"$bin/korc" sdl_case.prg || exit 1
"$bin/korrun" --headless --keys "{Abort}" --png headless.png sdl_case.kvp 2>/dev/null || exit 1

cat > under_x.sh <<EOF2
#!/bin/sh
"$bin/korrun" sdl_case.kvp 2>/dev/null &
pid=\$!
wid=\$(timeout 30 xdotool search --sync --name Korvan | head -1)
[ -n "\$wid" ] || { kill \$pid; echo "no window"; exit 1; }
# Until the error box is drawn (its caption bar): at most 20 seconds.
i=0
while [ \$i -lt 200 ]; do
  xwd -silent -id "\$wid" > shot.xwd 2>/dev/null && "$probe" shot.xwd some 200 200 600 400 000080 2>/dev/null && break
  i=\$((i + 1)); sleep 0.1
done
xdotool key --window "\$wid" Return
wait \$pid
EOF2
chmod +x under_x.sh
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" ./under_x.sh || { echo "the SDL run failed"; exit 1; }
"$probe" shot.xwd size 800 600 some 200 200 600 400 000080 same headless.png 1 25 649 178 0 0
