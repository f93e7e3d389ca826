#!/usr/bin/env bash
# Eight mouse clicks on keys close together, then w, e and r typed 3 s apart: every one is
# heard as its own note (checked in the disk driver's capture by note_capture_check). The
# clicks' notes overlap five and six at a time, loud enough to be softly clipped, and the
# first letter sounds while they ring out.
# Usage: clicks_then_letters.sh VELMORA NOTE_CAPTURE_CHECK
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
check=$2
make_work_folder
capture_sound_to $out/capture.f32
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$out"' EXIT

xset r off
"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr"
sleep 2.4
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"

# Client-area x of the keys' centres A..Z on their top faces, at y 346.
kx=(80 104 129 153 178 203 227 251 275 298 320 341 362 384 407 430 452 476 500 524 549 573 597 621 645 671)
for letter in A C E G B D F H; do
  i=$(($(printf '%d' "'$letter") - 65))
  noted_press "$letter" mousemove --window "$WID" "${kx[$i]}" 346 click 1
  sleep 0.15
done
for letter in w e r; do
  noted_press "${letter^^}" key "$letter"
  sleep 3
done

xdotool key Escape
wait_exit "$pid" 5
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
"$check" "$SDL_DISKAUDIOFILE" - "$out/presses" || fail "the captured notes (presses: $(tr '\n' ' ' <"$out/presses"))"
echo "clicks then letters: ok"
