#!/usr/bin/env bash
# A window closed early in start-up (Esc 0.3 s and 1.0 s after it shows, inside the reveal
# wait; Alt+F4 where a window manager closes windows) ends the program with exit code 0,
# and start-up goes no further: the pointer is not moved and nothing is clicked, so
# the window that lay under ours gets no click.
# Usage: startup_escape.sh VELMORA
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
make_work_folder
export SDL_AUDIODRIVER=dummy
pid=""
under_pid=""
trap 'kill $pid $under_pid 2>/dev/null; rm -rf "$out"' EXIT

# The window under ours: it prints every press it gets.
xev -geometry 1280x1024+0+0 -name velmora-under >"$out/under.log" 2>&1 &
under_pid=$!
under=$(find_window 10 --onlyvisible --name '^velmora-under$')
[ -n "$under" ] || fail "no window to lie under ours"

close_early() {  # seconds after the window shows, keys that close it
  local presses
  presses=$(grep -c '^ButtonPress' "$out/under.log")
  xdotool mousemove --sync 5 5
  "$exe" >"$out/stdout" 2>"$out/stderr" &
  pid=$!
  wait_velmora_window "$out/stderr"
  sleep "$1"
  activate "$WID"
  xdotool key --clearmodifiers "$2"
  wait_exit "$pid" 5
  [ "$RC" = 0 ] || fail "exit code after $2 at $1 s: $RC; standard error: $(tail -n 20 "$out/stderr")"
  pid=""
  sleep 0.5
  expect_eq "$(xdotool getmouselocation | sed 's/x:\([0-9-]*\) y:\([0-9-]*\).*/\1 \2/')" "5 5" \
    "the pointer after $2 at $1 s"
  expect_eq "$(grep -c '^ButtonPress' "$out/under.log")" "$presses" \
    "presses on the window under ours after $2 at $1 s"
}
close_early 0.3 Escape
close_early 1.0 Escape
# Closed by the window manager, as its close button or Alt+F4 does.
[ "$wm" = none ] || close_early 0.6 alt+F4

kill "$under_pid" 2>/dev/null
echo "start-up closed early: ok"
