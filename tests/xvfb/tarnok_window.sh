#!/usr/bin/env bash
# tarnok in a real window: the held up arrow drives the tank to the wall, where it stops; a
# screenshot then shows what the program's own capture of its last frame does, and Escape
# ends the program with status 0.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
need import compare
start_xvfb 800x600x24
# Every tenth frame is enough to follow the drive, and keeps the capture small.
start_game "$exe" "$data" ZARN_CAPTURE_EVERY=10

find_window "Tarnok"
focus_window
wait_for_file "$(captured_frame 30)" 20 || fail "no frames presented" "$OUT"

xdotool keydown --window "$WINDOW" Up
# From rest to the wall takes about 130 frames; give it 400.
wait_for_file "$(captured_frame 430)" 90 || fail "the game stopped presenting" "$OUT"
import -window root "$WORK/shot.png"
sleep 0.2
last=$(last_captured)
xdotool keyup --window "$WINDOW" Up

moved=$(differing_pixels "$(captured_frame 30)" "$last")
echo "pixels changed by driving: $moved"
[ "$moved" -gt 2000 ] 2>/dev/null || fail "the tank did not move"
differ=$(differing_pixels "$WORK/shot.png" "$last" 4%)
echo "pixels differing from the capture: $differ"
[ "$differ" -lt 4800 ] 2>/dev/null || fail "the screenshot is not the game's frame"

close_with_escape --window "$WINDOW"
echo ok
