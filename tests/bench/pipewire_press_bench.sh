#!/usr/bin/env bash
# Press to heard through the sound servers of Linux desktops, side by side: PipeWire through
# SDL's own PipeWire driver (what the program takes where PipeWire runs), PipeWire through
# its PulseAudio service (SDL's pulseaudio driver), and plain PulseAudio. Each server is a
# private one with a null sink (PipeWire: tests/support/pipewire_server.sh), the sink's
# monitor is recorded, letters are pressed with XTest (key_sender says when the X server had
# each press), and a press counts as heard at the first recorded sample at -40 dBFS; the
# recorder's pieces tell when each sample reached it. Figures include the recorder's own
# path (on PipeWire one quantum of the graph, on PulseAudio a 1 ms block); it prints and
# judges nothing.
#
# Run it inside a virtual X server of its own, on the optimised build:
#   tests/e2e/with-x tests/bench/pipewire_press_bench.sh build/default/app/velmora \
#     build/default/tests/e2e/key_sender build/default/tests/e2e/stream_recorder [PRESSES]
# PRESSES (default 20) are made 3 s apart, each note heard out before the next.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/pipewire_server.sh"
exe=$(realpath "$1")
sender=$(realpath "$2")
recorder=$(realpath "$3")
presses=${4:-20}
export LC_ALL=C
work=$(mktemp -d)
trap 'pipewire_server_stop; [ -z "${pulse_pid:-}" ] || kill "$pulse_pid" 2>/dev/null; rm -rf "$work"' EXIT
export TMPDIR=$work
unset SDL_AUDIODRIVER

# One row: starts the program with the environment given, records the monitor with the
# command given, presses, and prints the figures. Usage: row NAME RECORD_COMMAND -- ENV...
row() {
  local name=$1 record=$2 dir=$work/$3
  shift 3
  mkdir -p "$dir"
  mkfifo "$dir/stream"
  "$recorder" "$dir/stream" "$dir/capture.f32" "$dir/clock" &
  local recorder_pid=$!
  eval "exec $record" >"$dir/stream" 2>"$dir/record.log" &
  local record_pid=$!
  env "$@" "$exe" >/dev/null 2>"$dir/stderr" &
  local pid=$!
  local wid=""
  for _ in $(seq 1 200); do
    wid=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    sleep 0.05
  done
  [ -n "$wid" ] || { echo "$name: no window: $(cat "$dir/stderr")" >&2; return 1; }
  sleep 2.5  # past the reveal and the focus click
  coproc SENDER { "$sender"; }
  local i sent
  : >"$dir/presses"
  for ((i = 0; i < presses; i++)); do
    echo "key a" >&"${SENDER[1]}"
    read -r sent <&"${SENDER[0]}"
    echo "$sent" >>"$dir/presses"
    sleep 3
  done
  exec {SENDER[1]}>&-
  xdotool key Escape
  wait "$pid"
  kill "$record_pid" 2>/dev/null
  wait "$record_pid" 2>/dev/null
  wait "$recorder_pid"
  python3 - "$name" "$dir/capture.f32" "$dir/clock" "$dir/presses" <<'PYEOF'
import array, statistics, sys
name, capture, clock, presses = sys.argv[1:]
rate = 48000
samples = array.array("f")
with open(capture, "rb") as f:
    samples.frombytes(f.read())
pieces = [(int(b) // 4, float(t)) for b, t in (l.split() for l in open(clock))]
def time_of(frame):  # when the recorder had the frame: its piece's arrival, less the frames after it
    for frames, seconds in pieces:
        if frames > frame:
            return seconds - (frames - 1 - frame) / rate
    return None
def frame_at(seconds):  # the last frame the recorder had by then
    last = 0
    for frames, t in pieces:
        if t > seconds:
            break
        last = frames
    return last
delays = []
for line in open(presses):
    before, after = map(float, line.split())
    start = frame_at(before - 0.005)
    onset = next((i for i in range(start, len(samples)) if abs(samples[i]) >= 0.01), None)
    if onset is None:
        continue
    t = time_of(onset)
    if t is not None:
        delays.append(1000 * (t - after))
if delays:
    print(f"{name:<32} median {statistics.median(delays):6.1f} ms  fastest {min(delays):6.1f}"
          f"  slowest {max(delays):6.1f}  over {len(delays)} presses")
else:
    print(f"{name:<32} nothing heard")
PYEOF
  grep -v -e CRITICAL -e '^velmora: stage' "$dir/stderr" | head -n 3
}

# The recorder asks for the longest quantum, so that the graph runs at the program's own:
# a recorder asking for less would speed up the PulseAudio service's row.
monitor_pw="pw-record --target $PIPEWIRE_SINK -P '{ stream.capture.sink = true }' --rate 48000 --channels 1 --format f32 --latency 2048 -"
mkdir "$work/pipewire"
pipewire_server_start "$work/pipewire" pulse || exit 1
row "PipeWire, SDL's pipewire driver" "$monitor_pw" native
row "PipeWire, its PulseAudio service" "$monitor_pw" pipewire-pulse SDL_AUDIODRIVER=pulseaudio
pipewire_server_stop
unset PULSE_SERVER

# Plain PulseAudio: a server of its own, with its own runtime folder and a mono null sink.
mkdir -p "$work/pulse/run"
cat >"$work/pulse/server.pa" <<EOF
load-module module-native-protocol-unix socket=$work/pulse/run/native auth-anonymous=1
load-module module-null-sink sink_name=velmora_null rate=48000 channels=1
set-default-sink velmora_null
EOF
PULSE_RUNTIME_PATH=$work/pulse/run HOME=$work/pulse pulseaudio -n -F "$work/pulse/server.pa" \
  --use-pid-file=false --exit-idle-time=-1 --daemonize=no >"$work/pulse/server.log" 2>&1 &
pulse_pid=$!
export PULSE_SERVER=unix:$work/pulse/run/native
for _ in $(seq 1 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
row "PulseAudio" "parec -d velmora_null.monitor --raw --format=float32le --rate=48000 --channels=1 --latency-msec=1" pulse SDL_AUDIODRIVER=pulseaudio
