#!/usr/bin/env bash
# A setting that cannot be read stops the program before it starts: a message on standard
# error names the setting, and the status is 2. A good setting still runs the program.
set -u
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# run NAME=VALUE...: runs the probe headless with the settings; sets STATUS, OUT and ERR.
run() {
  env ZARN_HOST=headless ZARN_FRAMES=3 "$@" timeout 20 "$probe" >"$work/out" 2>"$work/err"
  STATUS=$?
  OUT=$(cat "$work/out")
  ERR=$(cat "$work/err")
}

# refused NAME=VALUE WORD: the program does not start, and says NAME and WORD.
refused() {
  run "$1"
  local name=${1%%=*}
  if [ "$STATUS" -ne 2 ] || [[ "$OUT" == *init* ]] ||
    [[ "$ERR" != *"$name"* ]] || [[ "$ERR" != *"$2"* ]]; then
    echo "FAILED: $1 gave status $STATUS, output '$OUT', message '$ERR'"
    failed=1
  fi
}

mkdir "$work/folder"
refused ZARN_FRAMES=abc "1 or more"
refused ZARN_FRAMES=-1 "1 or more"
refused ZARN_FRAMES=5x "1 or more"
refused ZARN_CAPTURE_EVERY=0 "1 or more"
refused ZARN_PIXEL_FORMAT=abc "565, 555 or 32"
refused ZARN_PIXEL_FORMAT=7 "565, 555 or 32"
refused ZARN_HOST=x11 "sdl or headless"
refused ZARN_WINDOWED=maybe "yes"
refused ZARN_SCALE=big "whole"
refused ZARN_DEBUG=2 "yes"
refused ZARN_PIXEL_FORM=mmx "scalar, sse2, ssse3, avx2 or avx512"
# A form the processor lacks: AVX-512 (with byte, word and short lanes) on x86 without it.
flags=$(grep -m1 '^flags' /proc/cpuinfo 2>/dev/null)
if [[ "$flags" == *" sse2"* ]] &&
  ! { [[ "$flags" == *avx512f* ]] && [[ "$flags" == *avx512bw* ]] && [[ "$flags" == *avx512vl* ]]; }; then
  refused ZARN_PIXEL_FORM=avx512 "has no avx512"
fi
refused ZARN_INPUT="$work/folder" "folder"
refused ZARN_INPUT="$work/missing" "No such file"
refused ZARN_INPUT=/dev/zero "longer than"
# A capture folder is made with the folders above it; one that cannot be made is named, with
# the reason.
touch "$work/file"
refused ZARN_CAPTURE="$work/file/frames" "$work/file/frames': cannot make the folder: Not a directory"
run ZARN_CAPTURE="$work/new/and/deeper"
if [ "$STATUS" -ne 0 ] || [[ "$OUT" != *init* ]] || [ -n "$ERR" ] || [ ! -d "$work/new/and/deeper" ]; then
  echo "FAILED: a capture folder under missing folders gave status $STATUS, message '$ERR'"
  failed=1
fi

run ZARN_PIXEL_FORMAT=555 ZARN_SCALE=fill ZARN_WINDOWED=no ZARN_PIXEL_FORM=scalar
if [ "$STATUS" -ne 0 ] || [[ "$OUT" != *init* ]] || [ -n "$ERR" ]; then
  echo "FAILED: good settings gave status $STATUS, output '$OUT', message '$ERR'"
  failed=1
fi
[ "$failed" -eq 0 ] && echo ok
exit "$failed"
