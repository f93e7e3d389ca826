#!/usr/bin/env bash
# The main window as the program builds it, driven through X under whichever window
# manager with-x started (or none): placement, frame, keys, the song menu and every way out
# of it, the keyboard focus and dragging. The browser box hosts a probe that prints what
# reaches it. (The real program's picture is window_look.sh's.)
# Usage: main_window.sh WINDOW_PROBE
set -uo pipefail
. "$(dirname "$0")/lib.sh"
start_window_probe "$1"
# Twelve ticks a second: the created handler's 500 ms wait saw about six of them.
ticks=$(sed '/^ready$/q' "$log" | grep -c '^tick ')
[ "$ticks" -ge 4 ] || fail "the view was ticked $ticks times during the wait"

# --- Client area and frame: the frame as the window manager tells its extents; with
#     none, the frame is the client area itself ---
expect_eq "$(client_size "$wid")" "746x543" "client size"
wait_managed "$wid"
read -r fx fy < <(frame_origin "$wid")
read -r el er et eb < <(frame_extents "$wid")
fw=$((746 + el + er))
fh=$((543 + et + eb))
if [ "$wm" != none ]; then
  [ "$fh" -gt 543 ] || fail "no caption above the window: ${fw}x$fh"
fi
read -r sw sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
expect_eq "$fx,$fy" "$(((sw - fw) / 2)),$(((sh - fh) / 2))" "outer frame centred on the screen"

if [ "$wm" != none ]; then
  actions=$(allowed_actions "$wid")
  case "$actions" in *_NET_WM_ACTION_MINIMIZE*) ;; *) fail "minimising not offered: $actions" ;; esac
  case "$actions" in *MAXIMIZE*|*RESIZE*) fail "maximise or resize offered: $actions" ;; esac
fi

read -r cx cy < <(client_origin "$wid")

# --- Keys: Tab stays with the window, letters reach the focused view, Esc closes ---
activate "$wid"
xdotool mousemove $((cx + 100)) $((cy + 400)) click 1  # below the panel: the browser box
for _ in $(seq 1 40); do grep -q '^focus 1$' "$log" && break; sleep 0.05; done
grep -q '^focus 1$' "$log" || fail "a click did not give the view the focus"
xdotool key --clearmodifiers Tab shift+Tab a Return
for _ in $(seq 1 40); do grep -q '^key-up 13$' "$log" && break; sleep 0.05; done
grep -q '^key-down 65$' "$log" || fail "the letter did not reach the view"
grep -q '^key-down 13$' "$log" || fail "Enter did not reach the view"
grep -q '^key-\(down\|up\) 9$' "$log" && fail "Tab reached the view"

# --- The song menu: the menu button pops it up at the pointer; a choice follows its close ---
xdotool mousemove $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
for _ in $(seq 1 40); do grep -q '^menu$' "$log" && break; sleep 0.05; done
grep -q '^menu$' "$log" || fail "the menu button raised no click"
popup=""
for _ in $(seq 1 40); do
  popup=$(popup_window)
  [ -n "$popup" ] && break
  sleep 0.05
done
[ -n "$popup" ] || fail "no popup menu window"
read -r px py < <(client_origin "$popup")
psize=$(client_size "$popup")
ph=${psize#*x}
[ "$ph" -gt 300 ] || fail "the popup is too short for 37 items: $psize"
# 3 pixels right of and below the pointer, moved up where it would leave the screen.
want_y=$((cy + 11 + 15 + 3))
[ $((want_y + ph)) -le "$sh" ] || want_y=$((sh - ph))
expect_eq "$px,$py" "$((cx + 252 + 40 + 3)),$want_y" "popup at the pointer, on screen"
# The fifth of 37 evenly tall items, chosen with the right button.
sleep 0.3  # mapped; let its first events settle before clicking
xdotool mousemove --sync $((px + 30)) $((py + 3 + (ph - 6) * 9 / 74)) click 3
for _ in $(seq 1 40); do grep -q '^menu closed$' "$log" && break; sleep 0.05; done
expect_eq "$(sed -n '/^menu$/,/^menu closed$/p' "$log" | grep -E '^(song|menu)')" \
  "$(printf 'menu\nsong 5\nmenu closed')" "the chosen song's event, after the menu closed"

# --- Ways out of the menu that choose nothing: a press on our own caption (the bare
#     screen where no window manager draws one), the menu's window and grab taken away, the
#     main window gone. No way leaves the program without its input: keys reach the view
#     after each ---
menus_closed() { grep -c '^menu closed$' "$log"; }
open_song_menu() {  # what for, for the messages; sets popup
  read -r cx cy < <(client_origin "$wid")
  xdotool mousemove $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
  popup=""
  for _ in $(seq 1 40); do popup=$(popup_window); [ -n "$popup" ] && break; sleep 0.05; done
  [ -n "$popup" ] || fail "no popup menu window to test $1"
  sleep 0.3  # mapped; let its first events settle
}
closed_unchosen() {  # menus closed before, what closed it
  for _ in $(seq 1 60); do [ "$(menus_closed)" -gt "$1" ] && break; sleep 0.05; done
  [ "$(menus_closed)" -gt "$1" ] || fail "$2 left the menu open"
  for _ in $(seq 1 20); do [ -z "$(popup_window)" ] && break; sleep 0.05; done
  [ -z "$(popup_window)" ] || fail "$2 left the menu's window shown"
}
key_reaches_view() {  # key, its virtual-key code, what came before
  local before
  before=$(grep -c "^key-down $2\$" "$log")
  activate "$wid"
  xdotool key --clearmodifiers "$1"
  for _ in $(seq 1 40); do [ "$(grep -c "^key-down $2\$" "$log")" -gt "$before" ] && break; sleep 0.05; done
  [ "$(grep -c "^key-down $2\$" "$log")" -gt "$before" ] || fail "a key did not reach the view after $3"
}
songs_before=$(grep -c '^song ' "$log")

n=$(menus_closed)
open_song_menu "a press on the caption"
read -r cx cy < <(client_origin "$wid")
if [ "$wm" = none ]; then
  xdotool mousemove --sync 5 5 click 1
else
  read -r fx fy < <(frame_origin "$wid")
  read -r _ _ et _ < <(frame_extents "$wid")
  xdotool mousemove --sync $((fx + 60)) $((fy + et / 2)) click 1
fi
closed_unchosen "$n" "a press on the caption"
expect_eq "$(client_origin "$wid")" "$cx $cy" "window place after the press that closed the menu"

n=$(menus_closed)
open_song_menu "the menu's window taken away"
xdotool windowunmap "$popup"
closed_unchosen "$n" "unmapping the menu (its grab goes with it)"
key_reaches_view b 66 "the menu lost its grab"

n=$(menus_closed)
open_song_menu "the main window gone"
xdotool windowunmap --sync "$wid"
closed_unchosen "$n" "unmapping the main window"
xdotool windowmap --sync "$wid"
sleep 0.3
key_reaches_view c 67 "the main window came back"
expect_eq "$(grep -c '^song ' "$log")" "$songs_before" "songs chosen by the ways out"

# --- Another window takes the keyboard; a click on the stage gives it back to ours (the
#     window manager's click-to-focus, or the window itself where none runs) ---
xmessage -geometry +900+900 -name velmora-other other &
other_pid=$!
other=$(find_window 10 --onlyvisible --name '^velmora-other$')
[ -n "$other" ] || fail "no other window"
activate "$other"
read -r cx cy < <(client_origin "$wid")
xdotool mousemove --sync $((cx + 100)) $((cy + 400)) click 1
for _ in $(seq 1 40); do [ "$(xdotool getwindowfocus)" = "$wid" ] && break; sleep 0.05; done
expect_eq "$(xdotool getwindowfocus)" "$wid" "the window with the keyboard focus after a click on the stage"
before=$(grep -c '^key-down 68$' "$log")
xdotool key --clearmodifiers d
for _ in $(seq 1 40); do [ "$(grep -c '^key-down 68$' "$log")" -gt "$before" ] && break; sleep 0.05; done
[ "$(grep -c '^key-down 68$' "$log")" -gt "$before" ] || fail "a key after the click did not reach the view"
kill "$other_pid" 2>/dev/null

# --- Drag-anywhere: the panel's paper moves the window, the browser box does not ---
drag_from() {  # client x, client y: press there, move by (100, 60), release
  read -r cx cy < <(client_origin "$wid")
  xdotool mousemove $((cx + $1)) $((cy + $2)) mousedown 1
  sleep 0.3
  xdotool mousemove $((cx + $1 + 100)) $((cy + $2 + 60))
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
  read -r nx ny < <(client_origin "$wid")
  echo "$((nx - cx)),$((ny - cy))"
}
expect_eq "$(drag_from 372 311)" "100,60" "dragging the panel's lower roller"
expect_eq "$(drag_from 100 450)" "0,0" "dragging on the browser box"
grep -q '^down ' "$log" || fail "the press on the browser box did not reach the view"

ticks=$(grep -c '^tick ' "$log")
sleep 1
ticks=$(($(grep -c '^tick ' "$log") - ticks))
[ "$ticks" -ge 6 ] && [ "$ticks" -le 14 ] || fail "the view was ticked $ticks times in a second"

xdotool key --clearmodifiers Escape
wait_exit "$pid" 5
expect_eq "$RC" 0 "exit code after Esc with the view focused"
grep -q '^key-down 27$' "$log" && fail "Esc reached the view"
trap 'rm -rf "$out"' EXIT
echo "main window: ok"
