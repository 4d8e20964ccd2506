#!/usr/bin/env bash
# brannic in a real window: held arrow and space keys move the robot, and once it stands
# still a screenshot shows what the program's own capture of that frame does; Escape ends
# the program with status 0.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
need import compare
start_xvfb 640x480x24
work=$(mktemp -d)
out=$work/out.txt
(cd "$data" && ZARN_HOST=sdl ZARN_CAPTURE="$work/capture" ZARN_CAPTURE_EVERY=10 exec "$exe") \
  >"$out" 2>&1 &
PROGRAM_PID=$!

id=$(wait_for_window "Brannic" 20) || { echo "no window"; cat "$out"; exit 1; }
xdotool windowfocus --sync "$id" 2>/dev/null || true
for ((i = 0; i < 200; i++)); do [ -f "$work/capture/frame-000010.bmp" ] && break; sleep 0.1; done
[ -f "$work/capture/frame-000010.bmp" ] || { echo "no frames presented"; cat "$out"; exit 1; }

xdotool keydown --window "$id" Right
sleep 0.6
xdotool keydown --window "$id" space
sleep 0.3
xdotool keyup --window "$id" space
xdotool keyup --window "$id" Right
sleep 2  # the jump lands and the robot stands
import -window root "$work/shot.png"
last=$(ls "$work/capture" | tail -n 1)
moved=$(compare -metric AE "$work/capture/frame-000010.bmp" "$work/capture/$last" null: 2>&1)
echo "pixels changed since frame 10: $moved"
[ "${moved%%.*}" -gt 500 ] 2>/dev/null || { echo "the robot did not move"; exit 1; }
differ=$(compare -metric AE -fuzz 4% "$work/shot.png" "$work/capture/$last" null: 2>&1)
echo "pixels differing from $last: $differ"
[ "${differ%%.*}" -lt 3072 ] 2>/dev/null || { echo "the screenshot is not the game's frame"; exit 1; }

xdotool key --window "$id" Escape
wait_for_exit "$PROGRAM_PID" 20 || exit 1
[ "$EXIT_STATUS" -eq 0 ] || { echo "exit status $EXIT_STATUS"; cat "$out"; exit 1; }
echo ok
