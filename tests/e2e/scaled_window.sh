#!/usr/bin/env bash
# The window on a desktop at 200 %: a 2560 x 1600 screen whose X resources say Xft.dpi 192,
# as such a desktop sets them. The client area is twice as large (1492 x 1086) and looks
# like its golden picture at scale 2 once song 1 is chosen; the menu button opens the song
# menu twice as large and a choice in it works; a click on a key at its doubled place sounds
# that key (heard in the disk driver's capture by note_capture_check); the score panel's
# paper drags the window. Then VELMORA_SCALE=1 overrides the desktop, and a value that is no
# scale is refused with a line on standard error, the desktop's scale taken instead.
# Usage: scaled_window.sh VELMORA NOTE_CAPTURE_CHECK GOLDEN_DIR OUTPUT_DIR
#   VELMORA_UPDATE_GOLDEN=1 rewrites golden picture window@2x.png from this run (look at it
#   before committing it). On a mismatch OUTPUT_DIR keeps the screenshot and its differences.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
check=$2
golden=$3/window@2x.png
keep=$4
make_work_folder
capture_sound_to "$out/capture.f32"
rm -rf "$keep"
mkdir -p "$keep"
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$out"' EXIT

echo 'Xft.dpi: 192' | xrdb -nocpp -merge
xset r off

# Start-up ends with the focus click, 250 x 80 pixels of the record into the frame: twice
# as many on the screen.
startup_over() {
  local fx fy
  read -r fx fy < <(frame_origin "$WID")
  [ "$(pointer_at)" = "$((fx + 500)) $((fy + 160))" ]
}
menu_open() { [ -n "$(popup_window 300)" ]; }
menu_closed() { [ -z "$(popup_window 300)" ]; }
# Pixels of the screenshot that differ from the golden picture by more than 10 %: up to 1
# in 4000 may (glyph edges), as for the window's golden picture at scale 1.
differing_from_golden() {
  [ "$(identify -format '%wx%h' "$out/shot.png")" = "$(identify -format '%wx%h' "$golden")" ] ||
    { echo 1000000; return; }
  local n
  n=$(compare -metric AE -fuzz 10% "$golden" "$out/shot.png" "$out/diff.png" 2>&1 >/dev/null)
  n=${n%% *}
  echo "${n%.*}"
}
looks_as_golden() {
  import -window "$WID" "$out/shot.png" || return 1
  [ "$(differing_from_golden)" -le $((1492 * 1086 / 4000)) ]
}

"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr" 20
wait_managed "$WID"
expect_eq "$(client_size "$WID")" "1492x1086" "client size at Xft.dpi 192"
wait_for 20 startup_over || fail "start-up did not end with the focus click at 500 x 160: $(pointer_at)"

# --- The song menu at twice the size: 6 pixels right of the pointer, its rows at least 40
# pixels high (23 at scale 1); the first item, 小星星, chosen ---
read -r cx cy < <(client_origin "$WID")
xdotool mousemove --sync $((cx + 2 * (252 + 40))) $((cy + 2 * (11 + 15))) click 1
wait_for 5 menu_open || fail "the menu button popped up no menu"
popup=$(popup_window 300)
read -r px py < <(client_origin "$popup")
expect_eq "$px" "$((cx + 2 * (252 + 40) + 6))" "the menu's left edge, 6 pixels right of the pointer"
pw=$(client_size "$popup")
pw=${pw%x*}
[ "$pw" -ge 230 ] || fail "the menu is $pw pixels wide, as at scale 1"
sleep 0.3  # mapped; let its first events settle before clicking
# Taller than the screen, it scrolls: below its up arrow's 34 pixels lies the first item.
xdotool mousemove --sync $((px + 60)) $((py + 34 + 12)) click 1
wait_for 5 menu_closed || fail "choosing the first song left the menu open"
xdotool mousemove --sync 5 5

# --- The window's picture at scale 2 ---
# Two screenshots in a row the same: the picture has settled.
settled() {
  cp "$out/shot.png" "$out/prev.png"
  sleep 0.2
  import -window "$WID" "$out/shot.png" &&
    [ "$(compare -metric AE "$out/prev.png" "$out/shot.png" null: 2>&1)" = 0 ]
}
if [ "${VELMORA_UPDATE_GOLDEN:-0}" = 1 ]; then
  import -window "$WID" "$out/shot.png" || fail "no screenshot"
  wait_for 10 settled || fail "the window's picture never settled"
  # Without the time stamps, an unchanged picture leaves the file unchanged.
  convert "$out/shot.png" -strip -define png:exclude-chunks=date,time "$golden"
  echo "golden picture rewritten: $golden"
elif ! wait_for 10 looks_as_golden; then
  cp "$out/shot.png" "$keep/window@2x.png"
  [ -f "$out/diff.png" ] && cp "$out/diff.png" "$keep/window@2x-diff.png"
  fail "$(differing_from_golden) pixels differ from $golden" \
    "(screenshot and differences kept in $keep)"
fi

# --- Keys clicked at their doubled places: A and Z on their top faces (80 and 671 across,
# 346 down at scale 1), each heard as its own note ---
noted_press A mousemove --window "$WID" $((2 * 80)) $((2 * 346)) click 1
sleep 1
noted_press Z mousemove --window "$WID" $((2 * 671)) $((2 * 346)) click 1
sleep 1

# --- The panel's paper drags the window ---
read -r cx cy < <(client_origin "$WID")
xdotool mousemove --sync $((cx + 2 * (252 + 150))) $((cy + 2 * (11 + 290))) mousedown 1
sleep 0.2
for step in 1 2 3 4; do
  xdotool mousemove --sync $((cx + 2 * (252 + 150) + step * 10)) $((cy + 2 * (11 + 290) + step * 5))
  sleep 0.05
done
xdotool mouseup 1
sleep 0.4
expect_eq "$(client_origin "$WID")" "$((cx + 40)) $((cy + 20))" "window place after the drag"

xdotool key Escape
wait_exit "$pid" 10
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
"$check" "$SDL_DISKAUDIOFILE" - "$out/presses" ||
  fail "the notes of the clicked keys (presses: $(tr '\n' ' ' <"$out/presses"))"

# --- VELMORA_SCALE: a scale overrides the desktop's; anything else is refused, saying so ---
# Checks the client size the program opens with under VELMORA_SCALE=$1.
opens_at() {
  VELMORA_SCALE=$1 "$exe" >"$out/stdout" 2>"$out/stderr" &
  pid=$!
  wait_velmora_window "$out/stderr" 20
  expect_eq "$(client_size "$WID")" "$2" "client size with VELMORA_SCALE=$1"
  activate "$WID"
  xdotool key Escape
  wait_exit "$pid" 10
  [ "$RC" = 0 ] || fail "exit code after Esc with VELMORA_SCALE=$1: $RC: $(tail -n 20 "$out/stderr")"
  pid=""
}
capture_sound_to /dev/null
opens_at 1 746x543
grep -q 'VELMORA_SCALE' "$out/stderr" && fail "a good VELMORA_SCALE was complained of: $(cat "$out/stderr")"
opens_at 2.5 1492x1086
grep -q '^velmora: VELMORA_SCALE=2.5 ' "$out/stderr" ||
  fail "no line on standard error refused VELMORA_SCALE=2.5: $(cat "$out/stderr")"
echo "scaled window: ok"
