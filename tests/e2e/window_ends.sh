#!/usr/bin/env bash
# Every way the main window ends ends the program with exit code 0, by the path of a close:
# Esc, the window manager's close (Alt+F4, as its close button does) and another program
# destroying the window (xdotool windowclose). Closing is a deactivation, so the Caps Lock
# the active window had turned on is off afterwards; and nothing complains of X errors.
# Usage: window_ends.sh VELMORA
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
make_work_folder
export SDL_AUDIODRIVER=dummy
pid=""
trap 'kill $pid 2>/dev/null; [ "$(caps_from_xset)" = off ] || xdotool key Caps_Lock; rm -rf "$out"' EXIT

caps_becomes() {
  local i
  for ((i = 0; i < 40; i++)); do [ "$(caps_from_xset)" = "$1" ] && return 0; sleep 0.05; done
  return 1
}

end_by() {  # what ends the window, then xdotool's arguments for it (%w: the window)
  local how=$1
  shift
  [ "$(caps_from_xset)" = off ] || xdotool key Caps_Lock
  "$exe" >"$out/stdout" 2>"$out/stderr" &
  pid=$!
  wait_velmora_window "$out/stderr"
  sleep 2.4  # past the reveal and the focus click
  activate "$WID"
  caps_becomes on || fail "Caps Lock did not turn on in the active window ($how)"
  xdotool "${@//%w/$WID}"
  wait_exit "$pid" 5
  [ "$RC" = 0 ] || fail "exit code after $how: $RC; standard error: $(tail -n 20 "$out/stderr")"
  pid=""
  caps_becomes off || fail "Caps Lock stayed on after $how"
  if grep -q 'X error\|X Error' "$out/stderr"; then
    fail "X errors after $how: $(grep 'X error\|X Error' "$out/stderr" | head -n 3)"
  fi
  echo "ended by $how: ok"
}

end_by Esc key --clearmodifiers Escape
[ "$wm" = none ] || end_by Alt+F4 key --clearmodifiers alt+F4
end_by "another program destroying the window" windowclose %w
echo "window ends: ok"
