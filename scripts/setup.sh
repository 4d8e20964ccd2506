#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Zarn need, only those
# that are missing. Usage: scripts/setup.sh [run|test]  (default: test, which is everything)
set -euo pipefail
what=${1:-test}

build=(cmake g++ make pkg-config libsdl2-dev libjpeg62-turbo-dev libfreetype-dev
       libfontconfig-dev fonts-dejavu-core libspeexdsp-dev)
tests=(googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool imagemagick
       clang clang-format clang-tidy libclang-rt-14-dev
       # real windows among others: a window manager, another program's window, window facts
       openbox x11-utils
       # pictures: independent decoders and the sample files their packages ship
       libstb-dev libsdl2-image-dev gdk-pixbuf-tests libsdl2-image-tests
       golang-golang-x-image-dev
       # blits: the libraries their benchmark compares against
       libsdl2-gfx-dev libpixman-1-dev
       # sound: WAV files as a common tool writes them
       sox)

packages=("${build[@]}")
[ "$what" = test ] && packages+=("${tests[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; then
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
