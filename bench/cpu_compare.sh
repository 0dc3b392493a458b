#!/usr/bin/env bash
# CPU and memory of the saver next to its peer, xscreensaver's swirl, on Xvfb
# screens of 1920x1080 and 3840x2160, in the same run. Each case draws for the
# same time; for each it takes the CPU seconds of the program and of the X
# server over that time (user + system, from /proc) and the program's peak
# resident memory, repeats RUNS times (the cases in turn, so that a change in
# the machine's load touches them all), and prints the minimum and median of
# each figure and its ratio to swirl's and to the random scene's medians.
#
# Cases: lumivar -root (random scene), lumivar in run mode (its own
# full-screen window), lumivar -root showing a 320x240 still image whose 16
# colours cycle every 50 ms, and swirl -root.
#
# Usage: bench/cpu_compare.sh [path/to/lumivar] [seconds] [runs]
#   LUMIVAR_BENCH_SIZES="1920x1080 3840x2160"  the screens (default both)
#   LUMIVAR_BENCH_DISPLAY=74                    the first X display number used
#                                               (default: free ones)
set -euo pipefail

lumivar=${1:-build/lumivar}
seconds=${2:-8}
runs=${3:-3}
sizes=${LUMIVAR_BENCH_SIZES:-"1920x1080 3840x2160"}
display_base=${LUMIVAR_BENCH_DISPLAY:-}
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
command -v Xvfb >/dev/null || { echo "Xvfb is missing: install the xvfb package" >&2; exit 77; }

source "$(dirname "$0")/../tools/xvfb-lib.sh"

work=$(mktemp -d /tmp/lumivar-cpu.XXXXXX)
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# A 320x240 8-bit BMP of 16 colours in vertical bands, its palette rotating
# every 50 ms (the file header's reserved words).
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
make_cycle_bmp() {
  local w=320 h=240 colours=16 header table bits row="" x i y
  table=$((colours * 4))
  bits=$((w * h))
  header="BM$(le32 $((14 + 40 + table + bits)))$(le16 50)$(le16 0)$(le32 $((14 + 40 + table)))"
  header+="$(le32 40)$(le32 $w)$(le32 $h)$(le16 1)$(le16 8)$(le32 0)$(le32 $bits)$(le32 2835)$(le32 2835)"
  header+="$(le32 $colours)$(le32 0)"
  for ((i = 0; i < colours; i++)); do header+="$(le32 $(((i * 16) << 16 | (255 - i * 16) << 8 | (i * 9))))"; done
  for ((x = 0; x < w; x++)); do row+=$(printf '\\x%02x' $(((x / 20) % colours))); done
  {
    printf "$header"
    for ((y = 0; y < h; y++)); do printf "$row"; done
  } >"$1"
}
make_cycle_bmp "$work/cycle.bmp"
mkdir -p "$work/random" "$work/cycle"
dospath="z:$(printf '%s' "$work/cycle.bmp" | tr '/' '\\')"
printf '[ScreenSaver.Lumivar]\r\nImageFile=%s\r\n' "$dospath" >"$work/cycle/control.ini"

hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
peak_kib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }

# measure NAME WINDIR COMMAND...: one run; appends "NAME cpu memory" to the results.
measure() {
  local name=$1 windir=$2
  shift 2
  DISPLAY=$xvfb_display LUMIVAR_WINDIR="$windir" "$@" >/dev/null 2>&1 &
  local pid=$! p0 x0 p1 x1 hwm
  sleep 1  # past start-up: the figures are of the steady drawing
  p0=$(ticks $pid)
  x0=$(ticks $xvfb_pid)
  sleep "$seconds"
  p1=$(ticks $pid)
  x1=$(ticks $xvfb_pid)
  hwm=$(peak_kib $pid)
  kill -TERM $pid
  wait $pid 2>/dev/null || true
  echo "$name $(((p1 - p0) + (x1 - x0))) $((p1 - p0)) $hwm" >>"$work/results"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs of $seconds s each, cases in turn"
for size in $sizes; do
  # A free display number unless one is named: a fixed one collides with any
  # other X server on the machine.
  display=
  if [ -n "$display_base" ]; then
    display=:$display_base
    display_base=$((display_base + 1))
  fi
  start_xvfb "${size}x24" "$display" || exit 1
  : >"$work/results"
  for ((r = 0; r < runs; r++)); do
    measure random "$work/random" "$lumivar" -root
    measure run-mode "$work/random" "$lumivar"
    measure cycle-320x240 "$work/cycle" "$lumivar" -root
    measure swirl "$work/random" "$swirl" -root
  done
  stop_xvfb
  echo "$size Xvfb (CPU: the program and the X server together, over $seconds s)"
  awk -v hz="$hz" -v s="$seconds" '
    function sort(a, n,   i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t } }
    function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
    { n[$1]++; cpu[$1, n[$1]] = $2 / hz; mem[$1, n[$1]] = $4 / 1024; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
    END {
      for (i = 1; i <= k; i++) {
        c = order[i]; m = n[c]
        for (j = 1; j <= m; j++) { a[j] = cpu[c, j]; b[j] = mem[c, j] }
        sort(a, m); sort(b, m)
        cmin[c] = a[1]; cmed[c] = median(a, m); mmin[c] = b[1]; mmed[c] = median(b, m)
      }
      for (i = 1; i <= k; i++) {
        c = order[i]
        printf "  %-14s CPU min %6.3f s median %6.3f s (%5.2f%% of a core)   peak memory min %6.1f median %6.1f MiB", c, cmin[c], cmed[c], 100 * cmed[c] / s, mmin[c], mmed[c]
        if (c != "swirl" && cmed["swirl"] > 0) printf "   CPU/swirl %.2f  memory/swirl %.2f", cmed[c] / cmed["swirl"], mmed[c] / mmed["swirl"]
        if (c != "random" && c != "swirl" && cmed["random"] > 0) printf "  CPU/random %.2f", cmed[c] / cmed["random"]
        printf "\n"
      }
    }' "$work/results"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
