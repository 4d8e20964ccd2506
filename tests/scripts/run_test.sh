#!/usr/bin/env bash
# scripts/run.sh on a copy of the tree, as a user meets it: the first start builds; a start
# with nothing changed runs no cmake; a deleted or damaged data file is made again; an edited
# source is built before the program starts; a data folder that cannot be made and a build
# that fails stop the script with a message. Also: a program started without its data, or
# with a damaged picture, says why on the debugger output, and only when asked.
# Usage: run_test.sh <source tree>
set -uo pipefail
src=$1
work=$(mktemp -d "${TEST_TMPDIR:-/tmp}/run-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
tree=$work/tree
mkdir "$tree" || exit 1
tar -C "$src" --exclude=./build --exclude='./build-*' --exclude=./.git -cf - . |
  tar -C "$tree" -xf - || exit 1
cd "$tree" || exit 1
# Unoptimised, to spare the test's time: what run.sh does does not depend on the code's speed.
cmake -S . -B build/run -DCMAKE_C_FLAGS_RELWITHDEBINFO=-O0 -DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0 \
  >/dev/null || exit 1

export ZARN_HOST=headless ZARN_FRAMES=1
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
data=build/run/data/dovet
binary=build/run/programs/dovet/dovet

# A cmake that only says it was called, first on the path: a start that must not build
# fails with it.
mkdir -p "$work/nocmake"
printf '#!/bin/sh\necho "cmake was called" >&2\nexit 1\n' >"$work/nocmake/cmake"
chmod +x "$work/nocmake/cmake"

failures=0
out=$work/out
# expect STATUS TEXT DESCRIPTION -- COMMAND...: the status and a text in what it printed.
expect() {
  local status=$1 text=$2 what=$3
  shift 4
  "$@" >"$out" 2>&1
  local got=$?
  if [ "$got" -ne "$status" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$out"; }; then
    echo "FAILED: $what: status $got (wanted $status), output:"
    sed 's/^/  | /' "$out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}
run() { scripts/run.sh dovet; }
run_without_cmake() { PATH="$work/nocmake:$PATH" scripts/run.sh dovet; }
same_as_made() { cmp -s "$data/landskap.bmp" "$work/landskap.bmp"; }

expect 2 "programs: dovet norvane" "no argument lists the programs" -- scripts/run.sh
expect 2 "unknown program: chess" "an unknown program is refused" -- scripts/run.sh chess

expect 0 "" "the first start builds and runs" -- run
cp "$data/landskap.bmp" "$work/landskap.bmp" || exit 1
expect 0 "" "a start with nothing changed calls no cmake" -- run_without_cmake

rm -f "$data/landskap.bmp"
expect 0 "landskap.bmp is missing" "a deleted data file is made again, without cmake" -- \
  run_without_cmake
expect 0 "" "the data file made again is the one made first" -- same_as_made
echo "not a picture" >"$data/landskap.bmp"
expect 0 "landskap.bmp has changed" "a changed data file is made again" -- run
expect 0 "" "the changed data file holds what was made first" -- same_as_made

rm -rf "$data" && echo "in the folder's way" >"$data"
expect 1 "run.sh: cannot make the data files of dovet" "data that cannot be made stops it" -- run
rm -f "$data"

echo 'extern "C" const char kRunTestMark[] = "run-test-mark-1";' >>programs/dovet/dovet.cpp
expect 1 "cmake was called" "an edited source is not run stale" -- run_without_cmake
expect 0 "" "an edited source is built before the start" -- run
expect 0 "" "the new build is the one that ran" -- grep -q run-test-mark-1 "$binary"

echo 'this does not compile' >>programs/dovet/dovet.cpp
expect 1 "run.sh: the build of dovet failed" "a failed build stops it" -- run
expect 1 "run.sh: the build of dovet failed" "a failed build is not forgotten at the next start" \
  -- run

# Started without its data: silent by default, the file and the reason with ZARN_DEBUG=1.
mkdir -p "$work/empty"
no_data() { (cd "$work/empty" && "$tree/$binary"); }
no_data_debug() { (cd "$work/empty" && ZARN_DEBUG=1 "$tree/$binary"); }
silent() { no_data >"$work/said" 2>&1 && [ ! -s "$work/said" ]; }
expect 0 'cannot open "landskap.bmp": No such file or directory' \
  "without its data it names the missing file when asked" -- no_data_debug
expect 0 "" "without its data it is silent by default" -- silent
# A damaged picture is named with the reason too: the landscape cut after 2,000 bytes.
mkdir -p "$work/cut" && head -c 2000 "$work/landskap.bmp" >"$work/cut/landskap.bmp"
cut_debug() { (cd "$work/cut" && ZARN_DEBUG=1 "$tree/$binary"); }
expect 0 'cannot load picture "landskap.bmp": cut short' \
  "with its picture cut short it names the file and why when asked" -- cut_debug

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
