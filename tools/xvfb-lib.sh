# Starting an Xvfb for a script; sourced, not run.
#
#   start_xvfb SCREEN [DISPLAY]   e.g. start_xvfb 1280x720x24
#
# Starts Xvfb (open to every client, no TCP) on DISPLAY, or on a free display
# number that the server picks itself when DISPLAY is empty, and waits until a
# client can connect. Sets xvfb_display (":N") and xvfb_pid; returns non-zero
# with the server's log on stderr when it did not come up. stop_xvfb ends it.

xvfb_display=
xvfb_pid=

start_xvfb() {
  local screen=$1 wanted=${2:-} log fifo number=
  log=$(mktemp /tmp/lumivar-xvfb.XXXXXX)
  local args=(-ac -noreset -screen 0 "$screen" -nolisten tcp)
  if [ -n "$wanted" ]; then
    Xvfb "$wanted" "${args[@]}" >"$log" 2>&1 &
    xvfb_pid=$!
    xvfb_display=$wanted
  else
    # -displayfd: the server writes the number it took once it accepts clients.
    fifo=$(mktemp -u /tmp/lumivar-xvfb-fd.XXXXXX)
    mkfifo -m 600 "$fifo"
    Xvfb -displayfd 3 "${args[@]}" 3>"$fifo" >"$log" 2>&1 &
    xvfb_pid=$!
    read -r -t 30 number <"$fifo" || true
    rm -f "$fifo"
    xvfb_display=:$number
  fi
  local i
  for i in $(seq 300); do
    if [ -n "${xvfb_display#:}" ] && DISPLAY=$xvfb_display xdpyinfo >/dev/null 2>&1; then
      rm -f "$log"
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb${wanted:+ on $wanted} did not start:" >&2
  cat "$log" >&2
  rm -f "$log"
  stop_xvfb
  return 1
}

stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  xvfb_pid=
}
