#!/usr/bin/env bash
# The SDL host opens one window the size of the desktop, runs frames once it is active, and
# Escape sent to it closes the program through ShutdownGame with status 0.
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
start_xvfb 1024x768x24
out=$(mktemp)
ZARN_HOST=sdl "$probe" >"$out" 2>&1 &
PROGRAM_PID=$!

id=$(wait_for_window "Zarn Probe" 20) || { echo "no window"; cat "$out"; exit 1; }
geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1024x768" ] || { echo "window is $geometry, not 1024x768"; exit 1; }
wait_for_line "$out" "init 1024x768" 20 || exit 1

xdotool windowfocus --sync "$id" 2>/dev/null || true
wait_for_line "$out" "frames running" 20 || exit 1

xdotool key --window "$id" Escape
wait_for_exit "$PROGRAM_PID" 20 || exit 1
[ "$EXIT_STATUS" -eq 0 ] || { echo "exit status $EXIT_STATUS"; cat "$out"; exit 1; }
[ "$(grep -c '^shutdown$' "$out")" -eq 1 ] || { echo "ShutdownGame did not run once"; cat "$out"; exit 1; }
echo "ok"
