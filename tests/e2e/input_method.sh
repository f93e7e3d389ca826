#!/usr/bin/env bash
# Letters reach the piano while a Chinese input method runs with pinyin active, as on the
# desktops of the program's own users: five letters with Caps Lock on (as the window sets
# it when it is activated) and five after the user has turned it off give ten notes, each
# its own key's (note_capture_check on the disk driver's capture). The input method runs
# in a home folder and a D-Bus session of the test's own: fcitx5 with a profile whose input
# method is pinyin and active from the start, or ibus with its libpinyin engine. An input
# method that took the letters would compose them into Chinese text and the piano would
# hear none (fcitx5 takes them with Caps Lock on too, ibus's pinyin only with it off).
# Usage: input_method.sh VELMORA NOTE_CAPTURE_CHECK fcitx5|ibus
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
check=$2
method=$3
make_work_folder
capture_sound_to "$out/capture.f32"
pid=""
method_pid=""
bus_pid=""
finish() {
  kill $pid 2>/dev/null
  # The method's own children (ibus's engines) go with it, not left writing into $out.
  local children
  children=$(pgrep -P "$method_pid" 2>/dev/null)
  kill $method_pid 2>/dev/null
  wait $method_pid 2>/dev/null
  [ -z "$children" ] || { kill $children 2>/dev/null; sleep 0.1; }
  kill $bus_pid 2>/dev/null
  rm -rf "$out"
}
trap finish EXIT

export HOME=$out/home XDG_CONFIG_HOME=$out/home/.config XDG_CACHE_HOME=$out/home/.cache
export XDG_DATA_HOME=$out/home/.local/share
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
read -r DBUS_SESSION_BUS_ADDRESS bus_pid < <(dbus-daemon --session --fork --print-address=1 \
  --print-pid=1 | tr '\n' ' ')
[ -n "$bus_pid" ] || fail "no D-Bus session bus"
export DBUS_SESSION_BUS_ADDRESS

# Each is announced to programs the way its own desktop set-up does it; SDL reads these.
case "$method" in
  fcitx5)
    export XMODIFIERS=@im=fcitx GTK_IM_MODULE=fcitx QT_IM_MODULE=fcitx
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
EOF
    printf '[Behavior]\nActiveByDefault=True\n' >"$XDG_CONFIG_HOME/fcitx5/config"
    fcitx5 --disable=wayland,waylandim,notificationitem,kimpanel >"$out/method.log" 2>&1 &
    method_pid=$!
    # SDL looks for fcitx on the bus once, when its video starts: the program comes after
    # fcitx has taken its name there and loaded pinyin (seconds, on a busy machine).
    for _ in $(seq 1 300); do
      grep -q 'Loaded addon pinyin' "$out/method.log" &&
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
          org.freedesktop.DBus.NameHasOwner string:org.freedesktop.portal.Fcitx 2>/dev/null |
        grep -q 'boolean true' && break
      sleep 0.1
    done
    # The program's input context is the focused one once its window is active.
    method_in_use() { fcitx5-remote -n 2>/dev/null; }
    ;;
  ibus)
    export XMODIFIERS=@im=ibus GTK_IM_MODULE=ibus QT_IM_MODULE=ibus
    export GSETTINGS_BACKEND=memory  # its settings, in memory: no dconf, no settings left behind
    ibus-daemon --panel=disable --emoji-extension=disable >"$out/method.log" 2>&1 &
    method_pid=$!
    # `ibus engine NAME` exits 1 even when it has set the engine; ask it back instead.
    for _ in $(seq 1 100); do
      ibus engine libpinyin 2>/dev/null
      [ "$(ibus engine 2>/dev/null)" = libpinyin ] && break
      sleep 0.1
    done
    method_in_use() { ibus engine 2>/dev/null | sed 's/^libpinyin$/pinyin/'; }
    ;;
  *) fail "unknown input method $method" ;;
esac

press() {
  local before
  before=$(size)
  xdotool key "$1"
  echo "${1^^} $before $(size)" >>"$out/presses"
  sleep 0.3
}

xset r off
"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr"
sleep 2.4  # past the reveal and the focus click
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"
in_use=""
for _ in $(seq 1 100); do
  in_use=$(method_in_use)
  [ "$in_use" = pinyin ] && break
  sleep 0.1
done
[ "$in_use" = pinyin ] || fail "$method has no pinyin active (it says '$in_use'): $(tail -n 20 "$out/method.log")"
[ "$(caps_from_xset)" = on ] || fail "Caps Lock is not on in the active window"

for letter in a s d f g; do press "$letter"; done
xdotool key Caps_Lock
sleep 0.2
for letter in h j k l q; do press "$letter"; done

xdotool key Escape
wait_exit "$pid" 5
[ "$RC" != running ] || fail "Esc did not end the program: the input method took it"
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
"$check" "$SDL_DISKAUDIOFILE" - "$out/presses" ||
  fail "with $method's pinyin active, the captured notes (presses: $(tr '\n' ' ' <"$out/presses"))"
echo "$method with pinyin active: ten letters, ten notes"
