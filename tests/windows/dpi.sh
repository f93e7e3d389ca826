#!/usr/bin/env bash
# The Windows program under Wine on a monitor at 200 % (192 pixels per inch, Wine's
# LogPixels): aware of the monitor's DPI by its manifest, it takes scale 2. Its client area
# holds the window's whole picture at twice the size; a click on a key at its doubled place
# sounds that key (captured through SDL's disk driver, checked by note_capture_check); the
# stage's keyboard looks as in the Linux window's golden picture at scale 2; the menu button
# at its doubled place opens the song menu; Esc ends it with exit code 0.
# The prefix's DPI is set for this run alone and put back as it was however the run ends.
# Usage: with-x --screen 2560x1600 dpi.sh VELMORA_EXE WINE_PREFIX NOTE_CAPTURE_CHECK GOLDEN@2X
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
capture_sound_to "$out/capture.f32"
export SDL_DISKAUDIOFILE
SDL_DISKAUDIOFILE=$(winepath -w "$out/capture.f32")
size() { stat -c %s "$out/capture.f32" 2>/dev/null || echo 0; }

# Wine's DPI: the current configuration's LogPixels (96 unless set).
dpi_key='HKCC\Software\Fonts'
set_dpi() {
  wine reg add "$dpi_key" /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 &&
    wineserver --wait
}
was=$(wine reg query "$dpi_key" /v LogPixels 2>/dev/null | tr -d '\r' |
  awk '$1 == "LogPixels" { print $3 }')
was=$((${was:-96}))  # reg gives it in hexadecimal
pid=""
finish() {
  kill $pid 2>/dev/null
  wineserver --kill 2>/dev/null
  set_dpi "$was"
  rm -rf "$out"
}
trap finish EXIT
trap 'exit 1' INT TERM
set_dpi 192 || fail "Wine's DPI could not be set"

xset r off
wine "$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr" 30
# The outer size, 1504 x 1144, less Wine's frame at this DPI: at least the window's picture,
# 1492 x 1086.
read -r w h < <(client_size "$WID" | tr x ' ')
[ "$w" -ge 1492 ] && [ "$h" -ge 1086 ] && [ "$w" -lt 1504 ] && [ "$h" -lt 1144 ] ||
  fail "client size ${w}x$h at 192 dpi, not scale 2's: $(cat "$out/stderr")"
echo "client area at 192 dpi: ${w}x$h"
sleep 2.4  # past the reveal and the focus click
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"

# --- The stage drawn whole at twice the size: the keyboard's strip below the score panel as
# in the Linux window at scale 2; the client area being taller here, the stage may sit a
# little lower, so the best of a few vertical offsets counts ---
import -window "$WID" "$out/stage.png" || fail "no screenshot"
best=$(keyboard_strip_differs "$out/stage.png" "$golden" 2)
[ "$best" -le 8000 ] || fail "the keyboard differs from the Linux window's in $best of 532800 pixels"
echo "stage at scale 2: the keyboard strip differs from the Linux window's in $best of 532800 pixels"

# --- Keys clicked at their doubled places: A, M and Z on their top faces ---
for key in "A 80" "M 362" "Z 671"; do
  read -r letter x <<<"$key"
  noted_press "$letter" mousemove --window "$WID" $((2 * x)) $((2 * 346)) click 1
  sleep 1
done
sleep 2  # the last note to its end

# --- The menu button at its doubled place opens the song menu ---
read -r cx cy < <(client_origin "$WID")
xdotool mousemove --sync $((cx + 2 * (252 + 40))) $((cy + 2 * (11 + 15))) click 1
wait_menu_popup
xdotool key Escape
for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
[ -z "$(popup_window 300)" ] || fail "Esc left the menu open"

activate "$WID"
xdotool key Escape
wait_exit "$pid" 10
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
"$check" "$out/capture.f32" - "$out/presses" ||
  fail "the notes of the clicked keys (presses: $(tr '\n' ' ' <"$out/presses"))"
echo "windows at 192 dpi: ok"
