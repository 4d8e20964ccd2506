#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build with warnings as
# errors, then a build with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz
# targets for a bounded time and each benchmark once, briefly.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
failed=()

stage() {  # stage NAME COMMAND...
  local name=$1
  echo "=== $name"
  shift
  "$@" || failed+=("$name")
}

build() {  # build DIR [--target T] CMAKE-OPTIONS...
  local dir=$1 target=()
  shift
  if [ "${1:-}" = --target ]; then target=(--target "$2"); shift 2; fi
  cmake -S . -B "$dir" -DZARN_WERROR=ON "$@" >/dev/null &&
    cmake --build "$dir" -j "$jobs" "${target[@]}"
}

run_tests() {
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 300
}

stage "release build" build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_BENCH=ON
stage "release tests" run_tests build/release
stage "sanitizer build" build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
stage "sanitizer tests" run_tests build/sanitize

if [ -x build/release/bench/run_benchmarks.sh ]; then
  stage "benchmarks (brief)" build/release/bench/run_benchmarks.sh --brief
fi
if [ -f fuzz/CMakeLists.txt ]; then
  stage "fuzz build" build build/fuzz --target fuzzers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARN_FUZZ=ON -DZARN_WERROR=OFF \
    -DZARN_TESTS=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  stage "fuzzing" build/fuzz/fuzz/run_fuzzers.sh "${ZARN_FUZZ_SECONDS:-30}"
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All stages passed."
