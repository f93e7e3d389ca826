#!/usr/bin/env bash
# The song menu on a screen lower than its 37 items (run with with-x --screen 1366x768 or
# 1024x768): it stays on the screen, scrolls, and the first, the last and items between are
# chosen by mouse (resting on the lower arrow, the wheel) and by the arrow keys.
# Usage: menu_scroll.sh WINDOW_PROBE
set -uo pipefail
. "$(dirname "$0")/lib.sh"
start_window_probe "$1"
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
activate "$wid"

arrow=16  # each scroll arrow's band, inside the menu's 1-pixel frame
# Opens the menu from the menu button; sets px, py, ph (its place and height), ih (the row
# height the probe tells) and rows (the rows shown between the arrows).
open_menu() {
  local cx cy psize
  read -r cx cy < <(client_origin "$wid")
  xdotool mousemove --sync $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
  popup=""
  for _ in $(seq 1 40); do popup=$(popup_window); [ -n "$popup" ] && break; sleep 0.05; done
  [ -n "$popup" ] || fail "the menu button popped up no menu"
  read -r px py < <(client_origin "$popup")
  psize=$(client_size "$popup")
  ph=${psize#*x}
  ih=$(sed -n 's/^item-height //p' "$log" | tail -n1)
  rows=$(((ph - 2 - 2 * arrow) / ih))
  sleep 0.3  # mapped; let its first events settle
}
row_y() { echo $((py + 1 + arrow + $1 * ih + ih / 2)); }
# Waits for the menu to close with one more song chosen, and that one song $1.
expect_song() {
  local i
  for ((i = 0; i < 60; i++)); do
    [ "$(grep -c '^song ' "$log")" -gt "$songs" ] && [ -z "$(popup_window)" ] && break
    sleep 0.05
  done
  expect_eq "$(sed -n 's/^song //p' "$log" | tail -n1)" "$1" "the song chosen $2"
  songs=$(grep -c '^song ' "$log")
}
songs=0
choose_row() {  # row, song expected, how
  xdotool mousemove --sync $((px + 30)) "$(row_y "$1")" click 1
  expect_song "$2" "$3"
}

open_menu
[ "$py" -ge 0 ] && [ $((py + ph)) -le "$sh" ] || fail "the menu leaves the screen: $py + $ph of $sh"
[ "$rows" -lt 37 ] || fail "the menu shows all 37 rows on a $sw x $sh screen: $ph pixels high"
[ $((ph + ih)) -gt "$sh" ] || fail "the menu shows fewer rows than fit: $ph of $sh"
echo "menu of $rows rows, $ph pixels high, on $sw x $sh"
choose_row 0 1 "from the first row at first"

open_menu
choose_row $((rows - 1)) "$rows" "from the last row shown at first"

# Resting on the lower arrow scrolls to the end: the last row is then song 37.
open_menu
xdotool mousemove --sync $((px + 30)) $((py + ph - 1 - arrow / 2))
sleep $(((37 - rows) * 60 / 1000 + 1))
choose_row $((rows - 1)) 37 "after resting on the lower arrow"

# Two turns of the wheel: three rows each.
open_menu
xdotool mousemove --sync $((px + 30)) "$(row_y 2)" click 5 click 5
sleep 0.2
choose_row 0 7 "after two turns of the wheel"

# The arrow keys: up from nothing goes round to the last song, brought into view.
open_menu
xdotool key Up Up Return
expect_song 36 "with Up, Up, Return"

xdotool key --clearmodifiers Escape
wait_exit "$pid" 5
expect_eq "$RC" 0 "exit code after Esc"
trap 'rm -rf "$out"' EXIT
echo "menu scroll: ok"
