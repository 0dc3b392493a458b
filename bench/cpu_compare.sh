#!/usr/bin/env bash
# CPU and memory of the saver next to a peer of the same kind: lumivar (random
# scene, default pace) and xscreensaver's swirl, each drawing for the same time on
# the same 1920x1080 Xvfb screen. For each it prints its own CPU seconds, the X
# server's CPU seconds over the same interval, and its peak resident memory.
#
# Usage: bench/cpu_compare.sh [path/to/lumivar] [seconds]
set -euo pipefail

lumivar=${1:-build/lumivar}
seconds=${2:-20}
display=:74
swirl=/usr/libexec/xscreensaver/swirl

if [ ! -x "$swirl" ]; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq xscreensaver-data >/dev/null
  else
    echo "swirl is missing: install the xscreensaver-data package" >&2
    exit 1
  fi
fi
[ -x "$lumivar" ] || { echo "no lumivar binary at $lumivar" >&2; exit 1; }

work=$(mktemp -d /tmp/lumivar-cpu.XXXXXX)
Xvfb $display -ac -noreset -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

hz=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# measure NAME COMMAND...: runs the command for the set time and prints its figures.
measure() {
  local name=$1
  shift
  DISPLAY=$display LUMIVAR_WINDIR="$work/windows" "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 1  # past start-up: the figures are of the steady drawing
  local p0 x0 p1 x1 hwm
  p0=$(ticks $pid)
  x0=$(ticks $xvfb)
  sleep "$seconds"
  p1=$(ticks $pid)
  x1=$(ticks $xvfb)
  hwm=$(peak_kib $pid)
  kill -TERM $pid
  wait $pid 2>/dev/null || true
  awk -v n="$name" -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$hz" -v s="$seconds" -v m="$hwm" 'BEGIN {
    printf "%-22s own CPU %6.2f s   X server CPU %6.2f s   (over %d s)   peak memory %7.1f MiB\n",
      n, p / hz, x / hz, s, m / 1024 }'
}

mkdir -p "$work/windows"
echo "1920x1080 Xvfb, $seconds s each"
measure "lumivar -root" "$lumivar" -root
measure "lumivar (run mode)" "$lumivar"
measure "swirl -root (peer)" "$swirl" -root
