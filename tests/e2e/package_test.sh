#!/usr/bin/env bash
# The Debian package as a user meets it: installed with apt-get, its files where
# Debian keeps a screen saver's, and xscreensaver's settings program, on an X
# server of its own, reading Lumivar's description and knowing its options;
# then removed again, with whatever apt-get brought in for it.
#
# Usage (as root, or through sudo): tests/e2e/package_test.sh path/to/lumivar_VERSION_ARCH.deb
# Exit 0 when it passed, 1 when it failed, 77 when it cannot run here (a tool is
# missing, or a lumivar package is installed already: it is left alone).
# KEEP=1 keeps the work folder (the settings program's log and screenshot).
set -uo pipefail

deb=${1:-}
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$deb" ] || { echo "usage: $0 path/to/lumivar_VERSION_ARCH.deb" >&2; exit 2; }
deb=$(realpath "$deb")

skip() { echo "package_test: SKIP: $*"; exit 77; }
passed=0
failed=0
fail() { echo "package_test: FAIL: $*"; failed=$((failed + 1)); }
pass() { echo "package_test: ok: $*"; passed=$((passed + 1)); }

for tool in apt-get dpkg-query Xvfb xdpyinfo xscreensaver-settings xwd convert setpriv; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || skip "installing a package needs root or sudo"
  sudo=(sudo)
fi
if dpkg-query -W -f='${Status}' lumivar 2>/dev/null | grep -q "install ok installed"; then
  skip "a lumivar package is installed already; the test does not replace it"
fi

work=$(mktemp -d /tmp/lumivar-pkg.XXXXXX)
chmod 755 "$work"
. "$here/../../tools/xvfb-lib.sh"
settings_pid=
before=$work/before.txt
dpkg-query -W -f='${Package}\n' | sort >"$before"
cleanup() {
  [ -n "$settings_pid" ] && kill "$settings_pid" 2>/dev/null && wait "$settings_pid" 2>/dev/null
  stop_xvfb
  # Removes the package and what apt-get installed with it, nothing else.
  if dpkg-query -W -f='${Status}' lumivar 2>/dev/null | grep -q "install ok"; then
    local added
    added=$(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" - | tr '\n' ' ')
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $added >/dev/null ||
      echo "package_test: could not remove $added"
  fi
  [ -n "${KEEP:-}" ] && echo "package_test: kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# 1. Install.
if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log"
  echo "package_test: FAIL: apt-get install $deb"
  exit 1
fi
added=$(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" - | tr '\n' ' ')
pass "apt-get install $(basename "$deb") (installed: $added)"

# 2. The files where a user and xscreensaver look for them.
contents=$(dpkg-deb --contents "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')
missing=
for path in ./usr/libexec/xscreensaver/lumivar "./usr/bin/lumivar -> ../libexec/xscreensaver/lumivar" \
  ./usr/bin/lumivar-scene ./usr/share/xscreensaver/config/lumivar.xml \
  ./usr/share/man/man6/lumivar.6.gz ./usr/share/man/man1/lumivar-scene.1.gz \
  ./usr/share/applications/screensavers/lumivar.desktop ./usr/share/applications/lumivar-settings.desktop \
  ./usr/share/lumivar/gallery/orb.lmv; do
  grep -qxF -- "$path" <<<"$contents" || missing+=" $path"
done
if [ -n "$missing" ]; then fail "the package lacks$missing"; else pass "the package holds the hack, the link on the PATH, the description, the pages in sections 6 and 1, the entries and the gallery"; fi

if [ "$(command -v lumivar)" = /usr/bin/lumivar ] && [ "$(readlink -f /usr/bin/lumivar)" = /usr/libexec/xscreensaver/lumivar ] &&
  lumivar --version >/dev/null 2>&1; then
  pass "lumivar on the PATH runs the hack in /usr/libexec/xscreensaver"
else
  fail "lumivar on the PATH is $(command -v lumivar || echo missing), $(readlink -f /usr/bin/lumivar 2>/dev/null)"
fi

# 3. xscreensaver's settings program reads the description and matches the
# options of the command line it is given against it: a command line with an
# option the description does not have draws a warning ("no match for").
as_user=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=${LUMIVAR_E2E_USER:-nobody}
  as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups)
fi
mkdir -p "$work/home" && chown "$user" "$work/home"
start_xvfb 1280x800x24 || { fail "Xvfb did not start"; exit 1; }

# Runs the settings program on a ~/.xscreensaver whose one program is the
# command given, until it has started its preview of it; its log is in $work/settings.log.
settings() {
  printf 'mode:\t\tone\nselected:\t0\nprograms:\t"Lumivar" %s \\n\n' "$1" >"$work/home/.xscreensaver"
  chown "$user" "$work/home/.xscreensaver"
  : >"$work/settings.log"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" DISPLAY="$xvfb_display" \
    xscreensaver-settings --debug >"$work/settings.log" 2>&1 &
  settings_pid=$!
  local i
  for ((i = 0; i < 300; i++)); do
    grep -q 'forked [0-9]* (lumivar)' "$work/settings.log" && break
    kill -0 "$settings_pid" 2>/dev/null || break
    sleep 0.1
  done
}
stop_settings() { kill "$settings_pid" 2>/dev/null; wait "$settings_pid" 2>/dev/null; settings_pid=; }

xml=/usr/share/xscreensaver/config/lumivar.xml
for command in "lumivar --root" "lumivar --root --image .random." "lumivar --root --image /usr/share/lumivar/gallery/orb.lmv" \
  "lumivar --root --fps"; do
  settings "$command"
  if [ "$command" = "lumivar --root --image .random." ]; then
    # The picture, for looking at, once the preview is drawing: two shots differ.
    DISPLAY=$xvfb_display xwd -root -silent >"$work/before.xwd"
    for ((i = 0; i < 100; i++)); do
      DISPLAY=$xvfb_display xwd -root -silent >"$work/now.xwd"
      cmp -s "$work/before.xwd" "$work/now.xwd" || break
      sleep 0.1
    done
    convert "xwd:$work/now.xwd" "$work/settings.png"
  fi
  stop_settings
  if ! grep -qF "reading $xml" "$work/settings.log"; then
    fail "xscreensaver-settings did not read $xml for '$command': $(grep -i lumivar "$work/settings.log" | head -3)"
  elif grep -q "no match for" "$work/settings.log"; then
    fail "xscreensaver-settings does not know an option of '$command': $(grep "no match" "$work/settings.log" | head -1)"
  elif ! grep -q 'forked [0-9]* (lumivar)' "$work/settings.log"; then
    fail "xscreensaver-settings did not start its preview of '$command'"
  else
    pass "xscreensaver-settings reads $xml, knows every option of '$command' and previews it"
  fi
done
settings "lumivar --root --bogus 1"
stop_settings
if grep -q "no match for --bogus 1" "$work/settings.log"; then
  pass "an option the description lacks draws xscreensaver-settings' warning"
else
  fail "xscreensaver-settings said nothing of an unknown option; the check above proves nothing"
fi
stop_xvfb

# 4. Removal.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq $added >"$work/apt.log" 2>&1
if dpkg-query -W -f='${Status}' lumivar 2>/dev/null | grep -q "install ok" || [ -e /usr/libexec/xscreensaver/lumivar ] ||
  [ -e /usr/bin/lumivar ] || [ -e "$xml" ]; then
  fail "apt-get purge left lumivar behind"
else
  pass "apt-get purge removes it and what came with it ($added)"
fi

echo "package_test: $passed passed, $failed failed"
[ $failed -eq 0 ]
