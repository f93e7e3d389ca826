#!/usr/bin/env bash
# The Windows program's own sound output under Wine, through a private PulseAudio server with
# two null sinks (Wine's devices): its trace names the shared engine's path (not SDL's); a
# typed letter is heard on the default sink; with the server gone and back (the device lost,
# then a new one) it is heard again; when Wine names the other sink (44.1 kHz) the default
# device, it is heard there, without a restart; Esc ends the program with exit code 0.
# Usage: with-x sound_output.sh VELMORA_EXE WINE_PREFIX PRESS_TO_HEARD
#   PRESS_TO_HEARD presses a key and listens on a sink's monitor (tests/bench).
set -uo pipefail
here=$(dirname "$0")
. "$here/../e2e/lib.sh"
. "$here/wine_env.sh"
. "$here/../support/sound_servers.sh"
exe=$1
prefix=$2
hear=$3
wine_prefix "$prefix" || fail "no Wine prefix"
make_work_folder
rm -f "$WINEPREFIX/drive_c/users/$(id -un)/Temp/vlmr.swf"
key='HKCU\Software\Wine\Drivers\winepulse.drv'
pid=""
trap 'kill $pid 2>/dev/null; server_stop_pulse; wine reg delete "$key" /v DefaultOutput /f >/dev/null 2>&1;
  wineserver --kill 2>/dev/null; rm -rf "$out"' EXIT
# What an earlier run may have left: a default device chosen by hand.
wine reg delete "$key" /v DefaultOutput /f >/dev/null 2>&1
server_start_pulse "$out/server" first second:44100 || fail "no sound server"
# One press, heard or not on SINK's monitor.
heard_on() { "$hear" "$1.monitor" x 1 1.0 | tail -n 1; }

xset r off
VELMORA_TRACE_START=1 wine "$exe" >/dev/null 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr" 30
sleep 3  # past the reveal and the focus click
activate "$WID"
output=$(sed -n 's/^velmora: sound output: //p' "$out/stderr" | tr -d '\r')
echo "sound output: $output"
case "$output" in IAudioClient*) ;; *) fail "not the shared engine's own path: '$output'" ;; esac

case "$(heard_on first)" in "heard 1 of 1"*) ;; *) fail "a typed letter was not heard" ;; esac

# The device goes away: keys typed meanwhile are lost in silence; a device comes back.
server_stop_pulse
xdotool key x
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended when its device went away"
server_start_pulse "$out/server" first second:44100 || fail "the sound server did not come back"
sleep 3  # the output looks for a device every 2 s
case "$(heard_on first)" in "heard 1 of 1"*) ;; *) fail "not heard once the device came back" ;; esac

# Wine names the second sink the default device, as its audio settings do: the device's id
# is its GUID (kept in Wine's registry) as Windows spells it.
guid=$(wine reg query "$key\\devices\\0,second" /v guid 2>/dev/null | tr -d '\r' |
  sed -n 's/.*REG_BINARY *\([0-9A-Fa-f]\{32\}\).*/\1/p')
[ -n "$guid" ] || fail "Wine lists no device for the second sink"
b=$guid
id="{0.0.0.00000000}.{${b:6:2}${b:4:2}${b:2:2}${b:0:2}-${b:10:2}${b:8:2}-${b:14:2}${b:12:2}-${b:16:4}-${b:20:12}}"
wine reg add "$key" /v DefaultOutput /t REG_SZ /d "${id^^}" /f >/dev/null 2>&1 ||
  fail "the default device was not set"
sleep 1
case "$(heard_on second)" in "heard 1 of 1"*) ;; *) fail "not heard on the new default device" ;; esac

activate "$WID"
xdotool key Escape
wait_exit "$pid" 10
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
echo "windows sound output: ok"
