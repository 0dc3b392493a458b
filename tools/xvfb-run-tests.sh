#!/usr/bin/env bash
# Runs a command with an X display: the one in DISPLAY when it is set, else an
# Xvfb of its own (1920x1080, 24 bits, open to every client) on a free display
# number, or on LUMIVAR_XVFB_DISPLAY when that names one, stopped again when the
# command ends. The command's exit code is the script's.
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

wanted=${LUMIVAR_XVFB_DISPLAY:-}
if [ -n "$wanted" ]; then
  lock=/tmp/.X${wanted#:}-lock
  if [ -e "$lock" ] && kill -0 "$(tr -d ' ' <"$lock" 2>/dev/null)" 2>/dev/null; then
    echo "$0: an X server already runs on $wanted: set DISPLAY=$wanted to use it, or LUMIVAR_XVFB_DISPLAY to pick another" >&2
    exit 1
  fi
fi

. "$(dirname "$0")/xvfb-lib.sh"
trap stop_xvfb EXIT
start_xvfb 1920x1080x24 "$wanted" || { echo "$0: no X server to run the tests on" >&2; exit 1; }

DISPLAY=$xvfb_display "$@"
