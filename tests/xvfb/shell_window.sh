#!/usr/bin/env bash
# The SDL host opens one window the size of the desktop, runs frames once it is active, and
# Escape sent to it closes the program through ShutdownGame with status 0.
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
start_xvfb 1024x768x24
start_probe "$probe"

find_window "Zarn Probe"
geometry=$(xdotool getwindowgeometry "$WINDOW" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "1024x768" ] || fail "window is $geometry, not 1024x768"
wait_for_line "$OUT" "init 1024x768" 20 || exit 1

focus_window
wait_for_line "$OUT" "frames running" 20 || exit 1

close_with_escape --window "$WINDOW"
expect_one_shutdown
echo "ok"
