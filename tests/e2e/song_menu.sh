#!/usr/bin/env bash
# The song menu in the real window: the menu button pops it up at the pointer with the 37
# songs in order and the current one marked; a chosen song's title shows in the panel.
# Screen areas are compared with headless renderings of what they must show.
# Usage: song_menu.sh SONG_MENU_PROBE
set -uo pipefail
. "$(dirname "$0")/lib.sh"
probe=$1
out=$(mktemp -d)
log=$out/probe.log
start=3   # the song selected at start
chosen=25

"$probe" "$start" >"$log" 2>"$out/stderr" &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$out"' EXIT
wid=$(find_window 10 --name '^Velmora$')
[ -n "$wid" ] || fail "no window titled Velmora"
for _ in $(seq 1 100); do grep -q '^ready$' "$log" && break; sleep 0.05; done
grep -q '^ready$' "$log" || fail "the probe did not get ready: $(cat "$out/stderr")"
for p in "$start" "$chosen"; do
  "$probe" --title "$p" "$out/title-$p.png" || fail "no rendering of song $p"
done
for p in "$start" 4; do
  "$probe" --menu "$p" "$out/menu-$p.png" || fail "no rendering of the menu marked at $p"
done

# Pixels of two same-sized pictures that differ by more than 8% in some channel.
differing() {
  local n
  n=$(compare -metric AE -fuzz 8% "$1" "$2" "$out/diff.png" 2>&1 >/dev/null)
  n=${n%% *}
  echo "${n%.*}"
}
# The title label's area (215 x 34 at 13, 32 of the panel at 252, 11) of a client-area picture.
title_area() { convert "$1" -crop 215x34+265+43 +repage "$2"; }
keep() { cp "$1" "${TMPDIR:-/tmp}/velmora-song-menu-$2.png"; echo "(kept in ${TMPDIR:-/tmp}/velmora-song-menu-$2.png)"; }

activate "$wid"
sleep 0.3
read -r cx cy < <(client_origin "$wid")
read -r _ sh < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
import -window "$wid" "$out/before.png" || fail "no screenshot"
title_area "$out/before.png" "$out/before-title.png"
title_area "$out/title-$start.png" "$out/want-start.png"
n=$(differing "$out/before-title.png" "$out/want-start.png")
[ "$n" -le 20 ] || fail "the start song's title differs from its rendering in $n pixels $(keep "$out/before.png" start)"

# --- Open the menu and close it without a choice: nothing changes ---
open_menu() {
  xdotool mousemove $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
  wait_menu_popup
  popup=$POPUP
  read -r px py < <(client_origin "$popup")
  psize=$(client_size "$popup")
  ph=${psize#*x}
  want_y=$((cy + 11 + 15 + 3))
  [ $((want_y + ph)) -le "$sh" ] || want_y=$((sh - ph))
  wait_popup_at $((cx + 252 + 40 + 3)) "$want_y"
  sleep 0.3  # mapped; let it draw and its first events settle
}
open_menu
xdotool mousemove --sync 5 5 click 1   # elsewhere: the menu closes unchosen
for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
[ -z "$(popup_window 300)" ] || fail "a click elsewhere left the menu open"
sleep 0.3
import -window "$wid" "$out/after-close.png"
n=$(differing "$out/before.png" "$out/after-close.png")
[ "$n" -le 20 ] || fail "closing the menu unchosen changed $n pixels $(keep "$out/after-close.png" closed)"

# --- The menu as shown: the 37 songs in order, the start song marked ---
open_menu
import -window "$popup" "$out/menu.png" || fail "no screenshot of the menu"
expect_eq "$(identify -format '%wx%h' "$out/menu.png")" "$(identify -format '%wx%h' "$out/menu-$start.png")" \
  "the menu's size"
n=$(differing "$out/menu.png" "$out/menu-$start.png")
[ "$n" -le 10 ] || fail "the menu differs from its rendering in $n pixels $(keep "$out/menu.png" menu)"
n=$(differing "$out/menu.png" "$out/menu-4.png")
[ "$n" -gt 20 ] || fail "the menu looks the same with the mark on another song ($n pixels)"

# --- Choose a song with the left button: its title shows ---
xdotool mousemove --sync $((px + 30)) $((py + 3 + (ph - 6) * (2 * chosen - 1) / 74)) click 1
for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
sleep 0.3
xdotool mousemove 5 5
sleep 0.2
import -window "$wid" "$out/after.png"
title_area "$out/after.png" "$out/after-title.png"
title_area "$out/title-$chosen.png" "$out/want-chosen.png"
n=$(differing "$out/after-title.png" "$out/want-chosen.png")
[ "$n" -le 20 ] || fail "the chosen song's title differs from its rendering in $n pixels $(keep "$out/after.png" chosen)"
n=$(differing "$out/after-title.png" "$out/want-start.png")
[ "$n" -gt 50 ] || fail "the title still looks like the start song's ($n pixels)"

# --- Open again: the mark has moved to the chosen song ---
open_menu
"$probe" --menu "$chosen" "$out/menu-$chosen.png" || fail "no rendering of the menu marked at $chosen"
import -window "$popup" "$out/menu2.png"
n=$(differing "$out/menu2.png" "$out/menu-$chosen.png")
[ "$n" -le 10 ] || fail "the reopened menu differs from its rendering in $n pixels $(keep "$out/menu2.png" menu2)"

kill "$pid" 2>/dev/null
trap 'rm -rf "$out"' EXIT
echo "song menu: ok"
