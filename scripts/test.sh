#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build (g++, warnings as
# errors) with its tests and each benchmark once, briefly; a game outside the tree built
# against that build's install, through add_subdirectory and with pkg-config; a cross build
# for 64-bit ARM (scripts/cross-test.sh, which also runs its tests under qemu-user when
# ZARN_CROSS_TESTS=1); then a build with clang's
# AddressSanitizer and UndefinedBehaviorSanitizer, which runs every test again and every fuzz
# target for a bounded time (ZARN_FUZZ_SECONDS, default 20 each).
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test || exit 1

# Formatting first, as it takes seconds: a file clang-format would change stops the run here.
command -v clang-format >/dev/null || { echo "FAILED: clang-format is not installed"; exit 1; }
unformatted=$(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' |
  xargs -0 -r -n 40 -P 4 clang-format --dry-run -Werror 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
  echo "FAILED: not formatted (run clang-format -i on them):"
  echo "$unformatted"
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
failed=()
started=$SECONDS

stage() {  # stage NAME COMMAND...
  local name=$1 begin=$SECONDS
  echo "=== $name"
  shift
  "$@" || failed+=("$name")
  echo "=== $name: $((SECONDS - begin)) s"
}

build() {  # build DIR CMAKE-OPTIONS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DZARN_WERROR=ON "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

# clang-tidy with the tree's .clang-tidy over the sources of the engine, the stand-in, the shell,
# the games and the tools (tests, benchmarks and fuzz targets left out), from the sanitizer
# build's compile commands; any finding fails the stage.
tidy() {
  local out
  out=$(run-clang-tidy -quiet -p build/sanitize -j "$jobs" \
    "$PWD/(engine|platform|shell|programs|tools)/.*\.cpp\$" 2>&1)
  local status=$?
  echo "$out" | grep -E '(warning|error): ' | sort -u
  [ $status -eq 0 ] || { echo "clang-tidy found the above (run-clang-tidy status $status)"; return 1; }
}

run_tests() {
  ctest --test-dir "$1" -j "$jobs" --output-on-failure --timeout 900
}

stage "release build" build build/release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
  -DZARN_BENCH=ON
stage "release tests" run_tests build/release
stage "benchmarks (brief)" build/release/bench/run_benchmarks.sh --brief
stage "outside game" tests/outside/test.sh build/release build/outside
if [ "${ZARN_CROSS_TESTS:-0}" = 1 ]; then
  stage "arm64 cross build and tests" scripts/cross-test.sh arm64
else
  stage "arm64 cross build" scripts/cross-test.sh arm64 --build-only
fi

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
stage "sanitizer build" build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DZARN_SANITIZE=ON -DZARN_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
stage "clang-tidy" tidy
stage "sanitizer tests" run_tests build/sanitize
stage "fuzzing" build/sanitize/fuzz/run_fuzzers.sh "${ZARN_FUZZ_SECONDS:-20}"

echo "Total: $((SECONDS - started)) s"
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "All stages passed."
