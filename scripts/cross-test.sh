#!/usr/bin/env bash
# Builds Zarn for another processor with Debian's cross toolchain and runs its headless tests
# under qemu-user. Usage: scripts/cross-test.sh arm64 [--build-only]
# --build-only builds the libraries and the games alone, without the tests (what CI runs).
#
# From a fresh Debian machine: installs crossbuild-essential-arm64 and qemu-user, adds arm64 to
# dpkg's architectures (for apt's package lists only), and unpacks Debian's arm64 packages of
# the libraries into build/cross-arm64/sysroot (apt-get download + dpkg -x), so that nothing
# of the host's own packages changes. binfmt is not needed: ctest runs each test through
# qemu-aarch64.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${1:-}" = arm64 ] || { echo "usage: scripts/cross-test.sh arm64 [--build-only]" >&2; exit 2; }
build_only=0
what=()
if [ "${2:-}" = --build-only ]; then
  build_only=1
  what=(-DZARN_TESTS=OFF -DZARN_DATA=OFF)
else
  what=(-DZARN_TESTS=ON)
fi
root=$PWD/build/cross-arm64
sysroot=$root/sysroot
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive

# The toolchain and the emulator, on the host.
tools=(crossbuild-essential-arm64 qemu-user cmake pkg-config)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -ne 0 ]; then
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The libraries for arm64, unpacked. What the cross toolchain brings (the C and C++ libraries
# and what they need) is left out, so that one copy of each serves.
libraries=(libsdl2-dev libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev libspeexdsp-dev
           libgtest-dev libgmock-dev libsdl2-image-dev libstb-dev)
toolchain_own=(libc6-dev libstdc++-12-dev)
# The stamp holds the lists it was made from: a change of either makes the sysroot again.
stamp=$sysroot/.unpacked
want="${libraries[*]} / ${toolchain_own[*]}"
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo[@]}" dpkg --add-architecture arm64
  fi
  apt-cache show libsdl2-dev:arm64 >/dev/null 2>&1 || "${sudo[@]}" apt-get update -q
  closure() {  # the packages that the named arm64 packages need, themselves among them
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
      --no-replaces --no-enhances "${@/%/:arm64}" | grep -E '^[a-z0-9]' | sort -u
  }
  closure "${libraries[@]}" >"$root.want" 2>/dev/null || true
  closure "${toolchain_own[@]}" >"$root.skip"
  rm -rf "$sysroot" "$root/debs"
  mkdir -p "$sysroot" "$root/debs"
  mapfile -t debs < <(grep -vxF -f "$root.skip" "$root.want")
  echo "cross-test: unpacking ${#debs[@]} arm64 packages into $sysroot"
  # As root, apt's download user could not write there.
  (cd "$root/debs" && apt-get download -q -o APT::Sandbox::User=root "${debs[@]}" >/dev/null)
  for deb in "$root"/debs/*.deb; do dpkg -x "$deb" "$sysroot"; done
  # Links that point at an absolute path point into the sysroot instead.
  find "$sysroot" -type l -lname '/*' | while read -r link; do
    ln -sfn "$sysroot$(readlink "$link")" "$link"
  done
  rm -f "$root.want" "$root.skip"
  rm -rf "$root/debs"
  echo "$want" >"$stamp"
fi

toolchain=$PWD/cmake/toolchains/aarch64-linux-gnu.cmake
# The toolchain's flags go into a new cache only.
[ "$root/build/CMakeCache.txt" -nt "$toolchain" ] || rm -f "$root/build/CMakeCache.txt"
cmake -S . -B "$root/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DZARN_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release -DZARN_WERROR=ON "${what[@]}" >/dev/null
cmake --build "$root/build" -j "$jobs"
[ $build_only -eq 1 ] && exit 0

# The tests start the games through qemu too (ZARN_TEST_EMULATOR). What starts arm64 programs
# directly needs the host to run them by itself (binfmt) and is left to the x86-64 run: the
# shell-script tests, the real-window checks, and the death tests, which start the test
# program again.
exclude='^(xvfb\.|scripts\.|platform\.(bad_settings|no_display))'
GTEST_FILTER='-Faults/GameFaultsTest.*:ShellTest.InitGameRunsBetweenShowingTheWindowAndMakingTheInput' \
  ctest --test-dir "$root/build" -j "$jobs" --output-on-failure --timeout 1800 -E "$exclude"
