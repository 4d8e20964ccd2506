#!/usr/bin/env bash
# luvo in a real window with real audio output (SDL's disk driver: the mixing thread runs as
# with a sound card, and what it plays lands in a file): the number keys play the sounds, and
# Escape ends the program with status 0 while they play.
set -u
. "$(dirname "$0")/lib.sh"
exe=$1
data=$2
start_xvfb 640x480x24
audio=$(mktemp)
start_game "$exe" "$data" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" ZARN_CAPTURE_EVERY=10

find_window "Luvo"
focus_window
wait_for_file "$(captured_frame 10)" 20 || fail "no frames presented" "$OUT"
# Silence is all zero bytes at 16 bits; the sounds are not. A busy machine can be slow to
# take the keys in or to come round to mixing: keep pressing them until the sound is there.
sounding() { [ "$(tr -d '\000' <"$audio" | wc -c)" -gt 1000 ]; }
for ((i = 0; i < 60; i++)); do
  xdotool key --window "$WINDOW" $((i % 4 + 1))
  sleep 0.3
  sounding && break
done
sounding || fail "no sound reached the audio output" "$OUT"
close_with_escape --window "$WINDOW"
rm -f "$audio"
echo ok
