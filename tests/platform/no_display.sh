#!/usr/bin/env bash
# With no display to reach, a program on the SDL host says so, with the way out, and ends at
# once instead of running unseen or waiting for ever for input that cannot come.
set -u
probe=$1
err=$(mktemp)
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZARN_HOST=sdl \
  timeout 20 "$probe" 2>"$err")
status=$?
said=$(cat "$err")
rm -f "$err"
if [ "$status" -eq 124 ] || [[ "$out" == *init* ]] || [[ "$said" != *"cannot open a display"* ]] ||
  [[ "$said" != *"ZARN_HOST=headless"* ]]; then
  echo "FAILED: status $status, output '$out', message '$said'"
  exit 1
fi
echo ok
