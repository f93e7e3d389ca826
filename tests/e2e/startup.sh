#!/usr/bin/env bash
# The program's start-up and window events, in the real window: the stage movie deployed to
# the temporary folder (and left alone when something of that name is there), the score
# panel revealed after the delay, the focus click, Caps Lock following activation, the drag
# from the score text, Esc closing, and the fatal error without a display.
# Usage: startup.sh VELMORA STORED_MOVIE
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
stored=$2
make_work_folder
# No sound is looked at here; a sound server's client library would leave its own folder in
# the temporary folder, which the test expects to hold the movie alone.
export SDL_AUDIODRIVER=dummy
movie=$TMPDIR/vlmr.swf
pid=""
probe_pid=""
trap 'kill $pid $probe_pid 2>/dev/null; rm -rf "$out"' EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Waits until the program's window is viewable; sets WID and SHOWN (ms).
wait_shown() {
  WID=""
  for _ in $(seq 1 1000); do
    WID=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n1)
    [ -n "$WID" ] && break
    sleep 0.005
  done
  SHOWN=$(now_ms)
  [ -n "$WID" ] || fail "no window titled Velmora was shown: $(cat "$out/stderr")"
}
# The score panel's area (242 x 312 at 252, 11 of the client area) and the contact
# button's (77 x 22 at 669, 0) of a window dump, side by side in one picture.
revealed_areas() {
  convert "$1" \( -clone 0 -crop 242x312+252+11 +repage \) \( -clone 0 -crop 77x22+669+0 +repage \) \
    -delete 0 +append "$2"
}
differing() {
  local n
  n=$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1)
  n=${n%% *}
  echo "${n%.*}"
}
start() {
  "$exe" >"$out/stdout" 2>"$out/stderr" &
  pid=$!
}
# Waits past the reveal and the focus click.
settle() { sleep 2.2; kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"; }
stop() {
  activate "$WID"
  xdotool key --clearmodifiers Escape
  wait_exit "$pid" 5
  [ "$RC" = 0 ] || fail "exit code after Esc ($1): $RC; standard error: $(tail -n 40 "$out/stderr")"
  pid=""
}

xset r off
[ "$(caps_from_xset)" = off ] || xdotool key Caps_Lock

# --- First start: the movie is written; the panel shows only after the delay ---
start
wait_shown
frames=()
while [ $(($(now_ms) - SHOWN)) -lt 2600 ]; do
  t=$(($(now_ms) - SHOWN))
  import -window "$WID" "$out/frame-$t.png" 2>/dev/null && frames+=("$t")
done
sleep 0.3
import -window "$WID" "$out/final-window.png"
revealed_areas "$out/final-window.png" "$out/final.png"
first_revealed=""
hidden_frames=0
for t in "${frames[@]}"; do
  revealed_areas "$out/frame-$t.png" "$out/areas.png" 2>/dev/null || continue
  if [ "$(differing "$out/areas.png" "$out/final.png")" -le 20 ]; then
    [ -n "$first_revealed" ] || first_revealed=$t
  else
    [ -z "$first_revealed" ] || fail "the panel was shown at ${first_revealed} ms and hidden again at $t ms"
    hidden_frames=$((hidden_frames + 1))
  fi
done
[ -n "$first_revealed" ] || fail "the panel and the contact button never appeared"
[ "$hidden_frames" -ge 3 ] || fail "only $hidden_frames frames caught before the reveal"
# The window was seen shown a little after it was; 1400 leaves room for that lag.
[ "$first_revealed" -ge 1400 ] || fail "the panel appeared ${first_revealed} ms after the window was shown"
echo "panel seen ${first_revealed} ms after the window, ${hidden_frames} of ${#frames[@]} frames before it"
[ -f "$movie" ] || fail "no vlmr.swf in the temporary folder"
cmp -s "$movie" "$stored" || fail "vlmr.swf differs from the stored movie"
read -r fx fy < <(frame_origin "$WID")
expect_eq "$(pointer_at)" "$((fx + 250)) $((fy + 80))" "pointer after the focus click"

# Caps Lock was off: on while active; off when another window is active; on on return.
for _ in $(seq 1 40); do [ "$(caps_from_xset)" = on ] && break; sleep 0.05; done
expect_eq "$(caps_from_xset)" on "Caps Lock while the window is active"
xmessage -geometry +900+900 -name velmora-probe probe &
probe_pid=$!
other=$(find_window 10 --onlyvisible --classname velmora-probe)
[ -n "$other" ] || fail "no probe window"
activate "$other"
for _ in $(seq 1 40); do [ "$(caps_from_xset)" = off ] && break; sleep 0.05; done
expect_eq "$(caps_from_xset)" off "Caps Lock with another window active"
activate "$WID"
for _ in $(seq 1 40); do [ "$(caps_from_xset)" = on ] && break; sleep 0.05; done
expect_eq "$(caps_from_xset)" on "Caps Lock back in the window"

# Dragging the score text moves the window with the pointer; a plain click does not.
read -r cx cy < <(client_origin "$WID")
xdotool mousemove --sync $((cx + 320)) $((cy + 150)) click 1
sleep 0.3
expect_eq "$(client_origin "$WID")" "$cx $cy" "window place after a plain click on the score"
xdotool mousemove --sync $((cx + 320)) $((cy + 150)) mousedown 1
sleep 0.2
for step in 1 2 3 4 5 6; do xdotool mousemove --sync $((cx + 320 + step * 10)) $((cy + 150 + step * 7)); sleep 0.05; done
xdotool mouseup 1
sleep 0.4
expect_eq "$(client_origin "$WID")" "$((cx + 60)) $((cy + 42))" "window place after dragging the score"
stop "first start"

# --- Second start: the movie is not written again; a window moved in the wait is clicked
#     at its new place ---
touch -d '2020-01-02 03:04:05' "$movie"
before=$(stat -c %y "$movie")
start
wait_shown
wait_managed "$WID"
xdotool windowmove "$WID" 77 55
settle
expect_eq "$(stat -c %y "$movie")" "$before" "vlmr.swf's modification time on the second start"
cmp -s "$movie" "$stored" || fail "vlmr.swf changed on the second start"
read -r fx fy < <(frame_origin "$WID")
expect_eq "$fx $fy" "77 55" "the moved window's frame"
expect_eq "$(pointer_at)" "$((77 + 250)) $((55 + 80))" "pointer after the focus click in the moved window"
stop "second start"

# --- Caps Lock on at start: nothing sent on activation, off at the first deactivation ---
xdotool key Caps_Lock
expect_eq "$(caps_from_xset)" on "Caps Lock set before the start"
start
wait_shown
settle
expect_eq "$(caps_from_xset)" on "Caps Lock in the active window, on at start"
activate "$other"
for _ in $(seq 1 40); do [ "$(caps_from_xset)" = off ] && break; sleep 0.05; done
expect_eq "$(caps_from_xset)" off "Caps Lock after the first deactivation"
stop "Caps Lock on at start"

# --- Other bytes in place of the movie: opened unchanged, the program runs ---
printf 'not a movie' >"$movie"
start
wait_shown
settle
expect_eq "$(cat "$movie")" "not a movie" "a replaced vlmr.swf after a start"
stop "other bytes"

# --- A folder of that name: nothing written, the program runs, the song menu opens ---
rm "$movie"
mkdir "$movie"
start
wait_shown
settle
[ -d "$movie" ] || fail "the folder vlmr.swf is gone"
[ -z "$(ls -A "$movie")" ] || fail "something was written into the folder vlmr.swf"
[ "$(ls -A "$TMPDIR")" = vlmr.swf ] || fail "other entries in the temporary folder: $(ls -A "$TMPDIR")"
read -r cx cy < <(client_origin "$WID")
xdotool mousemove --sync $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
popup=""
for _ in $(seq 1 60); do popup=$(popup_window 300); [ -n "$popup" ] && break; sleep 0.05; done
[ -n "$popup" ] || fail "the song menu did not open with a folder in place of the movie"
xdotool mousemove --sync 5 5 click 1
sleep 0.3
stop "a folder"

# --- Where it cannot run: the fatal error and its cause go to standard error, exit code -1,
# and no box waits for a click that could never come (or keeps SIGTERM from ending it) ---
# SDL may first try a dialog tool of the desktop's (zenity), which adds warnings of its own
# when it finds no display either: our text must stand whole among them.
want_fatal=$(printf '运行时出错!\n\n错误信息：载入启动窗口失败\n')
while IFS='|' read -r case_name environment cause; do
  # shellcheck disable=SC2086  # the case's environment is words on purpose
  timeout 20 env $environment "$exe" >/dev/null 2>"$out/fatal"
  rc=$?
  expect_eq "$rc" 255 "exit code with $case_name"
  [[ "$(cat "$out/fatal")" == *"$want_fatal"* ]] ||
    fail "$case_name: the fatal error text: $(cat "$out/fatal")"
  grep -q "^velmora: $cause.* / " "$out/fatal" ||
    fail "$case_name: no line naming the cause ($cause) in English and Chinese: $(cat "$out/fatal")"
done <<'EOF'
no display|-u DISPLAY|no X display: set DISPLAY, or run under Xwayland
a dead display|DISPLAY=:4095|the X display :4095 does not answer
SDL's Wayland driver asked for|SDL_VIDEODRIVER=wayland|SDL_VIDEODRIVER=wayland asks for a window system other than X11
EOF

kill "$probe_pid" 2>/dev/null
echo "start-up: ok"
