#!/usr/bin/env bash
# Streamed sound on the SDL host's audio device (SDL's disk driver, at the pace of real time):
# rings refilled every 30 ms play the same sounds, fragment for fragment, as on the headless
# host, where the device keeps exact time.
set -u
. "$(dirname "$0")/lib.sh"
probe=$1
compare=$2
start_xvfb 640x480x24
WORK=$(mktemp -d)
(cd "$WORK" && exec env ZARN_HOST=headless ZARN_CAPTURE="$WORK/headless" "$probe") \
  >"$WORK/headless.txt" 2>&1 || fail "the headless run failed" "$WORK/headless.txt"
# The ring at 44100 Hz has no time to spare: a program that sleeps past its 30 ms falls behind
# as it would with a sound card. A run in which the machine kept the probe waiting longer than
# that says nothing of the host, and is run again.
judged=0
for attempt in 1 2 3 4 5 6; do
  rm -f "$WORK/sdl.raw"
  (cd "$WORK" && exec env ZARN_HOST=sdl SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/sdl.raw" \
    "$probe") >"$WORK/sdl.txt" 2>&1 || fail "the run on the SDL host failed" "$WORK/sdl.txt"
  gap=$(sed -n 's/^longest refill gap \([0-9.]*\) ms$/\1/p' "$WORK/sdl.txt")
  echo "attempt $attempt, longest refill gap $gap ms:" >>"$WORK/compare.txt"
  if "$compare" "$WORK/sdl.raw" "$WORK/headless/audio.raw" >>"$WORK/compare.txt"; then
    rm -rf "$WORK"
    echo ok
    exit 0
  fi
  awk -v g="$gap" 'BEGIN { exit !(g > 30.5) }' || { judged=1; break; }
done
[ $judged = 1 ] ||
  { cat "$WORK/compare.txt"; echo "skipped: the machine was too busy to wake the probe every 30 ms"; exit 77; }
fail "the SDL host played other sound than the headless capture holds" "$WORK/compare.txt"
