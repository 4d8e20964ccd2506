#!/usr/bin/env bash
# Installs what is missing, builds, makes the data files and starts a program in its folder.
# Usage: scripts/run.sh <program>
set -euo pipefail
cd "$(dirname "$0")/.."
programs=(dovet norvane brannic wendle oskelt luvo tarnok vorrel tamble)

usage() {
  echo "usage: scripts/run.sh <program>"
  echo "programs: ${programs[*]}"
}
[ $# -ge 1 ] || { usage; exit 2; }
program=$1
shift
found=0
for p in "${programs[@]}"; do [ "$p" = "$program" ] && found=1; done
[ $found -eq 1 ] || { echo "unknown program: $program"; usage; exit 2; }

scripts/setup.sh run
build=build/run
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target "$program"
binary=$(find "$build" -type f -name "$program" -perm -u+x | head -n 1)
data="$build/data/$program"
if cmake --build "$build" --target "data_$program" >/dev/null 2>&1; then :; fi
mkdir -p "$data"
cd "$data"
exec "$OLDPWD/$binary" "$@"
