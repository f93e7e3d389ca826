#!/usr/bin/env bash
# The song menu closes, unchosen, when the keyboard goes to a window outside the program
# while it is open (another program takes the focus; under Xwayland that is all the X server
# shows of a click on a Wayland window or the desktop, which the menu's grab never sees), and
# once the window is active again its keys reach the stage at once and Esc closes it.
# Usage: menu_focus_loss.sh WINDOW_PROBE
set -uo pipefail
. "$(dirname "$0")/lib.sh"
other_pid=""
start_window_probe "$1"
trap 'kill $other_pid 2>/dev/null; finish_window_probe' EXIT
xmessage -geometry +900+850 -name velmora-other other &
other_pid=$!
other=$(find_window 10 --onlyvisible --classname velmora-other)
[ -n "$other" ] || fail "no other window to give the focus to"
activate "$wid"

read -r cx cy < <(client_origin "$wid")
xdotool mousemove --sync $((cx + 100)) $((cy + 300)) click 1  # the view takes the keyboard
for _ in $(seq 1 40); do grep -q '^focus 1$' "$log" && break; sleep 0.05; done
xdotool mousemove --sync $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
wait_menu_popup
# The way a compositor's window manager hands the focus on: straight to the other window.
xdotool windowfocus "$other"
for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
[ -z "$(popup_window 300)" ] || fail "the menu stayed open after the focus went to another window"
! grep -q '^song ' "$log" || fail "a song was chosen: $(grep '^song ' "$log")"

activate "$wid"
keys_before=$(grep -c '^key-down 71$' "$log")
xdotool key g
for _ in $(seq 1 40); do [ "$(grep -c '^key-down 71$' "$log")" -gt "$keys_before" ] && break; sleep 0.05; done
[ "$(grep -c '^key-down 71$' "$log")" -gt "$keys_before" ] || fail "G did not reach the stage after the menu closed"
xdotool key --clearmodifiers Escape
wait_exit "$pid" 5
expect_eq "$RC" 0 "exit code after Esc"
echo "menu closed by the focus going elsewhere: ok"
