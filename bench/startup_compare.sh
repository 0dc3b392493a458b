#!/usr/bin/env bash
# Time from exec to the first frame on the screen, for the saver and its peer
# (xscreensaver's swirl), told by the X server's Damage extension
# (bench/first_frame.cpp), on a 1920x1080 Xvfb with no window manager:
#   run mode      lumivar (its own full-screen window)  vs  swirl (its own window)
#   -root         lumivar -root                         vs  swirl -root
#   configure     lumivar -c: the Setup dialog fully drawn (the last change
#                 before the screen stands still for 300 ms)
# The cases run in turn RUNS times; min and median of each, and the ratios of
# the medians to swirl's, are printed: of the wall time, and of the CPU time
# the program had used by its first frame (on a busy machine the wall time
# counts the waits for a core too).
#
# Usage: bench/startup_compare.sh [build dir] [runs]
#   LUMIVAR_BENCH_DISPLAY=76   the X display number used (default: a free one)
set -euo pipefail

build=${1:-build}
runs=${2:-7}
display=${LUMIVAR_BENCH_DISPLAY:-}
lumivar=$build/lumivar
probe=$build/first_frame
swirl=/usr/libexec/xscreensaver/swirl

[ -x "$lumivar" ] || { echo "no lumivar binary at $lumivar" >&2; exit 1; }
[ -x "$probe" ] || { echo "no first_frame at $probe (Debian: libxdamage-dev, then build it)" >&2; exit 77; }
[ -x "$swirl" ] || { echo "swirl is missing: install the xscreensaver-data package" >&2; exit 77; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing: install the xvfb package" >&2; exit 77; }

source "$(dirname "$0")/../tools/xvfb-lib.sh"
work=$(mktemp -d /tmp/lumivar-start.XXXXXX)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb 1920x1080x24 "${display:+:$display}" || exit 1
display=${xvfb_display#:}
mkdir -p "$work/windows"

# time NAME FIELD [--settle MS] -- COMMAND...: one run; appends "NAME ms".
time_it() {
  local name=$1 field=$2
  shift 2
  local ms
  local out
  out=$(DISPLAY=:$display LUMIVAR_WINDIR="$work/windows" "$probe" "$@" || true)
  ms=$(awk -v f="$field" '$1 == f { print $2 }' <<<"$out")
  [ -n "$ms" ] && echo "$name $ms" >>"$work/results"
  ms=$(awk '$1 == "cpu" { print $2 }' <<<"$out")
  [ -n "$ms" ] && echo "$name $ms" >>"$work/cpu"
  sleep 0.2  # the screen settles before the next program starts
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); $runs runs, cases in turn"
: >"$work/results"
: >"$work/cpu"
for ((r = 0; r < runs; r++)); do
  time_it lumivar first -- "$lumivar"
  time_it swirl first -- "$swirl"
  time_it lumivar-root first -- "$lumivar" -root
  time_it swirl-root first -- "$swirl" -root
  time_it lumivar-setup settled --settle 300 -- "$lumivar" -c
done
# Prints min and median of each case in a results file, with the ratio of
# each lumivar case to its swirl peer.
summarise() {
  awk '
  function sort(a, n,   i, j, t) { for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t } }
  function median(a, n) { return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  { n[$1]++; v[$1, n[$1]] = $2; if (!($1 in seen)) { seen[$1] = 1; order[++k] = $1 } }
  END {
    for (i = 1; i <= k; i++) {
      c = order[i]; m = n[c]
      for (j = 1; j <= m; j++) a[j] = v[c, j]
      sort(a, m); lo[c] = a[1]; med[c] = median(a, m)
    }
    printf "%s\n", title
    for (i = 1; i <= k; i++) {
      c = order[i]
      printf "  %-14s min %7.1f  median %7.1f", c, lo[c], med[c]
      if (c == "lumivar" && med["swirl"] > 0) printf "   / swirl %.2f", med[c] / med["swirl"]
      if (c == "lumivar-root" && med["swirl-root"] > 0) printf "   / swirl -root %.2f", med[c] / med["swirl-root"]
      if (c == "lumivar-setup") printf "   (Setup on screen)"
      printf "\n"
    }
  }' title="$1" "$2"
}
summarise "exec to first frame, wall ms (1920x1080 Xvfb, no window manager):" "$work/results"
summarise "CPU time used by the first frame, ms (all threads):" "$work/cpu"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
