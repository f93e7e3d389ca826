# A private PipeWire sound server for tests and benchmarks: PipeWire, WirePlumber and (on
# request) pipewire-pulse, in a folder of their own, with one null sink as the only output,
# so that a program's sound can be recorded from the sink's monitor without touching the
# machine's own sound, and several runs can go side by side. Sourced, not run:
#
#   . tests/support/pipewire_server.sh
#   pipewire_server_start DIR [pulse]   # starts the servers; `pulse` adds pipewire-pulse
#   ...                                 # programs started now play into the null sink
#   pipewire_server_stop                # ends what start started (also safe to call twice)
#
# pipewire_server_start returns 0 once the null sink exists (and the pulse socket answers,
# with `pulse`), or 1 with the reason on standard error and everything it had started
# ended again; the servers' logs are DIR/*.log. It exports, for the programs started after:
#   PIPEWIRE_RUNTIME_DIR  where PipeWire's socket (pipewire-0) lies: native clients (SDL's
#                         pipewire driver, pw-record, pw-cli) find the server through it
#   XDG_RUNTIME_DIR       the same folder (WirePlumber and pipewire-pulse look there)
#   PULSE_SERVER          with `pulse`: pipewire-pulse's socket, for PulseAudio clients
#   PIPEWIRE_SINK         the null sink's node name; record it with
#                         `pw-record --target "$PIPEWIRE_SINK" -P '{ stream.capture.sink = true }'`
#                         or, with `pulse`, `parec -d "$PIPEWIRE_SINK.monitor"`
# and sets PIPEWIRE_SERVER_PIDS. DIR must exist and hold nothing of another server; it is
# not removed. Everything else (the users' settings, their D-Bus session, other PipeWire
# servers of the same user) is left alone: the configuration comes from DIR/config only,
# on top of Debian's defaults.
#
# Quanta are the ones PipeWire uses on real hardware: its defaults raise the least quantum
# to 1024 frames inside a virtual machine, which CI and test machines often are, and that
# would measure a slower server than the users have.

PIPEWIRE_SINK=velmora_null

pipewire_server_start() {
  local dir=$1 with_pulse=${2:-} i
  PIPEWIRE_SERVER_PIDS=""
  mkdir -p "$dir/run" "$dir/config/pipewire/pipewire.conf.d" \
    "$dir/config/pipewire/pipewire-pulse.conf.d" "$dir/config/wireplumber/main.lua.d" \
    "$dir/config/wireplumber/bluetooth.lua.d" "$dir/state" || return 1
  chmod 700 "$dir/run"
  cat >"$dir/config/pipewire/pipewire.conf.d/velmora-test.conf" <<EOF
context.properties = {
    default.clock.rate = 48000
    vm.overrides = { default.clock.min-quantum = 16 }
}
context.objects = [
    { factory = adapter
      args = {
          factory.name = support.null-audio-sink
          node.name = $PIPEWIRE_SINK
          node.description = "Velmora test sink"
          media.class = Audio/Sink
          object.linger = true
          audio.position = [ MONO ]
      }
    }
]
EOF
  cat >"$dir/config/pipewire/pipewire-pulse.conf.d/velmora-test.conf" <<'EOF'
pulse.properties = {
    vm.overrides = { pulse.min.quantum = 256/48000 }
}
EOF
  # No devices of the machine: the null sink is the only output.
  printf '%s\n' 'alsa_monitor.enabled = false' 'v4l2_monitor.enabled = false' \
    'libcamera_monitor.enabled = false' >"$dir/config/wireplumber/main.lua.d/51-velmora-test.lua"
  echo 'bluez_monitor.enabled = false' >"$dir/config/wireplumber/bluetooth.lua.d/51-velmora-test.lua"

  export XDG_RUNTIME_DIR=$dir/run PIPEWIRE_RUNTIME_DIR=$dir/run
  # WirePlumber wants a D-Bus session: one of the servers' own, never the user's.
  local bus_pid
  read -r bus_pid < <(dbus-daemon --session --fork --address="unix:path=$dir/run/bus" \
    --print-pid=1)
  [ -n "$bus_pid" ] || { echo "pipewire_server: no D-Bus session bus" >&2; return 1; }
  PIPEWIRE_SERVER_PIDS=$bus_pid
  # Their settings and stored state come from the folder, never from the user's.
  local env=(env -u PIPEWIRE_CONFIG_DIR -u DISPLAY -u WAYLAND_DISPLAY
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/run/bus" XDG_CONFIG_HOME="$dir/config"
    XDG_STATE_HOME="$dir/state")
  "${env[@]}" pipewire >"$dir/pipewire.log" 2>&1 &
  PIPEWIRE_SERVER_PIDS+=" $!"
  for ((i = 0; i < 100; i++)); do
    [ -S "$dir/run/pipewire-0" ] && break
    sleep 0.05
  done
  [ -S "$dir/run/pipewire-0" ] || {
    echo "pipewire_server: PipeWire did not start: $(tail -n 5 "$dir/pipewire.log")" >&2
    pipewire_server_stop
    return 1
  }
  "${env[@]}" wireplumber >"$dir/wireplumber.log" 2>&1 &
  PIPEWIRE_SERVER_PIDS+=" $!"
  if [ "$with_pulse" = pulse ]; then
    "${env[@]}" pipewire-pulse >"$dir/pipewire-pulse.log" 2>&1 &
    PIPEWIRE_SERVER_PIDS+=" $!"
    export PULSE_SERVER=unix:$dir/run/pulse/native
  fi
  # Ready once the session manager has made the null sink the default output.
  for ((i = 0; i < 200; i++)); do
    if pw-metadata -n default 0 default.audio.sink 2>/dev/null | grep -q "\"$PIPEWIRE_SINK\"" &&
      { [ "$with_pulse" != pulse ] || [ -S "$dir/run/pulse/native" ]; }; then
      return 0
    fi
    sleep 0.05
  done
  echo "pipewire_server: the null sink did not become the default output:" \
    "$(tail -n 5 "$dir/wireplumber.log")" >&2
  pipewire_server_stop
  return 1
}

pipewire_server_stop() {
  local pid
  for pid in ${PIPEWIRE_SERVER_PIDS:-}; do kill "$pid" 2>/dev/null; done
  # The bus forked away and is no child of ours: waited for until it has gone.
  for pid in ${PIPEWIRE_SERVER_PIDS:-}; do
    wait "$pid" 2>/dev/null || while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
  done
  PIPEWIRE_SERVER_PIDS=""
}
