# Private sound servers for benchmarks and tests (sourced): each starts on a socket of its
# own in a folder of its own, with null sinks to listen on, and tells its clients where it
# is. A kind of server is three functions:
#   server_start_KIND DIR SINK[:RATE]...  the first sink is the default; 48000 Hz unless told.
#                                         Afterwards its clients find it through the
#                                         environment exported.
#   server_monitor_KIND SINK              prints the source that records what SINK plays, as
#                                         tests/bench/press_to_heard takes it
#   server_stop_KIND                      ends it; started again with the same DIR, it comes
#                                         back on the same socket (a device that returns).
# Kinds: pulse (PulseAudio; PULSE_SERVER exported), pipewire (PipeWire and WirePlumber with
# one mono sink at 48000 Hz and its PulseAudio service, tests/support/pipewire_server.sh;
# native clients find it through PIPEWIRE_RUNTIME_DIR, PulseAudio ones through PULSE_SERVER).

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

server_monitor_pulse() { echo "$1.monitor"; }

server_stop_pulse() {
  [ -n "$sound_server_pid" ] || return 0
  kill "$sound_server_pid" 2>/dev/null
  wait "$sound_server_pid" 2>/dev/null
  sound_server_pid=""
}

# PipeWire: the environment it exports is put back as it was when it stops, so that a
# server of another kind started afterwards is the one its clients find.
sound_servers_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_start_pipewire() {
  local dir=$1
  [ $# -eq 2 ] && [ "${2#*:}" = "$2" ] || {
    echo "sound_servers: a PipeWire server here has one sink, at 48000 Hz" >&2
    return 1
  }
  . "$sound_servers_dir/pipewire_server.sh"
  PIPEWIRE_SINK=$2
  local name
  sound_server_saved_env=()
  for name in XDG_RUNTIME_DIR PIPEWIRE_RUNTIME_DIR PULSE_SERVER; do
    [ -z "${!name+set}" ] || sound_server_saved_env+=("$name=${!name}")
  done
  sound_server_env_saved=1
  mkdir -p "$dir"
  pipewire_server_start "$dir" pulse || { server_stop_pipewire; return 1; }
}

server_monitor_pipewire() { echo "pipewire:$1"; }

server_stop_pipewire() {
  [ -n "${sound_server_env_saved:-}" ] || return 0
  pipewire_server_stop
  unset XDG_RUNTIME_DIR PIPEWIRE_RUNTIME_DIR PULSE_SERVER sound_server_env_saved
  local pair
  for pair in "${sound_server_saved_env[@]}"; do export "${pair?}"; done
}
