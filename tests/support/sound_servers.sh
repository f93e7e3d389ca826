# Private sound servers for benchmarks and tests (sourced): each starts on a socket of its
# own in a folder of its own, with null sinks to listen on, and tells its clients where it
# is. A kind of server is a pair of functions:
#   server_start_KIND DIR SINK[:RATE]...  the first sink is the default; 48000 Hz unless told.
#                                         Afterwards PULSE_SERVER is exported for clients and
#                                         a sink's monitor, SINK.monitor, can be recorded.
#   server_stop_KIND                      ends it; started again with the same DIR, it comes
#                                         back on the same socket (a device that returns).

sound_server_pid=""

# PulseAudio: a second server as the same user needs a runtime folder of its own.
server_start_pulse() {
  local dir=$1 sink name rate
  shift
  mkdir -p "$dir/runtime"
  {
    echo "load-module module-native-protocol-unix socket=$dir/socket auth-anonymous=1"
    for sink in "$@"; do
      name=${sink%%:*}
      rate=${sink#*:}
      [ "$rate" != "$sink" ] || rate=48000
      echo "load-module module-null-sink sink_name=$name rate=$rate channels=2" \
        "sink_properties=device.description=$name"
    done
    echo "set-default-sink ${1%%:*}"
  } >"$dir/server.pa"
  rm -f "$dir/socket"
  PULSE_RUNTIME_PATH=$dir/runtime pulseaudio -n -F "$dir/server.pa" --use-pid-file=false \
    --exit-idle-time=-1 --daemonize=no --realtime=false --high-priority=false \
    --log-target=stderr >>"$dir/server.log" 2>&1 &
  sound_server_pid=$!
  export PULSE_SERVER=unix:$dir/socket
  local i
  for ((i = 0; i < 100; i++)); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$sound_server_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "sound_servers: PulseAudio did not start: $(tail -n 5 "$dir/server.log")" >&2
  return 1
}

server_stop_pulse() {
  [ -n "$sound_server_pid" ] || return 0
  kill "$sound_server_pid" 2>/dev/null
  wait "$sound_server_pid" 2>/dev/null
  sound_server_pid=""
}
