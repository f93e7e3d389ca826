#!/usr/bin/env bash
# Soak run: random key and mouse events against the real program in a virtual X server,
# at up to 50 a second: letters down and up, other keys, clicks and drags on the keys,
# clicks on the score panel, the song menu opened and an item chosen or the menu closed,
# the window deactivated and activated again. Afterwards the program must still run, show
# every key up, sound a key that is typed, have started exactly the notes the presses called
# for, and end with exit code 0 on Esc. Prints its memory along the way.
# Usage: soak.sh VELMORA NOTE_CAPTURE_CHECK [EVENTS [SEED]]   (10,000 events by default)
set -uo pipefail
if [ -z "${VELMORA_SOAK_IN_X:-}" ]; then
  VELMORA_SOAK_IN_X=1 exec "$(dirname "$0")/../e2e/with-x" "$0" "$@"
fi
. "$(dirname "$0")/../e2e/lib.sh"
exe=$1
check=$2
events=${3:-10000}
seed=${4:-$RANDOM}
make_work_folder
capture_sound_to $out/capture.f32
export VELMORA_TRACE_START=1
pid=""
probe_pid=""
trap 'kill $pid $probe_pid 2>/dev/null; rm -rf "$out"' EXIT

rss_mb() { awk '$1 == "VmRSS:" {printf "%.1f", $2 / 1024}' "/proc/$pid/status"; }
# The 26 keys at rest, as the window shows them (client area).
keys_area() { convert "$1" -crop 700x80+20+315 +repage "$2"; }

echo "soak: $events events, seed $seed"
# Without auto-repeat every key-down is one the run sent, so the notes it calls for are known.
xset r off
xmessage -geometry +1000+900 -name velmora-soak other &
probe_pid=$!
other=$(timeout 10 xdotool search --sync --onlyvisible --classname velmora-soak | head -n1)
[ -n "$other" ] || fail "no other window to activate"

"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr"
sleep 2.4
kill -0 "$pid" 2>/dev/null || fail "the program ended at start: $(cat "$out/stderr")"
import -window "$WID" "$out/rest.png"
keys_area "$out/rest.png" "$out/rest-keys.png"
rss_start=$(rss_mb)
origin=$(client_origin "$WID")

# The events, in xdotool scripts of up to 100 steps each, and the notes they call for. Each step
# is one event followed by 20 ms; positions are in the window's client area (key centres on
# the keys' top faces, which no other key covers, down or up). The stage's rules: a key-down
# presses every key whose letter is held and which looks up; any key-up makes all keys look
# up; a mouse press presses the key under it if up, its release lets that key up.
awk -v n="$events" -v seed="$seed" -v dir="$out" -v wid="$WID" -v other="$other" '
  function letter(i) { return substr("abcdefghijklmnopqrstuvwxyz", i + 1, 1) }
  function emit(line) { print line > chunk }
  function at(x, y) { emit("mousemove --window " wid " " x " " y) }
  function press(i) { if (!down[i]) { down[i] = 1; notes++ } }
  function all_up(i) { for (i = 0; i < 26; i++) down[i] = 0 }
  function keydown_event(i) { for (i = 0; i < 26; i++) if (held[i]) press(i) }
  function key_up(i) { emit("keyup --delay 0 " letter(i)); held[i] = 0; nheld--; all_up() }
  function release_held(i) { for (i = 0; i < 26; i++) if (held[i]) key_up(i) }
  BEGIN {
    srand(seed)
    split("80 104 129 153 178 203 227 251 275 298 320 341 362 384 407 430 452 476 500 524 549 573 597 621 645 671", kx, " ")
    for (e = 0; e < n; e++) {
      if (e % 100 == 0) { close(chunk); chunk = sprintf("%s/chunk-%05d.xdo", dir, ++chunks) }
      r = rand()
      if (r < 0.40) {                       # a letter goes down, or one held goes up
        i = int(rand() * 26)
        if (held[i]) key_up(i)
        else if (nheld < 3) {
          emit("keydown --delay 0 " letter(i)); held[i] = 1; nheld++; keydown_event()
        } else release_held()
      } else if (r < 0.55) {                # some held letter goes up
        if (nheld == 0) at(int(rand() * 740), int(rand() * 540))
        else { for (i = 0; !held[i]; i++); key_up(i) }
      } else if (r < 0.60) {                # a key that is no letter
        emit("key --delay 0 space"); keydown_event(); all_up()
      } else if (r < 0.79) {                # a click on a key
        i = int(rand() * 26)
        at(kx[i + 1], 346); emit("click --delay 0 1"); press(i); down[i] = 0
      } else if (r < 0.84) {                # a drag from one key over others
        i = int(rand() * 26); j = int(rand() * 26)
        at(kx[i + 1], 346); emit("mousedown 1"); emit("sleep 0.02")
        at(kx[j + 1], 346); emit("sleep 0.02"); emit("mouseup 1"); press(i); down[i] = 0
      } else if (r < 0.85) {                # a click on the panel, its score text or its title
        # A press on the panel asks the window manager to move the window. One that took the
        # request up only once a later press was down would move the window with that press
        # (or keep it from the stage), so the next event waits.
        at(270 + int(rand() * 200), 45 + int(rand() * 240))
        emit("mousedown 1"); emit("sleep 0.05"); emit("mouseup 1"); emit("sleep 0.5")
      } else if (r < 0.87) {                # the song menu: an item chosen, or closed
        # Done by the runner, which waits for the menu to show and to go: a click meant for
        # an item that came before the menu would land on the panel.
        release_held()
        close(chunk); chunk = sprintf("%s/chunk-%05d.menu", dir, ++chunks)
        if (rand() < 0.7) emit("choose " int(rand() * 37)); else emit("close")
        close(chunk); chunk = sprintf("%s/chunk-%05d.xdo", dir, ++chunks)
      } else if (r < 0.89) {                # another window active, then this one again
        release_held()
        # Done by the runner, which waits for the Caps Lock presses that the program sends
        # on each change: the stage hears them as key events.
        close(chunk); chunk = sprintf("%s/chunk-%05d.focus", dir, ++chunks); emit("")
        close(chunk); chunk = sprintf("%s/chunk-%05d.xdo", dir, ++chunks)
      } else {                              # the pointer wanders
        at(int(rand() * 740), int(rand() * 540))
      }
      emit("sleep 0.02")
    }
    release_held()
    emit("key --delay 0 space")
    print notes > (dir "/expected")
  }'
expected=$(cat "$out/expected")

# The scripts one after the other; between them the program must be alive and in place.
started=$(date +%s)
last_sample=0
samples=()
# Waits up to 2 s for Caps Lock to be $1.
caps_becomes() {
  local i
  for ((i = 0; i < 40; i++)); do [ "$(caps_from_xset)" = "$1" ] && return 0; sleep 0.05; done
  fail "Caps Lock did not turn $1 on an activation change"
}
# Waits up to 3 s for the song menu to show (sets POPUP) or, with "gone", to go; $2 tells
# what was done with it.
wait_menu() {
  local i
  for ((i = 0; i < 60; i++)); do
    POPUP=$(popup_window 300 2>/dev/null)
    if [ "${1:-}" = gone ]; then [ -z "$POPUP" ] && return 0; else [ -n "$POPUP" ] && return 0; fi
    sleep 0.05
  done
  if [ "${1:-}" = gone ]; then fail "the song menu stayed open: ${2:-}"; fi
  fail "the song menu did not show"
}
for chunk in "$out"/chunk-*; do
  case "$chunk" in
    *.menu)
      xdotool mousemove --window "$WID" 300 28 click --delay 0 1
      wait_menu
      read -r action item <"$chunk"
      if [ "$action" = choose ]; then
        # 37 items of one height between the menu's frame and padding (3 pixels each side).
        read -r mx my < <(client_origin "$POPUP")
        size=$(client_size "$POPUP")
        mh=${size#*x}
        # Press and release at the same instant: such a release once reached the program
        # attributed to the main window and left the menu open.
        xdotool mousemove --sync $((mx + ${size%x*} / 2)) $((my + 3 + (2 * item + 1) * (mh - 6) / 74)) \
          click --delay 0 1
      else
        xdotool mousemove --window "$WID" 100 100 click --delay 0 1
      fi
      wait_menu gone "$action $item, the menu at $(client_origin "$POPUP"), $(client_size "$POPUP")"
      ;;
    *.focus)
      xdotool windowactivate --sync "$other"
      caps_becomes off
      xdotool windowactivate --sync "$WID"
      caps_becomes on
      ;;
    *) xdotool "$chunk" || fail "xdotool failed on $(basename "$chunk")" ;;
  esac
  kill -0 "$pid" 2>/dev/null || fail "the program ended during $(basename "$chunk"): $(tail -n 40 "$out/stderr")"
  where=$(client_origin "$WID")
  [ "$where" = "$origin" ] || fail "the window moved to $where during $(basename "$chunk")"
  now=$(date +%s)
  if [ $((now - last_sample)) -ge 10 ]; then
    last_sample=$now
    samples+=("$((now - started))s:$(rss_mb)MB")
  fi
done
echo "rss during the run: ${samples[*]}"
sleep 2
kill -0 "$pid" 2>/dev/null || fail "the program ended during the run: $(tail -n 40 "$out/stderr")"
rss_end=$(rss_mb)
echo "rss: start ${rss_start} MB, end ${rss_end} MB, after $(($(date +%s) - started)) s"

# No key is left looking down after the last key-up.
xdotool windowactivate --sync "$WID"
sleep 0.3
import -window "$WID" "$out/end.png"
keys_area "$out/end.png" "$out/end-keys.png"
left=$(differing "$out/end-keys.png" "$out/rest-keys.png")
[ "$left" -le 20 ] || fail "after the last key-up the keys differ from rest in $left pixels"

# Still answering: a typed key sounds, heard in the capture from just before its press on
# (nothing has sounded for three seconds, so only its own note may be there). The capture
# is kept whole through the run: while the audio thread sleeps its size is where the next
# note will be written, which an emptied file would no longer tell.
sleep 3
before=$(size)
xdotool key a
after=$(size)
expected=$((expected + 1))
sleep 3.2
tail -c +$((before + 1)) "$SDL_DISKAUDIOFILE" >"$out/last.f32"
echo "A 0 $((after - before))" >"$out/presses"
"$check" "$out/last.f32" - "$out/presses" >"$out/check" 2>&1 ||
  fail "the key typed after the run: $(cat "$out/check")"

xdotool key Escape
wait_exit "$pid" 10
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 40 "$out/stderr")"
pid=""
notes=$(sed -n 's/^velmora: notes started //p' "$out/stderr")
echo "notes started: ${notes:-?}, called for: $expected"
expect_eq "$notes" "$expected" "notes started by the run's presses"
echo "soak: ok"
