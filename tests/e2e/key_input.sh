#!/usr/bin/env bash
# Keys as the keyboard has them, in the real program: every key reaches the stage (a held
# letter sounds again on each key-down after a key-up, whatever the keys), the letters held
# are the keys physically held (not what events said: a key-up swallowed by the song menu or
# sent to another window leaves nothing held), and letters follow the layout and the
# keyboard group in use.
# Notes are counted with the program's own trace of the notes it started; letters in a
# layout are seen as the key that looks down while the physical key is held.
# Usage: key_input.sh VELMORA KEY_SENDER
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
sender=$2
make_work_folder
capture_sound_to $out/capture.f32
export VELMORA_TRACE_START=1
pid=""
other_pid=""
trap 'kill $pid $other_pid 2>/dev/null; setxkbmap us; rm -rf "$out"' EXIT

# Without auto-repeat every key-down is one this script sent.
xset r off
xmessage -geometry +1000+900 -name velmora-keys other &
other_pid=$!
other=$(find_window 10 --onlyvisible --classname velmora-keys)
[ -n "$other" ] || fail "no other window to activate"

start_program() {
  "$exe" >"$out/stdout" 2>"$out/stderr" &
  pid=$!
  wait_velmora_window "$out/stderr"
  sleep 2.4  # past the reveal and the focus click
  kill -0 "$pid" 2>/dev/null || fail "the program ended at start: $(cat "$out/stderr")"
}
# Ends the program with Esc and checks the notes it started against $1; $2 names the case.
notes_started_are() {
  xdotool key Escape
  wait_exit "$pid" 5
  [ "$RC" = 0 ] || fail "$2: exit code after Esc: $RC; $(tail -n 20 "$out/stderr")"
  pid=""
  local started
  started=$(sed -n 's/^velmora: notes started \([0-9]*\)$/\1/p' "$out/stderr")
  expect_eq "$started" "$1" "$2: notes started"
  echo "$2: $started notes"
}
# Waits up to 2 s for Caps Lock to be $1 (the window turns it on and off with activation).
caps_becomes() {
  local i
  for ((i = 0; i < 40; i++)); do [ "$(caps_from_xset)" = "$1" ] && return 0; sleep 0.05; done
  fail "Caps Lock did not turn $1"
}

# Every kind of key: after the first key-up lets A up, each key-down finds A held again.
start_program
xdotool keydown a
sleep 0.2
for k in comma comma comma; do xdotool key "$k"; sleep 0.15; done
xdotool keyup a
sleep 0.2
notes_started_are 3 "A held through three commas"

start_program
xdotool keydown a
sleep 0.2
for k in F5 KP_1 Home Shift_R Menu bracketleft minus Next; do xdotool key "$k"; sleep 0.15; done
xdotool keyup a
sleep 0.2
notes_started_are 8 "A held through keys of every kind"

# A let go while the song menu is open: the menu's own loop takes its key-up.
start_program
xdotool keydown a
sleep 0.2
xdotool mousemove --window "$WID" 300 28 click 1
for _ in $(seq 1 60); do [ -n "$(popup_window 300)" ] && break; sleep 0.05; done
[ -n "$(popup_window 300)" ] || fail "the song menu did not show"
xdotool keyup a
sleep 0.1
xdotool key Escape
for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
[ -z "$(popup_window 300)" ] || fail "the song menu stayed open after Esc"
for k in b c space; do xdotool key "$k"; sleep 0.2; done
notes_started_are 3 "A let go while the menu was open, then b c space"

# Activation lost while a key is held. Let go meanwhile, it is up: A, then B only.
start_program
xdotool keydown a
sleep 0.2
xdotool windowactivate --sync "$other"
caps_becomes off
xdotool keyup a
xdotool windowactivate --sync "$WID"
caps_becomes on
for k in space b; do xdotool key "$k"; sleep 0.2; done
notes_started_are 2 "A let go while another window was active, then space b"

# Held throughout, it is still held: the key-up SDL reports as the window loses the keyboard
# lets A up, the Caps Lock press the window makes on activation finds it held (A again), its
# key-up lets it up, and the space bar finds it held once more.
start_program
xdotool keydown a
sleep 0.2
xdotool windowactivate --sync "$other"
caps_becomes off
xdotool windowactivate --sync "$WID"
caps_becomes on
xdotool key space
sleep 0.2
xdotool keyup a
sleep 0.2
notes_started_are 3 "A held while another window was active, then space"

# Letters by key in four layouts, switched while the program runs. Keys by their X key
# codes (evdev): 24 where US has Q, 38 A, 47 the semicolon, 58 M, 52 Z, 29 Y, 31 I.
# Client-area x of the keys' centres A..Z on their top faces, at y 346.
kx=(80 104 129 153 178 203 227 251 275 298 320 341 362 384 407 430 452 476 500 524 549 573 597 621 645 671)
letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
pixels() {
  local format="" x
  for x in "${kx[@]}"; do format+="%[pixel:p{$x,346}] "; done
  import -window "$WID" "$out/shot.png"
  convert "$out/shot.png" -format "$format" info:
}
# The letters whose keys look down in the window, against the keys at rest: once some key
# does, or "-" when none has within a second (a loaded machine may draw late).
keys_down() {
  local now i try down=""
  for ((try = 0; try < 10; try++)); do
    read -r -a now <<<"$(pixels)"
    for ((i = 0; i < 26; i++)); do [ "${now[$i]}" = "${rest[$i]}" ] || down+=${letters:$i:1}; done
    [ -n "$down" ] && break
    sleep 0.1
  done
  echo "${down:--}"
}
start_program
read -r -a rest <<<"$(pixels)"
for layout in "us Q A - M Z Y I" "fr A Q M - W Y I" "ru Q A - M Z Y I" "de Q A - M Y Z I"; do
  read -r name expected <<<"$layout"
  setxkbmap "$name" || fail "setxkbmap $name"
  sleep 0.3
  got=""
  for code in 24 38 47 58 52 29 31; do
    xdotool keydown "$code"
    sleep 0.1
    got+="$(keys_down) "
    xdotool keyup "$code"
    sleep 0.15
  done
  expect_eq "${got% }" "$expected" "keys 24 38 47 58 52 29 31 in layout $name"
  echo "layout $name: $got"
done
# Two layouts in one keymap: a switch between them changes no mapping, only the keyboard
# group; the letters follow it at once.
setxkbmap -layout us,fr || fail "setxkbmap us,fr"
sleep 0.3
got=""
for group in 0 1 0; do
  echo "group $group" | "$sender" >/dev/null || fail "key_sender could not lock group $group"
  sleep 0.15
  xdotool keydown 24
  sleep 0.1
  got+="$(keys_down) "
  xdotool keyup 24
  sleep 0.15
done
expect_eq "${got% }" "Q A Q" "key 24 in groups us, fr, us"
xdotool key Escape
wait_exit "$pid" 5
pid=""
echo "key input: ok"
