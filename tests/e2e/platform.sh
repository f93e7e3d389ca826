#!/usr/bin/env bash
# Drives the Linux platform backend through the probe window: Caps Lock, synthetic click,
# the wait that handles events, the caption drag and the popup menu.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
probe=$1

coproc PROBE { "$probe"; }
trap 'kill $PROBE_PID 2>/dev/null' EXIT
ask() {
  echo "$*" >&"${PROBE[1]}"
  local line
  read -r -t 15 line <&"${PROBE[0]}" || fail "no answer to '$*'"
  echo "$line"
}
answer() {
  local line
  read -r -t 15 line <&"${PROBE[0]}" || fail "no answer after $1"
  echo "$line"
}

expect_eq "$(ask ready)" ready "probe window active"
wid=$(find_window 5 --name '^Velmora probe$')
[ -n "$wid" ] || fail "probe window not found"

# --- Caps Lock: read through XKB, toggled through a synthetic press of key 20 ---
expect_eq "$(ask caps)" caps=0 "Caps Lock at start"
expect_eq "$(caps_from_xset)" off "xset at start"
ask press 20 >/dev/null
expect_eq "$(ask caps)" caps=1 "Caps Lock after one press"
expect_eq "$(caps_from_xset)" on "xset after one press"
ask press 20 >/dev/null
expect_eq "$(ask caps)" caps=0 "Caps Lock after a second press"
expect_eq "$(caps_from_xset)" off "xset after a second press"

# --- Click at: the pointer stays where it was moved, the window gets press and release ---
read -r cx cy < <(client_origin "$wid")
expect_eq "$(ask click $((cx + 30)) $((cy + 40)))" \
  "down=30,40 up=30,40 pointer=$((cx + 30)),$((cy + 40))" "click at"
expect_eq "$(xdotool getmouselocation --shell | grep -E '^[XY]=' | tr '\n' ' ')" \
  "X=$((cx + 30)) Y=$((cy + 40)) " "pointer after the click"

# --- Wait: returns no earlier than asked and handles events meanwhile ---
echo "wait 600" >&"${PROBE[1]}"
sleep 0.2
xdotool click 1
line=$(answer "wait")
elapsed=${line#elapsed=}; elapsed=${elapsed%% *}
[ "$elapsed" -ge 600 ] || fail "wait ended after ${elapsed} ms"
[ "$elapsed" -lt 1500 ] || fail "wait took ${elapsed} ms"
expect_eq "${line##*handled=}" 1 "presses handled during the wait"

# --- Caption drag: the window follows the pointer until the button is released ---
read -r cx cy < <(client_origin "$wid")
expect_eq "$(ask drag)" armed "drag armed"
xdotool mousemove $((cx + 50)) $((cy + 50)) mousedown 1
sleep 0.3
xdotool mousemove $((cx + 150)) $((cy + 110))
sleep 0.3
xdotool mouseup 1
line=$(answer "drag")
case "$line" in dragged*) ;; *) fail "drag did not return: $line" ;; esac
sleep 0.3
read -r nx ny < <(client_origin "$wid")
expect_eq "$((nx - cx)),$((ny - cy))" "100,60" "window moved with the pointer"

# --- Popup menu: opens at the pointer + 3, either button chooses, Esc or a press elsewhere closes ---
xdotool mousemove 700 300
echo "menu" >&"${PROBE[1]}"
line=$(answer "menu for the left button")
IFS=, read -r mx my mw mh ih <<<"${line#menu }"
expect_eq "$mx" 703 "menu left"
wait_popup_at 703 303
sleep 0.3  # the menu window is mapped; let its first events settle
xdotool mousemove --sync $((mx + mw / 2)) $((my + 2 * ih + ih / 2)) click 1
expect_eq "$(answer "menu click")" chosen=2 "item chosen with the left button"

xdotool mousemove 700 300
echo "menu" >&"${PROBE[1]}"
line=$(answer "menu for the right button")
IFS=, read -r mx my mw mh ih <<<"${line#menu }"
wait_popup_at 703 303
sleep 0.3  # the menu window is mapped; let its first events settle
xdotool mousemove --sync $((mx + mw / 2)) $((my + ih / 2)) click 3
expect_eq "$(answer "menu right click")" chosen=0 "item chosen with the right button"

xdotool mousemove 700 300
echo "menu" >&"${PROBE[1]}"
answer "menu for Esc" >/dev/null
wait_popup_at 703 303
sleep 0.3  # the menu window is mapped; let its first events settle
xdotool key Escape
expect_eq "$(answer "menu escape")" chosen=none "Esc closes without a choice"

read -r cx cy < <(client_origin "$wid")
xdotool mousemove 700 300
echo "menu" >&"${PROBE[1]}"
answer "menu for a press elsewhere" >/dev/null
wait_popup_at 703 303
sleep 0.3  # the menu window is mapped; let its first events settle
xdotool mousemove --sync $((cx + 10)) $((cy + 10)) click 1
expect_eq "$(answer "menu elsewhere")" chosen=none "a press elsewhere closes without a choice"

echo quit >&"${PROBE[1]}"
wait "$PROBE_PID"
trap - EXIT
echo "platform backend: ok"
