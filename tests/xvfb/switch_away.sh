#!/usr/bin/env bash
# A full-screen game on a desktop with a window manager: when the player switches to another
# window, the game gets out of the way (minimised), so a screenshot shows that window; back in
# the game, it fills the screen again and plays on. tarnok, which runs its frames while away,
# with its collision picture and display lost meanwhile: its screen comes back whole and the
# up arrow drives the tank again.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
need import compare convert xwininfo
# The game's own size, so the screenshot is its frame pixel for pixel.
start_xvfb 800x600x24
start_wm
start_game "$exe" "$data" ZARN_CAPTURE_EVERY=5

find_window "Tarnok"
xdotool windowactivate --sync "$WINDOW" 2>/dev/null
wait_for_file "$(captured_frame 20)" 30 || fail "no frames presented" "$OUT"

# Away, with the up arrow held as the player leaves.
xdotool keydown --window "$WINDOW" Up
sleep 0.3
start_other_window "Another program"
xdotool windowactivate --sync "$OTHER" 2>/dev/null
for ((i = 0; i < 50; i++)); do
  [ "$(window_state "$WINDOW")" = Iconic ] && break
  sleep 0.1
done
xdotool keyup Up
sleep 1
[ "$(window_state "$WINDOW")" = Iconic ] || fail "the game did not get out of the way" "$OUT"
import -window root "$WORK/away.png"
import -window "$OTHER" "$WORK/other.png"
where=$(xwininfo -id "$OTHER" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
  /Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h "+" x "+" y}')
convert "$WORK/away.png" -crop "$where" +repage "$WORK/where-other.png"
hidden=$(differing_pixels "$WORK/where-other.png" "$WORK/other.png")
echo "pixels of the other window hidden while away: $hidden"
[ "$hidden" -eq 0 ] 2>/dev/null || fail "the other window is not in front" "$OUT"
shown_away=$(ls "$WORK/capture" | wc -l)

# Back in the game.
xdotool windowactivate --sync "$WINDOW" 2>/dev/null
for ((i = 0; i < 50; i++)); do
  [ "$(window_state "$WINDOW")" = Normal ] && break
  sleep 0.1
done
[ "$(window_state "$WINDOW")" = Normal ] || fail "the game did not come back" "$OUT"
wait_for_file "$(captured_frame $((shown_away * 5 + 20)))" 30 || fail "no frames after coming back" "$OUT"
back=$(last_captured)
import -window root "$WORK/back.png"
sleep 0.2
differ=$(differing_pixels "$WORK/back.png" "$(last_captured)" 4%)
echo "pixels of the screen back differing from the game's frame: $differ"
[ "$differ" -lt 4800 ] 2>/dev/null || fail "the screen back is not the game's frame" "$OUT"

# And it plays on: the up arrow drives the tank.
xdotool keydown --window "$WINDOW" Up
sleep 1.5
xdotool keyup --window "$WINDOW" Up
sleep 0.2
moved=$(differing_pixels "$back" "$(last_captured)")
echo "pixels changed by driving after coming back: $moved"
[ "$moved" -gt 500 ] 2>/dev/null || fail "the tank did not drive after coming back" "$OUT"

close_with_escape --window "$WINDOW"
echo ok
