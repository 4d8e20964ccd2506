#!/usr/bin/env bash
# Installs what is missing, builds, makes the data files and starts a program in its folder.
# Usage: scripts/run.sh <program> [arguments for the program]
#
# When nothing in the tree is newer than the program's last good build, the packages and the
# build are not looked at again: the program starts at once. Its data files are checked at
# every start, and any that is missing or changed is made again.
set -euo pipefail
cd "$(dirname "$0")/.."
# The games of programs/games.txt, one name a line, '#' starting a comment.
read -r -a programs <<<"$(sed 's/#.*//' programs/games.txt | tr '\n' ' ')"

usage() {
  echo "usage: scripts/run.sh <program>"
  echo "programs: ${programs[*]}"
}
fail() {
  echo "run.sh: $*" >&2
  exit 1
}
[ $# -ge 1 ] || { usage; exit 2; }
program=$1
shift
found=0
for p in "${programs[@]}"; do [ "$p" = "$program" ] && found=1; done
[ $found -eq 1 ] || { echo "unknown program: $program"; usage; exit 2; }

build=build/run
binary=$build/programs/$program/$program
makedata=$build/tools/makedata/makedata
data=$build/data/$program
# Its time is the start of the program's last good build.
stamp=$build/run-stamps/$program

changed_since_build() {
  [ -f "$stamp" ] && [ -x "$binary" ] && [ -x "$makedata" ] || return 0
  # Directories count too: a file removed or renamed changes its folder's time.
  [ -n "$(find . \( -path ./build -o -path './build-*' -o -path ./.git -o -name '*.swp' \) \
    -prune -o -newer "$stamp" -print -quit)" ]
}

if changed_since_build; then
  scripts/setup.sh run || fail "cannot install the packages the build needs"
  mkdir -p "$(dirname "$stamp")"
  # Made before the build starts, so that an edit during the build counts as a change.
  started=$(mktemp "$stamp.XXXXXX")
  trap 'rm -f "$started"' EXIT
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_TESTS=OFF >/dev/null ||
    fail "cmake cannot set up the build in $build (its messages are above)"
  jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}
  cmake --build "$build" -j "$jobs" --target "$program" makedata ||
    fail "the build of $program failed (the messages are above)"
  mv -f "$started" "$stamp"
fi

"$makedata" --update "$program" "$data" ||
  fail "cannot make the data files of $program in $data (makedata's message is above)"
cd "$data"
exec "$OLDPWD/$binary" "$@"
