#!/usr/bin/env bash
# With no font installed that can draw the labels' text (here: fontconfig sees no font at
# all), the title and the score show as boxes and the program says so in one line on
# standard error, once; it runs on as before (the piano plays). With the usual fonts it says
# nothing of the kind.
# Usage: no_usable_font.sh VELMORA
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
make_work_folder
export SDL_AUDIODRIVER=dummy
export VELMORA_TRACE_START=1
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$out"' EXIT
line="no installed font can draw the song's title or score"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$out/no-fonts.conf"

# Runs the program named $1 with the environment that follows, past the reveal of the score
# panel (1.5 s after the window shows) and a few repaints; its standard error in $out/$1.err.
run() {
  local name=$1
  shift
  env "$@" "$exe" >/dev/null 2>"$out/$name.err" &
  pid=$!
  wait_velmora_window "$out/$name.err"
  sleep 2.5
  activate "$WID"  # a repaint of the labels
  sleep 0.5
  kill -0 "$pid" 2>/dev/null || fail "$name: the program ended: $(cat "$out/$name.err")"
  grep -q 'stage frame 4 drawn' "$out/$name.err" || fail "$name: the piano never played"
  kill "$pid"
  wait "$pid" 2>/dev/null
  pid=""
}

run no_fonts FONTCONFIG_FILE="$out/no-fonts.conf"
expect_eq "$(grep -c "$line" "$out/no_fonts.err")" 1 "lines saying that no font can draw the labels"
run usual_fonts
expect_eq "$(grep -c "$line" "$out/usual_fonts.err")" 0 "lines saying so with the usual fonts"
echo "no usable font: ok"
