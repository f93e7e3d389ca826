#!/usr/bin/env bash
# Press-to-heard: the time from a key going down to its note heard, for each program named,
# through a private sound server of each kind listed: an XTest key press, a recorder on the
# server's null sink's monitor, the onset at -40 dBFS. On PulseAudio the recorder reads
# 64-frame fragments, the program's own block; on PipeWire it takes each cycle's samples on
# the graph's thread and asks for the longest quantum, so the graph runs at the quantum the
# program asks for, and the quanta it ran at are printed. Each program is measured twice
# with 20 presses: 3 s apart, each note starting from silence (the output idle), and 2.7 s
# apart, each note starting as the last one ends (the output running). Prints, judges
# nothing.
# Usage: press_to_heard.sh PROGRAM... [-- PRESSES]
#   A PROGRAM ending in .exe runs under Wine in the Windows tests' prefix
#   (VELMORA_WINE_PREFIX, build/windows-i686/wine-prefix), from a folder that holds its DLLs
#   (the package's Velmora/); any other runs as it is. E.g.
#   tests/bench/press_to_heard.sh build/default/app/velmora \
#     build/windows-i686/package/Velmora/velmora.exe
#   VELMORA_BENCH_SERVERS: the server kinds, "pulse pipewire" unless told (each a kind of
#   tests/support/sound_servers.sh). The Linux program takes what it takes by itself: on
#   PipeWire, SDL's native PipeWire driver; a Windows program plays through PipeWire's
#   PulseAudio service.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ -z "${VELMORA_BENCH_IN_X:-}" ]; then
  VELMORA_BENCH_IN_X=1 exec "$root/tests/e2e/with-x" "$0" "$@"
fi
. "$root/tests/e2e/lib.sh"
. "$root/tests/support/sound_servers.sh"
programs=()
presses=20
while [ $# -gt 0 ]; do
  case "$1" in
    --) presses=${2:-20}; break ;;
    *) programs+=("$(realpath "$1")"); shift ;;
  esac
done
[ ${#programs[@]} -gt 0 ] || { echo "usage: press_to_heard.sh PROGRAM... [-- PRESSES]" >&2; exit 2; }
tool=${VELMORA_PRESS_TO_HEARD:-$root/build/default/tests/bench/press_to_heard}
[ -x "$tool" ] || { echo "press_to_heard: no $tool: build the default preset first" >&2; exit 1; }
key=x  # a note whose tail is below the onset level by 2.7 s, so both spacings hear it alone
work=$(mktemp -d)
pid=""
# Wine's server is ended only in the prefix this script chose (WINEPREFIX, set for a .exe).
kinds=${VELMORA_BENCH_SERVERS:-pulse pipewire}
trap 'kill $pid 2>/dev/null; for kind in $kinds; do server_stop_$kind; done
  [ -z "${WINEPREFIX:-}" ] || wineserver --kill 2>/dev/null; rm -rf "$work"' EXIT

# utime + stime of a process, all its threads, in clock ticks (fields 14 and 15 of its stat,
# counted after the command name, which may hold spaces).
cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# The share of one core the process used over SECONDS of wall-clock time.
idle_cpu() {
  local before start end
  before=$(cpu_ticks "$1")
  start=$(date +%s%N)
  sleep "$2"
  end=$(date +%s%N)
  awk -v t="$(( $(cpu_ticks "$1") - before ))" -v k="$(getconf CLK_TCK)" -v w="$(( end - start ))" \
    'BEGIN { printf "%.2f %%", 100 * t / k / (w / 1e9) }'
}

# How the server sees the program's stream. PulseAudio: its buffer and the sink's latency.
server_view_pulse() {
  pactl list sink-inputs 2>/dev/null | sed -n 's/^\s*Buffer Latency: \([0-9]*\) usec/\1/p;
    s/^\s*Sink Latency: \([0-9]*\) usec/\1/p' | paste -sd' ' |
    awk 'NF >= 2 { printf "buffer %.1f ms, sink %.1f ms", $1 / 1000, $2 / 1000 }'
}
# PipeWire: the latency each playback stream asks for, and its client's API (the graph's
# quantum is the recorder's to tell).
server_view_pipewire() {
  pw-dump 2>/dev/null | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    p = o.get("info", {}).get("props", {})
    if o.get("type", "").endswith(":Node") and p.get("media.class") == "Stream/Output/Audio":
        print("node.latency", p.get("node.latency"), p.get("client.api", "native"))' | paste -sd,
}

# --- One row: a server and a program ---
rows=()
measure() {
  local kind=$1 exe=$2 name
  name=$(basename "$(dirname "$exe")")/$(basename "$exe")
  server_start_$kind "$work/$kind" bench || { rows+=("$name|$kind|server did not start"); return; }
  local monitor
  monitor=$(server_monitor_$kind bench)
  local launcher=()
  if [[ "$exe" == *.exe ]]; then
    . "$root/tests/windows/wine_env.sh"
    wine_prefix "${VELMORA_WINE_PREFIX:-$root/build/windows-i686/wine-prefix}" || return
    rm -f "$WINEPREFIX/drive_c/users/$(id -un)/Temp/vlmr.swf"
    launcher=(wine)
  fi
  mkdir -p "$work/tmp"
  TMPDIR=$work/tmp VELMORA_TRACE_START=1 "${launcher[@]}" "$exe" >/dev/null 2>"$work/stderr" &
  pid=$!
  wait_velmora_window "$work/stderr" 60
  sleep 3  # past the reveal and the focus click
  activate "$WID"
  local output view silence sounding idle quantum
  # Nothing has sounded yet: what an open output costs while nothing plays.
  idle=$(idle_cpu "$pid" 10)
  output=$(sed -n 's/^velmora: sound output: //p' "$work/stderr" | head -n1 | tr -d '\r')
  # The server's view is taken a second into the second run, its first note sounding.
  (sleep $((presses * 3 + 3)) && server_view_$kind >"$work/view") &
  local viewer=$!
  "$tool" "$monitor" "$key" "$presses" 3.0 2.7 >"$work/presses" 2>&1
  wait "$viewer"
  view=$(cat "$work/view")
  summary() {
    sed -n 's/^heard \([0-9]*\) of [0-9]* median \([0-9.]*\) worst \([0-9.]*\).*/\2 \3 (\1)/p' \
      "$work/presses" | sed -n "$1p"
  }
  silence=$(summary 1)
  sounding=$(summary 2)
  quantum=$(sed -n 's/^graph quantum //p' "$work/presses")
  [ -z "$quantum" ] || view+=", quantum $quantum"
  {
    echo "--- $name on $kind"
    cat "$work/presses"
  } >>"$work/details"
  activate "$WID"
  xdotool key Escape
  wait_exit "$pid" 15
  [ "$RC" != running ] || kill "$pid" 2>/dev/null
  pid=""
  [ -z "${launcher[*]}" ] || wineserver --wait 2>/dev/null
  server_stop_$kind
  rows+=("$name|$kind|${silence:-not heard}|${sounding:-not heard}|$idle|${view:-?}|${output:-(no trace of the output)}")
}

# The server alone: the recorder hears a click that a native stream plays on the graph's own
# thread in the first cycle after each "press", at the program's 64-frame quantum. What that
# takes is the server's and the recorder's share of a program's figure (PipeWire only).
measure_click() {
  local kind=$1 silence sounding quantum
  server_start_$kind "$work/$kind" bench || return
  "$tool" "$(server_monitor_$kind bench)" click "$presses" 3.0 2.7 >"$work/presses" 2>&1
  { echo "--- a click on $kind"; cat "$work/presses"; } >>"$work/details"
  server_stop_$kind
  silence=$(sed -n 's/^heard \([0-9]*\) of [0-9]* median \([0-9.]*\) worst \([0-9.]*\).*/\2 \3 (\1)/p' \
    "$work/presses" | paste -sd'|')
  quantum=$(sed -n 's/^graph quantum //p' "$work/presses")
  rows+=("(the server alone: a click)|$kind|${silence:-not heard|not heard}|-|quantum ${quantum:-?}|a native stream, 64-frame blocks")
}

xset r off
for kind in $kinds; do
  [ "$kind" != pipewire ] || measure_click "$kind"
  for exe in "${programs[@]}"; do measure "$kind" "$exe"; done
done

cat "$work/details"
echo
echo "press to heard, $presses presses of ${key^^} each, onset at -40 dBFS: median and worst in ms (presses heard)"
echo "and the program's CPU over 10 s before the first press, as a share of one core"
printf '%-28s %-9s %-20s %-23s %-9s %-28s %s\n' program server "from silence (3 s)" \
  "as a note ends (2.7 s)" "idle CPU" "the server's view" "the program's output"
for row in "${rows[@]}"; do
  IFS='|' read -r name kind silence sounding idle view output <<<"$row"
  printf '%-28s %-9s %-20s %-23s %-9s %-28s %s\n' "$name" "$kind" "$silence" "$sounding" "$idle" \
    "$view" "$output"
done
