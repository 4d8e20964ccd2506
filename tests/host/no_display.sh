#!/usr/bin/env bash
# With no display to reach, a program on the SDL host says so, with the way out, and ends at
# once with a status that is not 0, instead of running unseen, waiting for ever for input that
# cannot come, or telling whoever started it that it ran well. Every program given is checked:
# the standard entry and the loop variants' own.
set -u
failed=0
for program in "$@"; do
  err=$(mktemp)
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ZARN_HOST=sdl \
    timeout 20 "$program" 2>"$err")
  status=$?
  said=$(cat "$err")
  rm -f "$err"
  if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [[ "$out" == *init* ]] ||
    [[ "$said" != *"cannot open a display"* ]] || [[ "$said" != *"ZARN_HOST=headless"* ]]; then
    echo "FAILED: $(basename "$program"): status $status, output '$out', message '$said'"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo ok
exit "$failed"
