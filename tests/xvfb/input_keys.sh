#!/usr/bin/env bash
# Keys and mouse buttons sent to the real SDL window reach ZarnInput::GetKeyState as their key
# codes: pressed in one frame, released in a later one; every key of the keyboard arrives
# with its platform scan code; caps lock and num lock change the text keys type; Escape still
# closes the program.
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

# after LINE PATTERN SECONDS: a line matching PATTERN comes after line number LINE.
after() {
  local i
  for ((i = 0; i < $3 * 50; i++)); do
    tail -n +"$(($1 + 1))" "$OUT" | grep -q "$2" && return 0
    sleep 0.02
  done
  return 1
}

# typed_by KEYCODE SCAN: presses the X key code, which arrives as SCAN, and prints what it
# typed (two hex digits, 00 for nothing); fails when the key does not arrive so.
typed_by() {
  local start line
  start=$(wc -l <"$OUT")
  xdotool keydown "$1"
  after "$start" "^typed 0x" 5 || return 1
  xdotool keyup "$1"
  line=$(tail -n +"$((start + 1))" "$OUT" | grep -A1 "^scan 0x$2\$" | grep -m1 "^typed 0x")
  [ -n "$line" ] && echo "${line#typed 0x}"
}
# press_lock KEYCODE SCAN: a lock key goes down and up.
press_lock() {
  typed_by "$1" "$2" >/dev/null || fail "X key $1 did not arrive as scan 0x$2" "$OUT"
}
# Typed text follows the desktop's lock keys, whatever state they start in: X key codes 38 a,
# 66 Caps_Lock, 77 Num_Lock, 80 KP_8. Each lock is pressed twice, so it ends as it began.
a=$(typed_by 38 1E) || fail "a did not arrive" "$OUT"
case "$a" in
  61) capsToggled=41 ;;
  41) capsToggled=61 ;;
  *) fail "a typed 0x$a, neither a nor A" "$OUT" ;;
esac
press_lock 66 3A
a=$(typed_by 38 1E) || fail "a did not arrive" "$OUT"
[ "$a" = "$capsToggled" ] || fail "with caps lock turned over a typed 0x$a" "$OUT"
press_lock 66 3A
pad=$(typed_by 80 48) || fail "the keypad's 8 did not arrive" "$OUT"
case "$pad" in
  38) numToggled=00 ;;
  00) numToggled=38 ;;
  *) fail "the keypad's 8 typed 0x$pad, neither 8 nor nothing" "$OUT" ;;
esac
press_lock 77 45
pad=$(typed_by 80 48) || fail "the keypad's 8 did not arrive" "$OUT"
[ "$pad" = "$numToggled" ] || fail "with num lock turned over the keypad's 8 typed 0x$pad" "$OUT"
press_lock 77 45

# Every key of a United States keyboard but Escape: its name, its X key code (sent as it is,
# so that no modifier comes with it), the platform's scan code (set 1, extended keys with
# bit 7) and the key code it sets (0: none, and no key state changes).
keys="
1 10 02 49  2 11 03 50  3 12 04 51  4 13 05 52  5 14 06 53  6 15 07 54  7 16 08 55
8 17 09 56  9 18 0A 57  0 19 0B 48  minus 20 0C 45  equal 21 0D 61  BackSpace 22 0E 8
Tab 23 0F 9  q 24 10 113  w 25 11 119  e 26 12 101  r 27 13 114  t 28 14 116  y 29 15 121
u 30 16 117  i 31 17 105  o 32 18 111  p 33 19 112  bracketleft 34 1A 91
bracketright 35 1B 93  Return 36 1C 13  Control_L 37 1D 130  a 38 1E 97  s 39 1F 115
d 40 20 100  f 41 21 102  g 42 22 103  h 43 23 104  j 44 24 106  k 45 25 107  l 46 26 108
semicolon 47 27 59  apostrophe 48 28 39  grave 49 29 96  Shift_L 50 2A 128
backslash 51 2B 92  z 52 2C 122  x 53 2D 120  c 54 2E 99  v 55 2F 118  b 56 30 98
n 57 31 110  m 58 32 109  comma 59 33 44  period 60 34 46  slash 61 35 47
Shift_R 62 36 129  KP_Multiply 63 37 157  Alt_L 64 38 132  space 65 39 32
Caps_Lock 66 3A 173  F1 67 3B 138  F2 68 3C 139  F3 69 3D 140  F4 70 3E 141
F5 71 3F 142  F6 72 40 143  F7 73 41 144  F8 74 42 145  F9 75 43 146  F10 76 44 147
Num_Lock 77 45 172  Scroll_Lock 78 46 174  KP_7 79 47 169  KP_8 80 48 170  KP_9 81 49 171
KP_Subtract 82 4A 158  KP_4 83 4B 166  KP_5 84 4C 167  KP_6 85 4D 168  KP_Add 86 4E 159
KP_1 87 4F 163  KP_2 88 50 164  KP_3 89 51 165  KP_0 90 52 162  KP_Decimal 91 53 161
less 94 56 0  F11 95 57 148  F12 96 58 149  KP_Enter 104 9C 160  Control_R 105 9D 131
KP_Divide 106 B5 156  Print 107 B7 175  Alt_R 108 B8 133  Home 110 C7 152  Up 111 C8 136
Prior 112 C9 154  Left 113 CB 134  Right 114 CD 135  End 115 CF 153  Down 116 D0 137
Next 117 D1 155  Insert 118 D2 150  Delete 119 D3 151  Pause 127 C5 0  Super_L 133 DB 0
Super_R 134 DC 0  Menu 135 DD 0
"
wrong=""
set -- $keys
while [ $# -ge 4 ]; do
  name=$1 keycode=$2 scan=$3 code=$4
  shift 4
  start=$(wc -l <"$OUT")
  xdotool keydown "$keycode"
  if ! after "$start" "^scan 0x$scan\$" 5; then
    wrong="$wrong $name(no scan 0x$scan)"
  elif [ "$code" -ne 0 ] && ! after "$start" "^pressed $code " 5; then
    wrong="$wrong $name(no code $code)"
  fi
  xdotool keyup "$keycode"
  if [ "$code" -ne 0 ] && ! after "$start" "^released $code " 5; then
    wrong="$wrong $name(code $code not released)"
  fi
  # A key without a code changes no key state.
  if [ "$code" -eq 0 ] && tail -n +"$((start + 1))" "$OUT" | grep -q "^pressed "; then
    wrong="$wrong $name(set a code)"
  fi
done
[ -z "$wrong" ] || fail "keys that did not arrive as they should:$wrong" "$OUT"

close_with_escape
expect_one_shutdown
echo "ok"
