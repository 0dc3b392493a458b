#!/usr/bin/env bash
# Installs the Debian packages Lumivar needs to build, run and test, when they
# are missing, with apt-get as root (through sudo when run by another user).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libpng-dev libx11-dev libxext-dev libxdamage-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-liberation2 binutils-mingw-w64-x86-64
  libgif-dev libimagequant-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xdotool x11-apps x11-utils x11-xserver-utils imagemagick xscreensaver xscreensaver-data
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "tools/deps.sh: these packages are missing: ${missing[*]}; run me as root" >&2
    exit 1
  fi
  as_root=(sudo)
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
