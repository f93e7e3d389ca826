#!/usr/bin/env bash
# The score panel follows the player in the real program: nothing is marked at start; the
# first two steps of the start-up song, typed, put the seal-red mark on its first line; a
# third typed step and a fourth played with the mouse on the stage's keys each move it on.
# The start-up song is drawn at random: the song menu's check mark tells which it is.
# Usage: score_follow.sh VELMORA
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
make_work_folder
export SDL_AUDIODRIVER=dummy
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$out"' EXIT

shot() { import -window "$WID" "$out/$1.png" || fail "no screenshot"; }

"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr"
sleep 2.4  # the reveal, then the focus click into the stage
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"
shot start
read -r count _ < <(red_in_label "$out/start.png")
expect_eq "$count" 0 "red pixels in the score before anything is played"

# Which of songs 1 to 6 has the check mark: its tick, dark in the menu's check column.
read -r cx cy < <(client_origin "$WID")
xdotool mousemove --sync $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
wait_menu_popup
sleep 0.3
import -window "$POPUP" "$out/menu.png" || fail "no screenshot of the menu"
menu_h=$(identify -format '%h' "$out/menu.png")
item_h=$(((menu_h - 6) / 37))
song=""
for i in 1 2 3 4 5 6; do
  row=$((3 + (i - 1) * item_h))
  dark=$(convert "$out/menu.png" -crop "14x${item_h}+6+${row}" +repage -threshold 50% \
    -format '%[fx:int(w*h*(1-mean)+0.5)]' info:)
  [ "$dark" -gt 3 ] && song=$i
done
[ -n "$song" ] || fail "no song of 1 to 6 has the check mark"
xdotool key Escape
sleep 0.3

# The first four steps of each start-up song, as xdotool keys: a chord's letters together;
# they stand on the score's first line (song 5's second, under its instruction line).
line=0
case $song in
  1) steps=(o o s s) ;;
  2) steps=(l l l l) ;;
  3) steps=(m l j l) ;;
  4) steps=(e e f e) ;;
  5) steps=(a+h a+h e+l e+l) line=1 ;;
  6) steps=(a b c a) ;;
esac
echo "start-up song $song: ${steps[*]}"

xdotool key "${steps[0]}"
sleep 0.2
xdotool key "${steps[1]}"
sleep 0.4
shot two
read -r count left2 _ top2 bottom2 < <(red_in_label "$out/two.png")
[ "$count" -gt 0 ] || fail "no mark after the song's first two steps"
# A line is 16 rows; the underline lies in the gap below it.
[ "$top2" -ge $((line * 16)) ] && [ "$bottom2" -lt $((line * 16 + 19)) ] ||
  fail "the mark is not on line $((line + 1)): rows $top2 to $bottom2"

xdotool key "${steps[2]}"
sleep 0.4
shot three
read -r count left3 _ < <(red_in_label "$out/three.png")
[ "$count" -gt 0 ] && [ "$left3" -gt "$left2" ] || fail "a typed step left the mark at $left2 (now $left3)"

# The fourth step on the stage's keys with the mouse (a chord's first letter typed with it).
# Client-area x of the keys' centres A..Z on their top faces, at y 346.
kx=(80 104 129 153 178 203 227 251 275 298 320 341 362 384 407 430 452 476 500 524 549 573 597 621 645 671)
step=${steps[3]}
[ "${#step}" -gt 1 ] && xdotool key "${step%%+*}"
letter=${step##*+}
i=$(($(printf '%d' "'${letter^^}") - 65))
xdotool mousemove --window "$WID" "${kx[$i]}" 346 click 1
sleep 0.4
shot four
read -r count left4 _ < <(red_in_label "$out/four.png")
[ "$count" -gt 0 ] && [ "$left4" -gt "$left3" ] || fail "a click on key ${letter^^} left the mark at $left3 (now $left4)"

xdotool key Escape
wait_exit "$pid" 5
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
echo "score follow: ok (marks at $left2, $left3, $left4)"
