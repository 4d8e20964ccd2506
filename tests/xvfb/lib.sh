# Shared by the real-window checks: starts a private Xvfb and stops it on exit.
# Exits with 77 (skipped) when Xvfb or xdotool is missing.

# The desktop's own libraries leak and are unloaded before a leak check could name them;
# leaks are checked on the headless host instead.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Every temporary file of a check (captured frames, recorded sound, screenshots) goes into one
# folder of its own, removed when the check ends, so repeated runs leave nothing behind.
CHECK_TMP=$(mktemp -d "${TEST_TMPDIR:-${TMPDIR:-/tmp}}/xvfb-check-XXXXXX") ||
  { echo "cannot make a scratch folder"; exit 1; }
export TMPDIR=$CHECK_TMP
trap 'stop_xvfb; rm -rf "$CHECK_TMP"' EXIT

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

start_xvfb() {  # start_xvfb WIDTHxHEIGHTxDEPTH
  need Xvfb xdotool
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number
  read -r -t 20 number <"$fifo" || { echo "Xvfb did not start"; rm -f "$fifo"; exit 1; }
  rm -f "$fifo"
  export DISPLAY=":$number"
}

stop_xvfb() {
  [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null
  [ -n "${OTHER_PID:-}" ] && kill "$OTHER_PID" 2>/dev/null
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  PROGRAM_PID= OTHER_PID= WM_PID= XVFB_PID=
}

# start_wm: a window manager (openbox) on the private display, for checks of how the program's
# window meets other windows and frames; its files stay in the check's scratch folder. Sets
# WM_PID.
start_wm() {
  need openbox xprop
  XDG_CONFIG_HOME=$CHECK_TMP/config XDG_CACHE_HOME=$CHECK_TMP/cache \
    openbox --sm-disable >"$CHECK_TMP/wm.txt" 2>&1 &
  WM_PID=$!
  local i
  for ((i = 0; i < 200; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  fail "the window manager did not start" "$CHECK_TMP/wm.txt"
}

# start_other_window TITLE: another program's window (xmessage), placed at 100,100; sets
# OTHER_PID and OTHER (its window).
start_other_window() {
  need xmessage
  xmessage -geometry 400x200+100+100 -name "$1" -title "$1" "$1" >/dev/null 2>&1 &
  OTHER_PID=$!
  OTHER=$(wait_for_window "$1" 30) || fail "the other window did not open"
}

# window_state ID: Normal or Iconic, as the window manager keeps it.
window_state() {
  xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: *//p'
}

# wait_for_line FILE TEXT SECONDS
wait_for_line() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for '$2' in $1:"; cat "$1"
  return 1
}

# wait_for_window NAME SECONDS: prints the window id
wait_for_window() {
  local i id
  for ((i = 0; i < $2 * 10; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# wait_for_exit PID SECONDS: sets EXIT_STATUS
wait_for_exit() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      EXIT_STATUS=$?
      PROGRAM_PID=
      return 0
    fi
    sleep 0.1
  done
  echo "the program did not end"
  return 1
}

# fail MESSAGE [FILE]: ends the check, showing FILE (the program's output) after the reason.
fail() {
  echo "$1"
  [ -n "${2:-}" ] && cat "$2"
  exit 1
}

# start_probe PROBE: runs a probe on the SDL host, its output in OUT; sets PROGRAM_PID.
start_probe() {
  OUT=$(mktemp)
  ZARN_HOST=sdl "$1" >"$OUT" 2>&1 &
  PROGRAM_PID=$!
}

# start_game EXE DATA [NAME=VALUE...]: runs a game in its data folder on the SDL host, every
# presented frame captured into WORK/capture and its output in OUT; sets PROGRAM_PID.
start_game() {
  local exe=$1 data=$2
  shift 2
  WORK=$(mktemp -d)
  OUT=$WORK/out.txt
  (cd "$data" && exec env ZARN_HOST=sdl ZARN_CAPTURE="$WORK/capture" "$@" "$exe") >"$OUT" 2>&1 &
  PROGRAM_PID=$!
}

# find_window NAME: waits for the program's window (a sanitizer build on a loaded machine may
# take a while to open it); sets WINDOW.
find_window() {
  WINDOW=$(wait_for_window "$1" 60) && return 0
  local how="is still running"
  kill -0 "$PROGRAM_PID" 2>/dev/null || { wait "$PROGRAM_PID"; how="has ended with status $?"; }
  fail "no window within a minute; the program $how" "$OUT"
}

focus_window() {
  xdotool windowfocus --sync "$WINDOW" 2>/dev/null || true
}

# captured_frame N: the path of the game's N-th captured frame.
captured_frame() {
  printf '%s/capture/frame-%06d.bmp' "$WORK" "$1"
}

# last_captured: the path of the latest captured frame.
last_captured() {
  echo "$WORK/capture/$(ls "$WORK/capture" | tail -n 1)"
}

# wait_for_file PATH SECONDS
wait_for_file() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ -f "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# differing_pixels A B [FUZZ]: how many pixels of two pictures differ (by more than FUZZ).
differing_pixels() {
  local count
  count=$(compare -metric AE ${3:+-fuzz "$3"} "$1" "$2" null: 2>&1)
  echo "${count%%.*}"
}

# close_with_escape [XDOTOOL OPTIONS...]: Escape ends the program with status 0.
close_with_escape() {
  xdotool key "$@" Escape
  wait_for_exit "$PROGRAM_PID" 20 || exit 1
  [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS" "$OUT"
}

# close_window_with_escape: as close_with_escape, by Escape to the program's window as it is
# at each try. The toolkit may replace the window it first made (to give its renderer another
# visual), and on a loaded machine a check can find the first one before that: a key sent to
# it is lost, so the window is looked up again and the key sent again.
close_window_with_escape() {
  local try w
  for ((try = 0; try < 4; try++)); do
    w=$(xdotool search --pid "$PROGRAM_PID" 2>/dev/null | tail -n 1)
    [ -n "$w" ] && WINDOW=$w
    focus_window
    xdotool key --window "$WINDOW" Escape 2>/dev/null
    wait_for_exit "$PROGRAM_PID" 5 >/dev/null && break
  done
  [ -z "$PROGRAM_PID" ] || fail "the program did not end" "$OUT"
  [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS" "$OUT"
}

# expect_one_shutdown: the program's output says ShutdownGame ran exactly once.
expect_one_shutdown() {
  [ "$(grep -c '^shutdown$' "$OUT")" -eq 1 ] || fail "ShutdownGame did not run once" "$OUT"
}
