#!/usr/bin/env bash
# The Windows program under Wine, in a virtual X server with a window manager: it shows its
# window titled Velmora with the fixed frame, draws the stage, sounds typed letters as their
# notes (captured through SDL's disk driver and checked by note_capture_check), opens the
# song menu and takes a choice (the title on the scroll changes), marks the player's place
# on the score as letters are typed, and ends on Esc with exit code 0.
# Usage: with-x smoke.sh VELMORA_EXE WINE_PREFIX NOTE_CAPTURE_CHECK GOLDEN_WINDOW
#   VELMORA_EXE is the program in the folder that holds its DLLs (the portable tree).
set -uo pipefail
here=$(dirname "$0")
. "$here/../e2e/lib.sh"
. "$here/wine_env.sh"
exe=$1
prefix=$2
check=$3
golden=$4
wine_prefix "$prefix" || fail "no Wine prefix"
make_work_folder
# The program writes its stage movie into the prefix's temporary folder and reuses it on later
# starts: one left by an earlier build must not stand in for this build's.
rm -f "$WINEPREFIX/drive_c/users/$(id -un)/Temp/vlmr.swf"
capture_sound_to "$out/capture.f32"
export SDL_DISKAUDIOFILE
SDL_DISKAUDIOFILE=$(winepath -w "$out/capture.f32")
pid=""
trap 'kill $pid 2>/dev/null; wineserver --kill 2>/dev/null; rm -rf "$out"' EXIT
# The capture's size, read on this side of Wine.
size() { stat -c %s "$out/capture.f32" 2>/dev/null || echo 0; }

xset r off
wine "$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
# A first start in a new prefix takes Wine a few seconds more than later ones.
wait_velmora_window "$out/stderr" 30

# --- The fixed frame ---
# Wine lets the window manager draw the frame and sizes the X window as the client area:
# the 752 x 572 outer size less Wine's fixed frame (3 pixels a side) and caption (19).
expect_eq "$(client_size "$WID")" "746x547" "client size"
hints=$(xprop -id "$WID" WM_NORMAL_HINTS)
grep -q 'minimum size: 746 by 547' <<<"$hints" && grep -q 'maximum size: 746 by 547' <<<"$hints" ||
  fail "the window can be resized: $hints"
actions=$(allowed_actions "$WID")
case "$actions" in *_NET_WM_ACTION_CLOSE*) ;; *) fail "no allowed actions announced: $actions" ;; esac
case "$actions" in *MAXIMIZE*|*RESIZE*) fail "maximise or resize offered: $actions" ;; esac
motif=$(xprop -id "$WID" _MOTIF_WM_HINTS | sed -n 's/.*= *//p')
IFS=', ' read -r _ functions decorations _ <<<"$motif"
expect_eq "$((functions & 0x3f))" "$((0x04 | 0x08 | 0x20))" "Motif functions (move, minimise, close)"
expect_eq "$((decorations & 0x7f))" "$((0x02 | 0x08 | 0x10 | 0x20))" \
  "Motif decorations (border, title, menu, minimise)"

# --- The stage ---
# Past the reveal and the focus click. The keyboard's strip below the score panel then looks
# as it does in the Linux window's golden picture; the client area being 4 pixels higher
# here, the stage may sit a little lower, so the best of a few vertical offsets counts.
sleep 2.4
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"
import -window "$WID" "$out/stage.png" || fail "no screenshot"
best=$(keyboard_strip_differs "$out/stage.png" "$golden" 1)
[ "$best" -le 2000 ] || fail "the keyboard differs from the Linux window's in $best of 133200 pixels"
echo "stage: the keyboard strip differs from the Linux window's in $best of 133200 pixels"

# --- The strip below the board ---
# Wine's frame leaves the client area 4 pixels higher than the 543 the board fills: that strip
# shows the window's background (the toolkit's grey 240), and a press there moves the window
# as the background does.
expect_eq "$(convert "$out/stage.png" -format '%[pixel:p{100,545}]' info:)" "srgb(240,240,240)" \
  "the strip below the board"
read -r sx sy < <(client_origin "$WID")
xdotool mousemove $((sx + 100)) $((sy + 545)) mousedown 1 sleep 0.3 mousemove $((sx + 140)) $((sy + 575)) \
  sleep 0.3 mouseup 1
sleep 0.5
expect_eq "$(client_origin "$WID")" "$((sx + 40)) $((sy + 30))" "the window's place after a drag on the strip"

# --- Typed letters sound their notes ---
# Each press noted with the capture's size just before and after, as note_capture_check
# takes them from a plain capture file.
activate "$WID"
for step in "a 0.5" "h 0.4" "o 0.6" "z 0.5" "m 0.5"; do
  read -r letter gap <<<"$step"
  before=$(size)
  xdotool key "$letter"
  echo "${letter^^} $before $(size)" >>"$out/presses"
  sleep "$gap"
done
sleep 3  # the last note to its end

# --- The song menu opens and takes a choice ---
title_area() { convert "$1" -crop 215x34+265+43 +repage "$2"; }
import -window "$WID" "$out/before.png"
title_area "$out/before.png" "$out/before-title.png"
read -r cx cy < <(client_origin "$WID")
open_menu() {
  xdotool mousemove $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
  wait_menu_popup
  popup=$POPUP
  sleep 0.3
}
open_menu
read -r px py < <(client_origin "$popup")
psize=$(client_size "$popup")
ph=${psize#*x}
# Two choices a row apart: whichever song started, one of them is another song.
changed=0
for row in 20 21; do
  [ -n "$popup" ] || open_menu
  xdotool mousemove --sync $((px + 30)) $((py + 3 + (ph - 6) * (2 * row - 1) / 74)) click 1
  for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
  [ -z "$(popup_window 300)" ] || fail "choosing a song left the menu open"
  popup=""
  xdotool mousemove 5 5
  sleep 0.4
  import -window "$WID" "$out/after.png"
  title_area "$out/after.png" "$out/after-title.png"
  n=$(differing "$out/after-title.png" "$out/before-title.png")
  [ "$n" -gt 50 ] && changed=$n
done
[ "$changed" -gt 0 ] || fail "the title on the scroll stayed the same after choosing songs"
echo "song menu: the title changed in $changed pixels"

# --- The score follows the player ---
# Song 22 (CEFHIFHE LOMLJLI ...): its first two letters typed put the red mark on its first
# line, the third moves it on.
open_menu
xdotool mousemove --sync $((px + 30)) $((py + 3 + (ph - 6) * 43 / 74)) click 1
for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
xdotool mousemove 5 5
# The letters are heard too: noted as presses like the others.
activate "$WID"
play() {
  local before
  before=$(size)
  xdotool key "$1"
  echo "${1^^} $before $(size)" >>"$out/presses"
  sleep "$2"
}
play c 0.3
play e 0.5
import -window "$WID" "$out/marked.png"
read -r count left _ top bottom < <(red_in_label "$out/marked.png")
[ "$count" -gt 0 ] || fail "no mark on the score after its first two letters"
[ "$top" -ge 0 ] && [ "$bottom" -lt 19 ] || fail "the mark is not on the first line: rows $top to $bottom"
play f 0.5
import -window "$WID" "$out/moved.png"
read -r count moved _ < <(red_in_label "$out/moved.png")
[ "$count" -gt 0 ] && [ "$moved" -gt "$left" ] || fail "a typed letter left the mark at $left (now $moved)"
echo "score follows: the mark at $left, then $moved"
sleep 3  # the last note to its end

# --- Esc ends it ---
activate "$WID"
xdotool key Escape
wait_exit "$pid" 10
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
"$check" "$out/capture.f32" - "$out/presses" || fail "the captured notes (presses: $(tr '\n' ' ' <"$out/presses"))"
echo "windows smoke: ok"
