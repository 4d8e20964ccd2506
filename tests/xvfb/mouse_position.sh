#!/usr/bin/env bash
# The mouse in the program's own coordinates from the start: a full-screen 640x480 display
# shown 1:1 in the middle of a 1024x768 desktop (at 192, 144, with ZARN_SCALE=whole; the
# default would fill the desktop) finds the cursor where it really is, in the display's
# pixels, and keeps that one coordinate space as it moves, clamped to the display at the black
# borders; so does a program whose window opens away from the pointer.
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
start_xvfb 1024x768x24
export ZARN_SCALE=whole

# move X Y EXPECTED: the pointer at X, Y on the desktop is the program's EXPECTED.
move() {
  xdotool mousemove "$1" "$2"
  wait_for_line "$OUT" "^cursor $3\$" 10 || exit 1
}

# The desktop starts with the pointer in its middle, which is the display's middle.
start_probe "$probe"
find_window "Zarn Display Probe"
wait_for_line "$OUT" "^cursor start 320 240$" 20 || exit 1
move 500 400 "308 256"
move 10 10 "0 0"
move 1000 700 "639 479"
move 831 623 "639 479"
move 192 144 "0 0"
move 292 244 "100 100"

# A second program started now finds the pointer where it is. (The first stays open: without
# a window on the desktop, xdotool cannot place the pointer.)
first_out=$OUT first_pid=$PROGRAM_PID first_window=$WINDOW
start_probe "$probe"
wait_for_line "$OUT" "^cursor start 100 100$" 20 || exit 1
xdotool key Escape
wait_for_exit "$PROGRAM_PID" 20 || exit 1
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS" "$OUT"
expect_one_shutdown

# The same in a window that opens away from the pointer, so that no motion tells where it is:
# the program asks, and finds it beyond its display's top left corner.
xdotool mousemove --sync 5 5
ZARN_WINDOWED=1 start_probe "$probe"
wait_for_line "$OUT" "^cursor start " 60 || exit 1
grep -q "^cursor start 0 0$" "$OUT" || fail "the windowed program did not find the pointer" "$OUT"
for ((i = 0; i < 600; i++)); do
  WINDOW=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null | head -n 1)
  [ -n "$WINDOW" ] && break
  sleep 0.1
done
[ -n "$WINDOW" ] || fail "no window within a minute" "$OUT"
close_window_with_escape
expect_one_shutdown

OUT=$first_out PROGRAM_PID=$first_pid WINDOW=$first_window
close_window_with_escape
expect_one_shutdown
echo "ok"
