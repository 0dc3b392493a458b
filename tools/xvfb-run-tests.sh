#!/usr/bin/env bash
# Runs a command with an X display: the one in DISPLAY when it is set, else an
# Xvfb of its own on :99 (1920x1080, 24 bits, open to every client), stopped
# again when the command ends. The command's exit code is the script's.
#
# Usage: tools/xvfb-run-tests.sh COMMAND [ARGS...]
#   e.g. tools/xvfb-run-tests.sh ctest --test-dir build --output-on-failure
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi

display=${LUMIVAR_XVFB_DISPLAY:-:99}
lock=/tmp/.X${display#:}-lock
if [ -e "$lock" ] && kill -0 "$(tr -d ' ' <"$lock" 2>/dev/null)" 2>/dev/null; then
  echo "$0: an X server already runs on $display: set DISPLAY=$display to use it, or LUMIVAR_XVFB_DISPLAY to pick another" >&2
  exit 1
fi
log=$(mktemp /tmp/lumivar-xvfb.XXXXXX.log)
Xvfb "$display" -ac -noreset -screen 0 1920x1080x24 -nolisten tcp >"$log" 2>&1 &
xvfb_pid=$!
stop() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$log"
}
trap stop EXIT

# Ready when a client can connect; give up if the server died (the display may be taken).
for _ in $(seq 100); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "$0: Xvfb on $display did not start:" >&2
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done

DISPLAY=$display "$@"
