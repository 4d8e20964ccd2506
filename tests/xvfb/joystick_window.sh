#!/usr/bin/env bash
# A joystick plugged into SDL (its virtual joystick, worked by the probe itself) reaches the
# input object through the real window's event loop: each of buttons 0 to 9 is pressed and
# released as key codes 260 to 269, and each axis at either end moves the stick by the full
# range the input object sets up (1000 a frame).
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
start_xvfb 1024x768x24
PROBE_JOYSTICK=1 start_probe "$probe"

find_window "Zarn Input Probe"
focus_window
wait_for_line "$OUT" "^joystick done$" 60 || exit 1
grep -q "^joystick attached$" "$OUT" || fail "SDL made no virtual joystick" "$OUT"

expected=$(mktemp)
for b in 0 1 2 3 4 5 6 7 8 9; do
  printf 'pressed %d JOY BUTN %d\nreleased %d JOY BUTN %d\n' $((260 + b)) $b $((260 + b)) $b
done >"$expected"
printf 'joystick motion %s\n' "1000 0" "-1000 0" "0 0" "0 1000" "0 -1000" "0 0" >>"$expected"
grep -E '^(pressed|released) 2[67][0-9] |^joystick motion' "$OUT" | diff "$expected" - ||
  fail "the joystick did not reach the input object as it should" "$OUT"
rm -f "$expected"

close_with_escape --window "$WINDOW"
expect_one_shutdown
echo "ok"
