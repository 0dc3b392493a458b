#!/usr/bin/env bash
# The saver under the real xscreensaver daemon: configured as its only program with
# --root, it is started on -activate, draws into the daemon's window, and is ended
# on -deactivate. Everything runs on an X server of its own, on a free display.
#
# The daemon runs no program as root: run as root, the test runs the daemon as the
# unprivileged user that every Debian system has, nobody (LUMIVAR_E2E_USER names
# another), with a home folder of its own that is removed afterwards; run as
# anyone else, as that user. It makes no user and leaves no file behind.
#
# Usage: tests/e2e/xscreensaver_test.sh [path/to/lumivar]
# Exit 0 when it passed, 1 when it failed, 77 when it cannot run here (a tool is
# missing). KEEP=1 keeps the work folder (logs, screen.png).
set -uo pipefail

binary=${1:-build/lumivar}
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "xscreensaver_test: SKIP: $*"; exit 77; }
fail() { echo "xscreensaver_test: FAIL: $*"; [ -f "${work:-}/daemon.log" ] && tail -n 30 "$work/daemon.log"; exit 1; }

for tool in Xvfb xscreensaver xscreensaver-command xwd convert xdpyinfo setpriv; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -x "$binary" ] || fail "no binary at $binary"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=${LUMIVAR_E2E_USER:-nobody}
  id "$user" >/dev/null 2>&1 || skip "there is no user $user to run the daemon as"
  as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups)
else
  user=$(id -un)
fi

work=$(mktemp -d /tmp/lumivar-xss.XXXXXX)
chmod 755 "$work"
home=$work/home
. "$here/../../tools/xvfb-lib.sh"
cleanup() {
  [ -n "$xvfb_display" ] && as xscreensaver-command -exit >/dev/null 2>&1
  [ -n "${daemon:-}" ] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  stop_xvfb
  [ -n "${KEEP:-}" ] && echo "xscreensaver_test: kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# The user's own copy of the program, wherever the build tree lies.
install -m 755 "$binary" "$work/lumivar"
mkdir -p "$home" "$work/windows"
chown "$user" "$home" "$work/windows"

start_xvfb 1280x720x24 || fail "Xvfb did not start"
display=$xvfb_display

cat >"$home/.xscreensaver" <<CONF
timeout:	1:00:00
cycle:		0
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		one
selected:	0
programs:	"Lumivar" $work/lumivar --root \n
CONF
chown "$user" "$home/.xscreensaver"

as() { "${as_user[@]}" env HOME="$home" DISPLAY="$display" LUMIVAR_WINDIR="$work/windows" "$@"; }

as xscreensaver --no-splash --verbose >"$work/daemon.log" 2>&1 &
daemon=$!
for _ in $(seq 100); do as xscreensaver-command -time >/dev/null 2>&1 && break; sleep 0.1; done
as xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon did not come up"

as xscreensaver-command -activate >/dev/null || fail "-activate was refused"

# The daemon starts the saver ...
pid=
for _ in $(seq 100); do
  pid=$(pgrep -u "$user" -f "^$work/lumivar" | head -1)
  [ -n "$pid" ] && break
  sleep 0.1
done
[ -n "$pid" ] || fail "the daemon did not start lumivar"
echo "xscreensaver_test: lumivar runs as pid $pid on $display: $(tr '\0' ' ' </proc/$pid/cmdline)"

# ... which draws something other than black on the screen.
drawn=0
for _ in $(seq 40); do
  colours=$(DISPLAY=$display xwd -root -silent | convert xwd:- -format '%k' info: 2>/dev/null || echo 0)
  if [ "${colours:-0}" -gt 1 ]; then drawn=1; break; fi
  sleep 0.25
done
[ "$drawn" -eq 1 ] || fail "nothing drawn on the screen while the saver ran"
DISPLAY=$display xwd -root -silent | convert xwd:- "$work/screen.png"
echo "xscreensaver_test: the screen shows $colours colours"

# -deactivate ends it.
as xscreensaver-command -deactivate >/dev/null || fail "-deactivate was refused"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "lumivar still runs after -deactivate"
if grep -q "lumivar.*\(crashed\|exited with status [1-9]\|dumped\)" "$work/daemon.log"; then
  fail "lumivar did not end cleanly: $(grep lumivar "$work/daemon.log" | tail -3)"
fi
pid=
echo "xscreensaver_test: 1 passed, 0 failed"
exit 0
