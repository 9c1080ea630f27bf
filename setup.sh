#!/usr/bin/env bash
# Installs the Debian packages that building and testing gawi need, when they
# are missing. Run as root it installs them; otherwise it says what to install.
set -euo pipefail
# Every program the build and the tests call is listed: with
# --no-install-recommends cmake comes without make, and clang without the
# runtimes of its fuzzer and sanitizers.
packages=(cmake make g++ clang libclang-rt-dev pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev
          libbenchmark-dev libsdl2-image-dev libimagequant-dev libglib2.0-dev libmagick++-dev imagemagick
          netpbm python3-pil xvfb xauth xdotool openbox x11-utils x11-xkb-utils desktop-file-utils man-db
          dpkg-dev lintian)
[ "${1:-}" = "--run-only" ] && packages=(cmake make g++ pkg-config libsdl2-dev libpng-dev
                                         libsdl2-image-dev libimagequant-dev libglib2.0-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "gawi needs these Debian packages: ${missing[*]}" >&2
  echo "install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
