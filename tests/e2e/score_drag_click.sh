#!/usr/bin/env bash
# After the window is dragged by the score text, the very next click on a key sounds: the
# window manager keeps the drag's release to itself, and the program must not go on taking
# the button as held (which would drop that next press).
# Usage: score_drag_click.sh VELMORA
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
make_work_folder
capture_sound_to /dev/null
export VELMORA_TRACE_START=1
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$out"' EXIT

"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
WID=$(find_window 20 --onlyvisible --name '^Velmora$')
[ -n "$WID" ] || fail "no window titled Velmora was shown: $(cat "$out/stderr")"
sleep 2.4
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"

for round in 1 2 3; do
  read -r cx cy < <(client_origin "$WID")
  xdotool mousemove --sync $((cx + 320)) $((cy + 150)) mousedown 1
  sleep 0.2
  for step in 1 2 3 4; do xdotool mousemove --sync $((cx + 320 + step * 10)) $((cy + 150 + step * 5)); sleep 0.05; done
  xdotool mouseup 1
  sleep 0.4
  expect_eq "$(client_origin "$WID")" "$((cx + 40)) $((cy + 20))" "window place after drag $round"
  # Key A's top face, in the moved window.
  xdotool mousemove --window "$WID" 80 346 click 1
  sleep 0.3
done

xdotool key Escape
wait_exit "$pid" 5
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
expect_eq "$(sed -n 's/^velmora: notes started //p' "$out/stderr")" 3 "notes of the clicks that followed the drags"
echo "score drag, then click: ok"
