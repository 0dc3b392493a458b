#!/usr/bin/env bash
# The saver on Wayland, under a headless sway (wlroots, software rendering), each
# case against a compositor of its own:
#   - run mode fills the output (the compositor's grey shows nowhere) and draws;
#   - a keyboard that appears while the saver runs is heard: its key ends the run
#     with 0 (the keyboard stays, so no focus change can be what ended it);
#   - SIGTERM ends it with 0;
#   - the compositor ending ends it with one line on stderr and exit code 4;
#   - SIGTERM and the compositor's end together, LUMIVAR_WAYLAND_RACE_RUNS times
#     (default 5), the saver or the compositor signalled first in turn: it ends
#     with 0 or 4, never by a signal, and says nothing else;
#   - through SDL's window surface, LUMIVAR_SCALE=2 draws each screen pixel as
#     2x2 output pixels, and -fps draws its figures in the bottom-left corner
#     of the output and nowhere else.
#
# sway refuses to run as root: run as root, the test runs sway and the saver as
# the user nobody (LUMIVAR_E2E_USER names another), with a runtime folder of its
# own that is removed afterwards.
#
# Usage: tests/e2e/wayland_test.sh [path/to/lumivar]
# Exit 0 when it passed, 1 when it failed, 77 when it cannot run here (a tool is
# missing). KEEP=1 keeps the work folder (logs, the screenshot).
set -uo pipefail

binary=${1:-build/lumivar}
races=${LUMIVAR_WAYLAND_RACE_RUNS:-5}

skip() { echo "wayland_test: SKIP: $*"; exit 77; }
failed=0
passed=0
fail() { echo "wayland_test: FAIL: $*"; failed=$((failed + 1)); }
pass() { echo "wayland_test: ok: $*"; passed=$((passed + 1)); }

for tool in sway swaymsg grim wtype jq convert setpriv; do
  command -v "$tool" >/dev/null || skip "$tool is missing (tools/deps.sh --test installs it)"
done
[ -x "$binary" ] || { echo "wayland_test: FAIL: no binary at $binary"; exit 1; }

as_user=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=${LUMIVAR_E2E_USER:-nobody}
  id "$user" >/dev/null 2>&1 || skip "there is no user $user to run sway as"
  as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --clear-groups)
fi

work=$(mktemp -d /tmp/lumivar-wl.XXXXXX)
chmod 755 "$work"
install -m 755 "$binary" "$work/lumivar"
mkdir -p "$work/windows" "$work/shots" && chown "$user" "$work/windows" "$work/shots"
cat >"$work/sway.conf" <<'CONF'
output HEADLESS-1 mode 1280x720
xwayland disable
CONF

sway_pid=
saver_pid=
kbd_pid=
run=
stop_all() {
  local p
  for p in $kbd_pid $saver_pid $sway_pid; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null; done
  kbd_pid= saver_pid= sway_pid=
  exec 7>&-
  [ -n "$run" ] && rm -rf "$run"
  run=
}
cleanup() {
  stop_all
  [ -n "${KEEP:-}" ] && echo "wayland_test: kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# The test's user in the compositor's session: a command prefix, so that a
# command started in the background has the pid that is waited for.
session() {
  as_cmd=("${as_user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work" XDG_RUNTIME_DIR="$run"
    WAYLAND_DISPLAY="$wl" SWAYSOCK="$sock" LUMIVAR_WINDIR="$work/windows" LUMIVAR_TIME=42)
  # Under AddressSanitizer the saver is checked for memory errors but not for
  # leaks: on Wayland, SDL draws through the EGL driver it loads, which keeps
  # allocations until exit and is unloaded before the leak check runs, so that
  # they cannot even be named. The X11 and off-screen tests check for leaks.
  [ -n "${ASAN_OPTIONS:-}" ] && as_cmd+=("ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0")
  [ -n "${UBSAN_OPTIONS:-}" ] && as_cmd+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
  return 0
}
as() { "${as_cmd[@]}" "$@"; }

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Starts a compositor: sets run, wl, sock and sway_pid.
start_sway() {
  run=$(mktemp -d "$work/run.XXXXXX")
  chmod 700 "$run" && chown "$user" "$run"
  wl= sock=
  "${as_user[@]}" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work" XDG_RUNTIME_DIR="$run" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$work/sway.conf" >>"$work/sway.log" 2>&1 &
  sway_pid=$!
  found_sockets() {
    wl=$(cd "$run" && ls wayland-? 2>/dev/null | head -1)
    sock=$(ls "$run"/sway-ipc.*.sock 2>/dev/null | head -1)
    [ -n "$wl" ] && [ -n "$sock" ] || return 1
    session
    as swaymsg -t get_version >/dev/null 2>&1
  }
  wait_for 100 found_sockets || { tail -5 "$work/sway.log"; return 1; }
}

# Starts the saver in run mode, with the words in saver_args; its stderr goes to $work/saver.err.
saver_args=()
start_saver() {
  : >"$work/saver.err"
  "${as_cmd[@]}" "$@" "$work/lumivar" "${saver_args[@]}" 2>"$work/saver.err" &
  saver_pid=$!
}

# True when the saver's window is full-screen, visible and the output's size.
saver_fullscreen() {
  as swaymsg -t get_tree 2>/dev/null | jq -e '[.. | objects | select(.app_id? == "lumivar" and .fullscreen_mode == 1
    and .visible and .rect.x == 0 and .rect.y == 0 and .rect.width == 1280 and .rect.height == 720)] | length == 1' >/dev/null
}

# Waits up to 10 s for the saver to end; sets status.
wait_saver() {
  local i
  status=
  for ((i = 0; i < 100; i++)); do
    if ! kill -0 "$saver_pid" 2>/dev/null; then
      wait "$saver_pid"
      status=$?
      saver_pid=
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# The corners of a screenshot, and how many colours it has.
shot_drawn() {
  as grim "$work/shots/screen.png" 2>/dev/null || return 1
  local corners colours
  read -r corners colours < <(convert "$work/shots/screen.png" \
    -format '%[hex:p{0,0}],%[hex:p{1279,0}],%[hex:p{0,719}],%[hex:p{1279,719}] %k' info:)
  [[ ",$corners," != *",3F3F3F,"* ]] && [ "${colours:-0}" -gt 1 ]
}

# True when the seat has a keyboard (capability bit 2).
keyboards() { as swaymsg -t get_seats 2>/dev/null | jq -e '.[0].capabilities / 2 | floor % 2 == 1' >/dev/null; }

echo "wayland_test: sway $(sway --version | awk '{print $3}'), running as $user"

# 1. Fills the screen and draws; a keyboard that appears during the run is heard.
if start_sway; then
  start_saver env WAYLAND_DEBUG=client
  if ! wait_for 100 saver_fullscreen; then
    fail "run mode: the saver's window did not become full-screen ($(tail -2 "$work/saver.err"))"
  elif ! wait_for 30 shot_drawn; then
    fail "run mode: the screenshot shows the compositor's background or nothing drawn"
  else
    pass "run mode fills the 1280x720 output and draws ($(convert "$work/shots/screen.png" -format %k info:) colours)"
    # One keyboard for the rest of the run: wtype holds it while it waits for its
    # standard input, types what it reads at the end, then holds it 10 minutes more.
    rm -f "$work/keys" && mkfifo -m 666 "$work/keys"
    "${as_cmd[@]}" wtype - -s 600000 <"$work/keys" &
    kbd_pid=$!
    exec 7>"$work/keys"
    if ! wait_for 100 keyboards; then
      fail "input: the virtual keyboard did not join the seat"
    elif ! wait_for 100 grep -q 'wl_keyboard@[0-9]*\.enter' "$work/saver.err"; then
      fail "input: the saver's window never got the new keyboard's focus"
    elif ! kill -0 "$saver_pid" 2>/dev/null; then
      fail "input: the saver ended when a keyboard appeared, before any key"
    else
      printf q >&7
      exec 7>&-
      if ! wait_saver; then
        fail "input: the saver still runs 10 s after a key"
      elif [ "$status" -ne 0 ]; then
        fail "input: a key ended the saver with $status"
      elif ! kill -0 "$kbd_pid" 2>/dev/null; then
        fail "input: the keyboard left before the saver ended; the key is not what ended it"
      else
        pass "a key from a keyboard that appeared during the run ends it with 0"
      fi
    fi
  fi
  stop_all
else
  fail "sway did not start"
fi

# 2. SIGTERM.
if start_sway; then
  start_saver
  if ! wait_for 100 saver_fullscreen; then
    fail "SIGTERM: the saver's window did not become full-screen"
  else
    kill -TERM "$saver_pid"
    if ! wait_saver; then fail "SIGTERM: the saver still runs 10 s later"
    elif [ "$status" -ne 0 ] || [ -s "$work/saver.err" ]; then fail "SIGTERM: exit $status, stderr: $(head -3 "$work/saver.err")"
    else pass "SIGTERM ends it with 0 and says nothing"
    fi
  fi
  stop_all
fi

# 3. The compositor ends.
lost_line="lumivar: the connection to the Wayland compositor was lost; ending"
if start_sway; then
  start_saver
  if ! wait_for 100 saver_fullscreen; then
    fail "compositor's end: the saver's window did not become full-screen"
  else
    kill -TERM "$sway_pid"
    wait "$sway_pid" 2>/dev/null
    sway_pid=
    if ! wait_saver; then fail "compositor's end: the saver still runs 10 s later"
    elif [ "$status" -ne 4 ] || [ "$(cat "$work/saver.err")" != "$lost_line" ]; then
      fail "compositor's end: exit $status, stderr: $(head -3 "$work/saver.err")"
    else pass "the compositor's end ends it with exit 4 and one line"
    fi
  fi
  stop_all
fi

# 4. Both at once.
bad=0
counts=""
for ((r = 1; r <= races; r++)); do
  start_sway || { fail "race run $r: sway did not start"; bad=1; break; }
  start_saver
  if ! wait_for 100 saver_fullscreen; then
    fail "race run $r: the saver's window did not become full-screen"; bad=1; stop_all; break
  fi
  # Both signals at once, the order turned about on every other run.
  if ((r % 2)); then kill -TERM "$saver_pid" "$sway_pid"; else kill -TERM "$sway_pid" "$saver_pid"; fi
  wait "$sway_pid" 2>/dev/null
  sway_pid=
  if ! wait_saver; then
    fail "race run $r: the saver still runs 10 s later"; bad=1; stop_all; break
  fi
  err=$(cat "$work/saver.err")
  if { [ "$status" -eq 0 ] && [ -z "$err" ]; } || { [ "$status" -eq 4 ] && [ "$err" = "$lost_line" ]; }; then
    counts+=" $status"
  else
    fail "race run $r: exit $status, stderr: $(head -20 "$work/saver.err")"; bad=1; stop_all; break
  fi
  stop_all
done
if [ $bad -eq 0 ]; then
  pass "SIGTERM and the compositor's end together, $races runs: exit codes$(printf '%s\n' $counts | sort | uniq -c | awk '{printf " %s (%s times)", $2, $1}')"
fi

# 5. LUMIVAR_SCALE and -fps through the window surface: a 64x48 red still is
# 128x96 on the output; white shows in the bottom-left corner only.
white_in() { convert "$work/shots/screen.png" "$@" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:; }
scaled_with_figures() {
  as grim "$work/shots/screen.png" 2>/dev/null || return 1
  local px
  px=$(convert "$work/shots/screen.png" -format '%[hex:p{127,95}],%[hex:p{128,0}],%[hex:p{0,96}]' info:)
  [ "$px" = "C00000,000000,000000" ] || return 1
  corner=$(white_in -crop 300x120+0+600 +repage) all=$(white_in)
  [ "${corner:-0}" -gt 100 ]
}
if start_sway; then
  convert -size 64x48 xc:'#C00000' -type palette BMP3:"$work/windows/still.bmp"
  saver_args=(-fps --image "$work/windows/still.bmp")
  start_saver env LUMIVAR_SCALE=2
  saver_args=()
  if ! wait_for 100 saver_fullscreen; then
    fail "scale and -fps: the saver's window did not become full-screen"
  elif ! wait_for 100 scaled_with_figures; then
    fail "scale and -fps: no 128x96 red still with figures in the corner (corner ${corner:-?} white pixels; $(head -2 "$work/saver.err"))"
  elif [ "$all" != "$corner" ]; then
    fail "scale and -fps: white outside the bottom-left corner ($all in all, $corner in the corner)"
  else
    pass "LUMIVAR_SCALE=2 draws whole 2x2 pixels and -fps its figures in the corner ($corner white pixels)"
  fi
  kill -TERM "$saver_pid" 2>/dev/null
  wait_saver
  stop_all
fi

echo "wayland_test: $passed passed, $failed failed"
[ $failed -eq 0 ]
