#!/usr/bin/env bash
# The display opened full screen at 640x480x16 shows its back buffer in the real window: the
# colour the program clears it to is on the screen, at the largest whole multiple that fits
# (ZARN_SCALE=whole: 1 on a 1024x768 desktop, centred on black), and Escape ends it with
# status 0.
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
need import convert
start_xvfb 1024x768x24
shot=$(mktemp --suffix=.png)
ZARN_SCALE=whole start_probe "$probe"

find_window "Zarn Display Probe"
wait_for_line "$OUT" "open 0" 20 || exit 1
focus_window
wait_for_line "$OUT" "frames running" 20 || exit 1

# 5-6-5 (24, 40, 8) widens to about (198, 162, 66), whichever way the low bits are filled.
near() {  # near VALUE TARGET
  [ "$1" -ge $(($2 - 8)) ] && [ "$1" -le $(($2 + 8)) ]
}
found=0
for attempt in 1 2 3 4 5; do
  import -window root "$shot" 2>/dev/null || { sleep 0.5; continue; }
  found=1
  # The picture's corners and middle, then the black around it.
  for point in 512,384,198,162,66 192,144,198,162,66 831,623,198,162,66 \
    191,384,0,0,0 832,384,0,0,0 512,143,0,0,0 512,624,0,0,0 40,40,0,0,0; do
    IFS=, read -r x y want_r want_g want_b <<<"$point"
    rgb=$(convert "$shot" -format "%[fx:int(255*p{$x,$y}.r)] %[fx:int(255*p{$x,$y}.g)] %[fx:int(255*p{$x,$y}.b)]" info:)
    read -r r g b <<<"$rgb"
    if ! { near "$r" "$want_r" && near "$g" "$want_g" && near "$b" "$want_b"; }; then
      found=0
      last="($x, $y) is $rgb"
      break
    fi
  done
  [ "$found" -eq 1 ] && break
  sleep 0.5
done
rm -f "$shot"
[ "$found" -eq 1 ] || fail "the back buffer's colour is not on the screen: ${last:-no screenshot}" "$OUT"

close_with_escape --window "$WINDOW"
expect_one_shutdown
echo "ok"
