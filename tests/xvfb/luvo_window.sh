#!/usr/bin/env bash
# luvo in a real window with real audio output (SDL's disk driver: the mixing thread runs as
# with a sound card, and what it plays lands in a file): the number keys play the sounds sample
# for sample as the headless host plays them for the same presses, and Escape ends the program
# with status 0.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
compare=$3
start_xvfb 640x480x24

# The headless capture: each key pressed once its sound before has ended.
expected=$(mktemp -d)
printf '10 press 1\n90 press 2\n210 press 3\n320 press 4\n' >"$expected/keys"
(cd "$data" && exec env ZARN_HOST=headless ZARN_CAPTURE="$expected" ZARN_CAPTURE_EVERY=1000 \
  ZARN_INPUT="$expected/keys" ZARN_FRAMES=420 "$exe") >"$expected/out.txt" 2>&1 ||
  fail "the headless run failed" "$expected/out.txt"

audio=$(mktemp)
start_game "$exe" "$data" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" ZARN_CAPTURE_EVERY=10
find_window "Luvo"
focus_window
wait_for_file "$(captured_frame 10)" 20 || fail "no frames presented" "$OUT"

# sounds: the number of sounds recorded so far and the frames of silence after the last.
sounds() { "$compare" --sounds "$audio"; }
for key in 1 2 3 4; do
  # The game reads its keys once a frame, so each is held for a few frames; a busy machine can
  # still be slow to take it in: pressed again when nothing sounds in 3 s.
  heard=no
  for ((try = 0; try < 5; try++)); do
    read -r before _ < <(sounds)
    xdotool keydown --window "$WINDOW" "$key"
    sleep 0.1
    xdotool keyup --window "$WINDOW" "$key"
    for ((i = 0; i < 30; i++)); do
      sleep 0.1
      read -r now _ < <(sounds)
      [ "$now" -gt "$before" ] && { heard=yes; break; }
    done
    [ $heard = yes ] && break
  done
  [ $heard = yes ] || fail "key $key played nothing" "$OUT"
  # The next key once this sound has ended and 150 ms of silence have followed it.
  for ((i = 0; i < 100; i++)); do
    read -r _ quiet < <(sounds)
    [ "$quiet" -ge 6615 ] && break
    sleep 0.1
  done
done
close_with_escape --window "$WINDOW"
"$compare" "$audio" "$expected/audio.raw" >"$expected/compare.txt" ||
  fail "luvo's sounds in the window differ from the headless capture" "$expected/compare.txt"
rm -rf "$audio" "$expected"
echo ok
