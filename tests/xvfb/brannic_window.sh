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
start_game "$exe" "$data" ZARN_CAPTURE_EVERY=10

find_window "Brannic"
focus_window
wait_for_file "$(captured_frame 10)" 20 || fail "no frames presented" "$OUT"

xdotool keydown --window "$WINDOW" Right
sleep 0.6
xdotool keydown --window "$WINDOW" space
sleep 0.3
xdotool keyup --window "$WINDOW" space
xdotool keyup --window "$WINDOW" Right
sleep 2  # the jump lands and the robot stands
import -window root "$WORK/shot.png"
last=$(last_captured)
moved=$(differing_pixels "$(captured_frame 10)" "$last")
echo "pixels changed since frame 10: $moved"
[ "$moved" -gt 500 ] 2>/dev/null || fail "the robot did not move"
differ=$(differing_pixels "$WORK/shot.png" "$last" 4%)
echo "pixels differing from ${last##*/}: $differ"
[ "$differ" -lt 3072 ] 2>/dev/null || fail "the screenshot is not the game's frame"

close_with_escape --window "$WINDOW"
echo ok
