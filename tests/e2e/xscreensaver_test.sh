#!/usr/bin/env bash
# The saver under the real xscreensaver daemon: configured as its only program with
# --root, it is started on -activate, draws into the daemon's window, and is ended
# on -deactivate. The daemon runs no program as root, so the test runs it as an
# unprivileged user of its own, on an X server of its own.
#
# Usage: tests/e2e/xscreensaver_test.sh [path/to/lumivar]
# Exit 0 when it passed, 1 when it failed, 77 when it cannot run here (not root,
# or a tool is missing).
set -uo pipefail

binary=${1:-build/lumivar}
user=lumivar-e2e
display=:73

skip() { echo "xscreensaver_test: SKIP: $*"; exit 77; }
fail() { echo "xscreensaver_test: FAIL: $*"; [ -f "${work:-}/daemon.log" ] && tail -n 30 "$work/daemon.log"; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "needs root to make and use a test user"
for tool in Xvfb xscreensaver xscreensaver-command xwd convert xdpyinfo runuser; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -x "$binary" ] || fail "no binary at $binary"

id "$user" >/dev/null 2>&1 || useradd --create-home --shell /bin/bash "$user" || fail "cannot make user $user"
home=$(getent passwd "$user" | cut -d: -f6)

work=$(mktemp -d /tmp/lumivar-xss.XXXXXX)
chmod 755 "$work"
xvfb_pid=
pid=
cleanup() {
  runuser -u "$user" -- env DISPLAY=$display xscreensaver-command -exit >/dev/null 2>&1 || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# The user's own copy of the program, wherever the build tree lies.
install -m 755 "$binary" "$work/lumivar"
mkdir -p "$work/windows" && chown "$user" "$work/windows"

Xvfb $display -ac -noreset -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"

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

as_user() { runuser -u "$user" -- env HOME="$home" DISPLAY=$display LUMIVAR_WINDIR="$work/windows" "$@"; }

as_user xscreensaver --no-splash --verbose >"$work/daemon.log" 2>&1 &
for _ in $(seq 100); do as_user xscreensaver-command -time >/dev/null 2>&1 && break; sleep 0.1; done
as_user xscreensaver-command -time >/dev/null 2>&1 || fail "the daemon did not come up"

as_user xscreensaver-command -activate >/dev/null || fail "-activate was refused"

# The daemon starts the saver ...
for _ in $(seq 100); do pid=$(pgrep -u "$user" -x lumivar | head -1); [ -n "$pid" ] && break; sleep 0.1; done
[ -n "$pid" ] || fail "the daemon did not start lumivar"
echo "xscreensaver_test: lumivar runs as pid $pid: $(tr '\0' ' ' </proc/$pid/cmdline)"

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
as_user xscreensaver-command -deactivate >/dev/null || fail "-deactivate was refused"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "lumivar still runs after -deactivate"
if grep -q "lumivar.*\(crashed\|exited with status [1-9]\|dumped\)" "$work/daemon.log"; then
  fail "lumivar did not end cleanly: $(grep lumivar "$work/daemon.log" | tail -3)"
fi
echo "xscreensaver_test: 1 passed, 0 failed"
exit 0
