#!/usr/bin/env bash
# Letters typed into the real program sound their keys' notes: the audio is captured with
# SDL's disk driver and checked by note_capture_check (each press heard once, within 50 ms,
# as its own key's note at its pitch, and nothing else); it prints each note's time from
# press to heard. A held key with auto-repeat sounds once; a key-up makes every key look up,
# even one still held.
#
# With `pipewire` the program plays, as it chooses by itself, into a private PipeWire server
# (tests/support/pipewire_server.sh, with its PulseAudio service beside it), and the sound
# is recorded from the null sink's monitor in real time. Its stream must go through SDL's
# native PipeWire driver in 64-frame blocks, not through the PulseAudio service, and be
# named as the program; each press must be heard within 50 ms as its own key's note at its
# pitch. That the notes are made sample for sample is the disk run's to show: a 64-frame
# cycle is 1.3 ms, and a virtual machine (CI's) makes a few of them late whatever the
# scheduling, each a gap in the monitor.
# Usage: typed_notes.sh VELMORA NOTE_CAPTURE_CHECK STREAM_RECORDER KEY_SENDER [disk|pipewire]
set -uo pipefail
here=$(dirname "$0")
. "$here/lib.sh"
exe=$1
check=$2
recorder=$3
sender=$4
sound=${5:-disk}
make_work_folder
export LC_ALL=C  # a decimal point in $EPOCHREALTIME
# The sound goes into a pipe, and the recorder notes when each piece of the stream came:
# the stream's own clock, against which the presses are timed.
stream=$out/stream.fifo
mkfifo "$stream"
pid=""
recorder_pid=""
sender_pid=""
monitor_pid=""
stop_sound_server() { :; }
trap 'kill $pid $recorder_pid $sender_pid $monitor_pid 2>/dev/null; stop_sound_server; rm -rf "$out"' EXIT
"$recorder" "$stream" "$out/capture.f32" "$out/clock" &
recorder_pid=$!
checking=()
case "$sound" in
  disk) capture_sound_to "$stream" ;;
  pipewire)
    . "$here/../support/pipewire_server.sh"
    mkdir "$out/pipewire"
    pipewire_server_start "$out/pipewire" pulse || fail "no private PipeWire server"
    stop_sound_server() { pipewire_server_stop; }
    unset SDL_AUDIODRIVER
    # The monitor as the capture: mono floats at the rate the program asks for, in blocks
    # as small as the program's.
    pw-record --target "$PIPEWIRE_SINK" -P '{ stream.capture.sink = true }' --rate 48000 \
      --channels 1 --format f32 --latency 64 - >"$stream" 2>"$out/pw-record.log" &
    monitor_pid=$!
    checking=(--heard-only)
    ;;
  *) fail "unknown sound output $sound" ;;
esac
# The program's stream as the PipeWire server sees it: "LATENCY API NAME ICON", or nothing.
program_stream() {
  pw-dump 2>/dev/null | python3 -c '
import json, sys
for o in json.load(sys.stdin):
    p = o.get("info", {}).get("props", {})
    if o.get("type", "").endswith(":Node") and p.get("application.name") == "Velmora":
        print(p.get("node.latency"), p.get("client.api", "native"), p.get("media.name"),
              p.get("application.icon-name"))'
}

# The presses that must sound go through one key sender, which says when each was sent.
coproc SENDER { "$sender"; }
sender_pid=$SENDER_PID
press() {
  local sent
  echo "$1 $2" >&"${SENDER[1]}"
  read -r sent <&"${SENDER[0]}" || fail "the key sender ended"
  echo "${2^^} $sent" >>"$out/presses"
}

xset r on
xset r rate 660 25
"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr"
# Past the reveal and the focus click, which gives the stage the keyboard.
sleep 2.4
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"
[ -s "$out/capture.f32" ] || fail "no sound captured: $(cat "$out/stderr")"
if [ "$sound" = pipewire ]; then
  played=$(program_stream)
  expect_eq "$played" "64/48000 native Velmora velmora" \
    "the program's stream (latency, client API, name, icon)"
fi
import -window "$WID" "$out/rest.png"

# Single letters, with uneven gaps so that notes overlap in several ways; the octaves A, H,
# O, V and the ends of the keyboard among them.
for step in "a 0.55" "h 0.40" "o 0.70" "v 0.45" "z 0.60" "c 0.35" "m 0.50" "s 0.65" "q 0.45"; do
  read -r letter gap <<<"$step"
  press key "$letter"
  sleep "$gap"
done

# Held for 1.5 s with auto-repeat on: some twenty repeated key-downs, one note.
xset q | grep -q 'auto repeat: *on' || fail "auto-repeat is not on"
press keydown d
sleep 1.5
xdotool keyup d
sleep 0.5

# Two letters held, then one let go: both keys look down, then all look up (the one still
# held included). Without auto-repeat, so no repeat presses the held key again.
xset r off
press keydown g
sleep 0.2
press keydown e
last_press_size=$(stat -c %s "$out/capture.f32")
sleep 0.4
import -window "$WID" "$out/held.png"
xdotool keyup g
sleep 0.4
import -window "$WID" "$out/released.png"
xdotool keyup e
xset r on
# Every note to its end: the stream, which on a loaded machine is made slower than real
# time, holds the last note whole (2.8 s of frames after its press), then stops growing once
# the audio thread sleeps. A loaded machine can also stall the stream for a moment, so it
# must then stand still for a whole second. The sink's monitor never stands still: it is
# ended once it holds the last note whole.
sleep 2.8
whole=$((last_press_size + 48000 * 4 * 28 / 10))
grown=-1
still=0
for _ in $(seq 1 200); do
  size=$(stat -c %s "$out/capture.f32")
  if [ "$size" -lt "$whole" ]; then
    still=0
  elif [ "$sound" = pipewire ]; then
    break
  elif [ "$size" = "$grown" ]; then
    still=$((still + 1))
    [ "$still" -ge 4 ] && break
  else
    still=0
  fi
  grown=$size
  sleep 0.25
done

xdotool key Escape
wait_exit "$pid" 5
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
if [ -n "$monitor_pid" ]; then
  kill "$monitor_pid"
  wait "$monitor_pid"
  monitor_pid=""
fi
wait "$recorder_pid"
recorder_pid=""

down=$(differing "$out/held.png" "$out/rest.png")
[ "$down" -ge 50 ] || fail "two held keys changed only $down pixels of the window"
up=$(differing "$out/released.png" "$out/rest.png")
[ "$up" -le 20 ] || fail "after a key-up, $up pixels still differ from the keys at rest"
echo "held keys: $down pixels differ from rest; after the key-up: $up"

"$check" "${checking[@]}" "$out/capture.f32" "$out/clock" "$out/presses" || fail "the captured notes (presses: $(tr '\n' ' ' <"$out/presses"))"
echo "typed notes: ok"
