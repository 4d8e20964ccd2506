#!/usr/bin/env bash
# Keys and mouse buttons sent to the real SDL window reach ZarnInput::GetKeyState as their key
# codes: pressed in one frame, released in a later one; Escape still closes the program.
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
start_xvfb 1024x768x24
start_probe "$probe"

find_window "Zarn Input Probe"
focus_window
wait_for_line "$OUT" "^reading$" 20 || exit 1

# hold DOWN-COMMAND UP-COMMAND CODE LABEL: the code is pressed while held, released after.
hold() {
  $1
  wait_for_line "$OUT" "^pressed $3 $4\$" 10 || exit 1
  $2
  wait_for_line "$OUT" "^released $3 $4\$" 10 || exit 1
}
hold "xdotool keydown a" "xdotool keyup a" 97 A
hold "xdotool keydown Left" "xdotool keyup Left" 134 "LEFT ARROW"
hold "xdotool keydown KP_8" "xdotool keyup KP_8" 170 "NUM 8"
hold "xdotool keydown 8" "xdotool keyup 8" 56 8
hold "xdotool keydown space" "xdotool keyup space" 32 SPACE
xdotool mousemove --window "$WINDOW" 200 200
hold "xdotool mousedown 1" "xdotool mouseup 1" 256 "MOUSE LEFT"
hold "xdotool mousedown 3" "xdotool mouseup 3" 257 "MOUSE RIGHT"

# A key held over many frames is pressed once.
[ "$(grep -c '^pressed 97 ' "$OUT")" -eq 1 ] || fail "a was pressed more than once" "$OUT"

close_with_escape
expect_one_shutdown
echo "ok"
