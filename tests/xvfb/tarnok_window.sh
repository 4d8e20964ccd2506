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
work=$(mktemp -d)
out=$work/out.txt
(cd "$data" && ZARN_HOST=sdl ZARN_CAPTURE="$work/capture" exec "$exe") >"$out" 2>&1 &
PROGRAM_PID=$!

id=$(wait_for_window "Tarnok" 20) || { echo "no window"; cat "$out"; exit 1; }
xdotool windowfocus --sync "$id" 2>/dev/null || true
frame() { printf '%s/capture/frame-%06d.bmp' "$work" "$1"; }
for ((i = 0; i < 200; i++)); do [ -f "$(frame 30)" ] && break; sleep 0.1; done
[ -f "$(frame 30)" ] || { echo "no frames presented"; cat "$out"; exit 1; }

xdotool keydown --window "$id" Up
# From rest to the wall takes about 130 frames; give it 400.
for ((i = 0; i < 300; i++)); do [ -f "$(frame 430)" ] && break; sleep 0.1; done
[ -f "$(frame 430)" ] || { echo "the game stopped presenting"; cat "$out"; exit 1; }
import -window root "$work/shot.png"
sleep 0.2
last=$(ls "$work/capture" | tail -n 1)
xdotool keyup --window "$id" Up

moved=$(compare -metric AE "$(frame 30)" "$work/capture/$last" null: 2>&1)
echo "pixels changed by driving: $moved"
[ "${moved%%.*}" -gt 2000 ] 2>/dev/null || { echo "the tank did not move"; exit 1; }
differ=$(compare -metric AE -fuzz 4% "$work/shot.png" "$work/capture/$last" null: 2>&1)
echo "pixels differing from the capture: $differ"
[ "${differ%%.*}" -lt 4800 ] 2>/dev/null || { echo "the screenshot is not the game's frame"; exit 1; }

xdotool key --window "$id" Escape
wait_for_exit "$PROGRAM_PID" 20 || exit 1
[ "$EXIT_STATUS" -eq 0 ] || { echo "exit status $EXIT_STATUS"; cat "$out"; exit 1; }
echo ok
