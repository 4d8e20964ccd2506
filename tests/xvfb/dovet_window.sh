#!/usr/bin/env bash
# dovet in a real window: a screenshot shows the landscape as the program's own capture of the
# same frame does, and Escape ends the program with status 0.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
need import compare
start_xvfb 640x480x24
work=$(mktemp -d)
out=$work/out.txt
(cd "$data" && ZARN_HOST=sdl ZARN_CAPTURE="$work/capture" exec "$exe") >"$out" 2>&1 &
PROGRAM_PID=$!

id=$(wait_for_window "Dovet" 20) || { echo "no window"; cat "$out"; exit 1; }
xdotool windowfocus --sync "$id" 2>/dev/null || true
for ((i = 0; i < 200; i++)); do [ -f "$work/capture/frame-000030.bmp" ] && break; sleep 0.1; done
[ -f "$work/capture/frame-000030.bmp" ] || { echo "no frames presented"; cat "$out"; exit 1; }
import -window root "$work/shot.png"
# Every frame of dovet is the same picture; allow for rounding in the display's conversion.
differ=$(compare -metric AE -fuzz 4% "$work/shot.png" "$work/capture/frame-000030.bmp" null: 2>&1)
echo "pixels differing: $differ"
[ "${differ%%.*}" -lt 3072 ] 2>/dev/null || { echo "the screenshot is not the landscape"; exit 1; }

xdotool key --window "$id" Escape
wait_for_exit "$PROGRAM_PID" 20 || exit 1
[ "$EXIT_STATUS" -eq 0 ] || { echo "exit status $EXIT_STATUS"; cat "$out"; exit 1; }
echo ok
