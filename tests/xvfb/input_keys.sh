#!/usr/bin/env bash
# Keys and mouse buttons sent to the real SDL window reach ZarnInput::GetKeyState as their key
# codes: pressed in one frame, released in a later one; Escape still closes the program.
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
start_xvfb 1024x768x24
out=$(mktemp)
ZARN_HOST=sdl "$probe" >"$out" 2>&1 &
PROGRAM_PID=$!

id=$(wait_for_window "Zarn Input Probe" 20) || { echo "no window"; cat "$out"; exit 1; }
xdotool windowfocus --sync "$id" 2>/dev/null || true
wait_for_line "$out" "^reading$" 20 || exit 1

# hold DOWN-COMMAND UP-COMMAND CODE LABEL: the code is pressed while held, released after.
hold() {
  $1
  wait_for_line "$out" "^pressed $3 $4\$" 10 || exit 1
  $2
  wait_for_line "$out" "^released $3 $4\$" 10 || exit 1
}
hold "xdotool keydown a" "xdotool keyup a" 97 A
hold "xdotool keydown Left" "xdotool keyup Left" 134 "LEFT ARROW"
hold "xdotool keydown KP_8" "xdotool keyup KP_8" 170 "NUM 8"
hold "xdotool keydown 8" "xdotool keyup 8" 56 8
hold "xdotool keydown space" "xdotool keyup space" 32 SPACE
xdotool mousemove --window "$id" 200 200
hold "xdotool mousedown 1" "xdotool mouseup 1" 256 "MOUSE LEFT"
hold "xdotool mousedown 3" "xdotool mouseup 3" 257 "MOUSE RIGHT"

# A key held over many frames is pressed once.
[ "$(grep -c '^pressed 97 ' "$out")" -eq 1 ] || { echo "a was pressed more than once"; cat "$out"; exit 1; }

xdotool key Escape
wait_for_exit "$PROGRAM_PID" 20 || exit 1
[ "$EXIT_STATUS" -eq 0 ] || { echo "exit status $EXIT_STATUS"; cat "$out"; exit 1; }
[ "$(grep -c '^shutdown$' "$out")" -eq 1 ] || { echo "ShutdownGame did not run once"; cat "$out"; exit 1; }
echo "ok"
