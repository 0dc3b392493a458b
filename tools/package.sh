#!/usr/bin/env bash
# Builds the Debian package as Debian builds it (dpkg-buildpackage -b -us -uc,
# debhelper and debian/rules), from a copy of this tree, checks it with lintian
# and lists its files. The package, its .changes and .buildinfo end up in OUTDIR
# (default build-deb). DEB_BUILD_OPTIONS is passed on: with nocheck, the tests
# are neither built nor run.
#
# Usage: tools/package.sh [OUTDIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-deb}")

if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]]; then
  bash "$root/tools/deps.sh" --package
else
  bash "$root/tools/deps.sh" --package --test
fi

# The copy stays under OUTDIR, at the same place each time, so that a compiler
# cache finds its objects again; nothing of earlier builds comes along.
src=$out/src/lumivar
rm -rf "$out/src" && mkdir -p "$src"
tar -C "$root" --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./debian/lumivar \
  --exclude=./debian/.debhelper --exclude=./debian/tmp -cf - . | tar -C "$src" -xf -

(cd "$src" && dpkg-buildpackage -b -us -uc)
# The package, its debugging symbols' package (lumivar-dbgsym), and the
# .changes and .buildinfo that name them.
rm -f "$out"/lumivar*_*.deb "$out"/lumivar_*.changes "$out"/lumivar_*.buildinfo
mv "$out"/src/lumivar*_*.deb "$out"/src/lumivar_*.changes "$out"/src/lumivar_*.buildinfo "$out"/
changes=$(ls "$out"/lumivar_*.changes)
deb=$(ls "$out"/lumivar_*.deb)

echo "== lintian"
lintian --display-info --fail-on error "$changes"
echo "lintian: no error"

echo "== $(basename "$deb")"
dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
dpkg-deb --contents "$deb"
