#!/usr/bin/env bash
# The outside game, hopper, built three ways as a user of Zarn would: against the package that
# `cmake --install` puts under a prefix, through add_subdirectory of Zarn's tree, and with
# pkg-config alone. Each build runs headless for a few frames with the right arrow held a
# while; its captures must show the picture, first where the game puts it, then moved right.
# Usage: tests/outside/test.sh <Zarn's build folder> [scratch folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zarn=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 <zarn build folder> [scratch folder]" >&2; exit 2; }
build=$(cd "$1" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
work=$(cd "$work" && pwd)
[ $# -ge 2 ] || trap 'rm -rf "$work"' EXIT
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run_and_check NAME EXE DATA: runs the game and checks its frames.
run_and_check() {
  local name=$1 exe=$2 data=$3 frames=$work/$1-frames
  rm -rf "$frames"
  printf '%s\n' "# hold the right arrow for 10 frames" "5 down Right" "15 up Right" \
    >"$work/input.txt"
  if ! (cd "$data" && ZARN_HOST=headless ZARN_FRAMES=20 ZARN_CAPTURE=$frames \
          ZARN_INPUT=$work/input.txt "$exe"); then
    fail "$name: the game did not end well"
    return
  fi
  local first last
  first=$("$work/findpicture" "$frames/frame-000001.bmp") || { fail "$name: first frame"; return; }
  last=$("$work/findpicture" "$frames/frame-000020.bmp") || { fail "$name: last frame"; return; }
  [ "$first" = "100 200" ] || { fail "$name: the picture starts at $first, not 100 200"; return; }
  local x=${last% *} y=${last#* }
  if [ "$y" != 200 ] || [ "$x" -le 100 ]; then
    fail "$name: with the right arrow held the picture went from $first to $last"
    return
  fi
  echo "ok: $name (the picture moved from $first to $last)"
}

echo "--- installed package"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
cmake -S "$here" -B "$work/installed" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
  >"$work/installed.log" 2>&1 || { cat "$work/installed.log"; fail "installed: configure"; }
if cmake --build "$work/installed" -j "$jobs" >>"$work/installed.log" 2>&1; then
  cp "$work/installed/findpicture" "$work/findpicture"
  run_and_check installed "$work/installed/hopper" "$work/installed/data"
else
  tail -40 "$work/installed.log"
  fail "installed: build"
fi
# The package carries no private folder of the stand-in.
if [ -e "$prefix/include/zarn/host" ] || [ -e "$prefix/include/zarn/win32" ]; then
  fail "installed: private headers under $prefix/include/zarn"
fi

echo "--- add_subdirectory"
cmake -S "$here" -B "$work/subdir" -DZARN_SOURCE_DIR="$zarn" >"$work/subdir.log" 2>&1 ||
  { cat "$work/subdir.log"; fail "add_subdirectory: configure"; }
if cmake --build "$work/subdir" -j "$jobs" >>"$work/subdir.log" 2>&1; then
  [ -x "$work/findpicture" ] || cp "$work/subdir/findpicture" "$work/findpicture"
  run_and_check add_subdirectory "$work/subdir/hopper" "$work/subdir/data"
else
  tail -40 "$work/subdir.log"
  fail "add_subdirectory: build"
fi
# As a subproject Zarn builds its libraries alone and leaves the caller's cache as it was.
[ ! -e "$work/subdir/zarn/programs" ] && [ ! -e "$work/subdir/zarn/tests" ] &&
  [ ! -e "$work/subdir/zarn/tools" ] || fail "add_subdirectory: games, tests or tools were set up"
grep -q '^CMAKE_BUILD_TYPE:STRING=$' "$work/subdir/CMakeCache.txt" ||
  fail "add_subdirectory: CMAKE_BUILD_TYPE was set in the caller's cache"

echo "--- pkg-config"
pcdir=$(dirname "$(find "$prefix" -name zarn.pc | head -1)")
mkdir -p "$work/pkgconfig/data"
# shellcheck disable=SC2046  # pkg-config's words are meant to split
if c++ -O1 -o "$work/pkgconfig/hopper" "$here/hopper.cpp" \
     $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs zarn) >"$work/pkgconfig.log" 2>&1; then
  cp "$work/installed/data/hopper.bmp" "$work/pkgconfig/data/" 2>/dev/null ||
    cp "$work/subdir/data/hopper.bmp" "$work/pkgconfig/data/"
  run_and_check pkg-config "$work/pkgconfig/hopper" "$work/pkgconfig/data"
else
  tail -40 "$work/pkgconfig.log"
  fail "pkg-config: build"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "3 passed, 0 failed"
