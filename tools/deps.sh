#!/usr/bin/env bash
# Installs the Debian packages that Lumivar needs, when they are missing, with
# apt-get as root (through sudo when run by another user), and says what it did.
#
#   tools/deps.sh              building and running the saver and lumivar-scene
#   tools/deps.sh --test       also the tests and benchmarks (tools/test.sh asks)
#   tools/deps.sh --fuzz       also clang and its sanitizer runtime (tools/fuzz.sh asks)
#   tools/deps.sh --package    also building and checking the Debian package
#
# Package names hold across Debian releases; the one that depends on the
# release, clang's sanitizer runtime, is found from the clang that is installed.
set -euo pipefail

build=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libwayland-dev libx11-dev libxext-dev libpng-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  binutils-mingw-w64-x86-64 libgif-dev libimagequant-dev libvips-dev
)
test=(
  libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation2
  xvfb x11-utils x11-xserver-utils x11-apps xdotool imagemagick libxdamage-dev
  xscreensaver xscreensaver-data desktop-file-utils
  sway grim wtype jq libvips-tools
)
fuzz=(clang)
package=(debhelper dpkg-dev lintian)

groups=(build)
what="building and running"
for arg in "$@"; do
  case $arg in
    --test) groups+=(test); what+=", testing" ;;
    --fuzz) groups+=(fuzz); what+=", fuzzing" ;;
    --package) groups+=(package); what+=", packaging" ;;
    *) echo "usage: $0 [--test] [--fuzz] [--package]" >&2; exit 2 ;;
  esac
done

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
updated=0
# Installs the packages named that are missing; says which, or that none were.
install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ ${#as_root[@]} -gt 0 ] && ! command -v sudo >/dev/null; then
    echo "tools/deps.sh: these packages are missing: ${missing[*]}; run me as root" >&2
    exit 1
  fi
  echo "tools/deps.sh: installing ${missing[*]}"
  if [ $updated -eq 0 ]; then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    updated=1
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  newly+=("${missing[@]}")
}

newly=()
wanted=()
for g in "${groups[@]}"; do
  declare -n list=$g
  wanted+=("${list[@]}")
done
install_missing "${wanted[@]}"

# clang's AddressSanitizer and libFuzzer runtime ships apart from clang, in a
# package named after clang's major version (libclang-rt-N-dev), or, in older
# releases, inside libclang-common-N-dev.
if [[ " ${groups[*]} " == *" fuzz "* ]]; then
  resource=$(clang -print-resource-dir)
  if ! compgen -G "$resource/lib/*/libclang_rt.fuzzer*" >/dev/null; then
    major=$(clang -dumpversion | cut -d. -f1)
    runtime=
    for candidate in "libclang-rt-$major-dev" "libclang-common-$major-dev"; do
      if apt-cache show "$candidate" >/dev/null 2>&1; then runtime=$candidate; break; fi
    done
    if [ -z "$runtime" ] && [ $updated -eq 0 ]; then
      "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
      updated=1
      for candidate in "libclang-rt-$major-dev" "libclang-common-$major-dev"; do
        if apt-cache show "$candidate" >/dev/null 2>&1; then runtime=$candidate; break; fi
      done
    fi
    [ -n "$runtime" ] || { echo "tools/deps.sh: no package of clang $major's sanitizer runtime found" >&2; exit 1; }
    install_missing "$runtime"
    compgen -G "$resource/lib/*/libclang_rt.fuzzer*" >/dev/null ||
      { echo "tools/deps.sh: $runtime did not bring libFuzzer for clang $major" >&2; exit 1; }
  fi
  wanted+=("clang $(clang -dumpversion) runtime")
fi

if [ ${#newly[@]} -eq 0 ]; then
  echo "tools/deps.sh: nothing to install: the ${#wanted[@]} packages for $what are there"
else
  echo "tools/deps.sh: installed ${#newly[@]} packages for $what: ${newly[*]}"
fi
