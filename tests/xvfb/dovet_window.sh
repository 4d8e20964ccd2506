#!/usr/bin/env bash
# dovet in a real window: a screenshot shows the landscape as the program's own capture of the
# same frame does, and Escape ends the program with status 0.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
need import compare
start_xvfb 640x480x24
start_game "$exe" "$data"

find_window "Dovet"
focus_window
wait_for_file "$(captured_frame 30)" 20 || fail "no frames presented" "$OUT"
import -window root "$WORK/shot.png"
# Every frame of dovet is the same picture; allow for rounding in the display's conversion.
differ=$(differing_pixels "$WORK/shot.png" "$(captured_frame 30)" 4%)
echo "pixels differing: $differ"
[ "$differ" -lt 3072 ] 2>/dev/null || fail "the screenshot is not the landscape"

close_with_escape --window "$WINDOW"
echo ok
