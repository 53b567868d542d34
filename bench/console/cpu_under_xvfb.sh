#!/bin/sh
# CPU ticks (10 ms each) that korrun and the X server use while a program
# runs in the SDL presenter, counted over SECONDS after a 2-second start:
#   xvfb-run -a -s "-screen 0 1024x768x24" bench/console/cpu_under_xvfb.sh KORRUN KVP SECONDS
k=$1 kvp=$2 secs=$3
"$k" "$kvp" 2>/dev/null & pid=$!
xpid=$(pgrep -f "Xvfb $DISPLAY " | head -1)
sleep 2
ticks() { cut -d" " -f14,15 /proc/$1/stat | { read u s; echo $((u+s)); }; }
a0=$(ticks $pid); x0=$(ticks $xpid); sleep $secs
a1=$(ticks $pid); x1=$(ticks $xpid)
echo "korrun $((a1-a0)) ticks, X server $((x1-x0)) ticks in $secs s"; kill $pid
