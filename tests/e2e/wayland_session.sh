#!/usr/bin/env bash
# The program in a Wayland session, under Xwayland: sway's headless backend, run as an
# unprivileged user (sway refuses root), with its own Xwayland. The window is shown; letters
# typed on the Wayland side (wtype, a virtual keyboard with a keymap of its own) sound their
# notes; Caps Lock is left as it is, the start-up click skipped and the reason told on
# standard error; the song menu, opened in the window, closes when the compositor gives the
# keyboard to something else, and the keys play at once when the window has it back; the
# compositor moves the window, and it stays where it was put.
#
# sway 1.7 dies on wlroots' virtual pointer, so the press outside is the compositor's own
# change of focus (to another workspace), which is all the X server sees of such a press.
# Exits 77 (skipped) saying why where no session can run: sway, Xwayland or wtype missing, or
# no unprivileged user to run the compositor as.
# Usage: wayland_session.sh VELMORA NOTE_CAPTURE_CHECK
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
check=$2
skip() { echo "SKIP: $*"; exit 77; }
for tool in sway Xwayland wtype setpriv xhost; do
  command -v "$tool" >/dev/null || skip "no $tool here"
done
user=nobody
group=$(id -gn "$user" 2>/dev/null) || skip "no user $user to run the compositor as"

make_work_folder
chmod 755 "$out"
pid=""
sway_pid=""
trap 'kill $pid $sway_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$out"' EXIT
# The compositor's runtime folder (its Wayland socket, its IPC) belongs to its user.
run=$out/run
mkdir -m 700 "$run"
chown "$user:$group" "$run"
as_user() {
  setpriv --reuid="$user" --regid="$group" --clear-groups \
    env XDG_RUNTIME_DIR="$run" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-}" "$@"
}
# Xwayland lets its own user alone connect: the tests' tools and the program run as root.
cat >"$out/sway.conf" <<EOF
output HEADLESS-1 resolution 1280x1024 position 0 0
xwayland force
exec sh -c 'xhost +si:localuser:root >/dev/null && echo "\$DISPLAY" >"$run/display"'
EOF
setpriv --reuid="$user" --regid="$group" --clear-groups env -i PATH="$PATH" HOME="$out" \
  XDG_RUNTIME_DIR="$run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$out/sway.conf" >"$out/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 1 200); do [ -s "$run/display" ] && break; sleep 0.05; done
[ -s "$run/display" ] || fail "sway started no Xwayland: $(tail -n 5 "$out/sway.log")"
export DISPLAY WAYLAND_DISPLAY SWAYSOCK
DISPLAY=$(cat "$run/display")
WAYLAND_DISPLAY=$(find "$run" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' | head -n1)
SWAYSOCK=$(find "$run" -maxdepth 1 -name 'sway-ipc.*' | head -n1)
unset SDL_VIDEODRIVER
capture_sound_to "$out/capture.f32"
# Typed on the Wayland side, timed by the capture's size.
type_key() {
  local before
  before=$(size)
  as_user wtype -s 200 "$1" -s 200 || fail "wtype could not type $1"
  echo "${1^^} $before $(size)" >>"$out/presses"
}

caps_before=$(caps_from_xset)
"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr" 15
sleep 2.4  # past the reveal
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"
grep -q "under Xwayland .* Caps Lock is left as it is" "$out/stderr" ||
  fail "the program did not say it skips the start-up click: $(cat "$out/stderr")"
expect_eq "$(caps_from_xset)" "$caps_before" "Caps Lock after the window was activated"

type_key a
type_key s

# The menu, opened by a click in the window (the X side's own input reaches X programs).
read -r cx cy < <(client_origin "$WID")
xdotool mousemove --sync $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
wait_menu_popup
swaymsg -q workspace 2 || fail "sway did not go to another workspace"
for _ in $(seq 1 60); do [ -z "$(popup_window 300)" ] && break; sleep 0.05; done
[ -z "$(popup_window 300)" ] || fail "the menu stayed open after the keyboard went elsewhere"
swaymsg -q workspace 1
sleep 0.3
type_key d

# Moved by the compositor, the window stays where it was put.
swaymsg -q '[title="^Velmora$"] move position 100 200' || fail "sway could not move the window"
sleep 0.3
read -r mx my < <(client_origin "$WID")
{ [ "$mx" -ge 100 ] && [ "$mx" -le 110 ] && [ "$my" -ge 200 ] && [ "$my" -le 240 ]; } ||
  fail "the window is at $mx,$my after sway moved it to 100,200"
sleep 1
expect_eq "$(client_origin "$WID")" "$mx $my" "the window's place a second after sway moved it"

# Ended as a session ends its programs. (Not by wtype's Esc: wtype gives every key a keymap of
# its own on the same key code, and SDL now and then reads a key by the keymap before.)
kill -TERM "$pid"
wait_exit "$pid" 5
[ "$RC" = 0 ] || fail "exit code after SIGTERM: $RC; $(tail -n 20 "$out/stderr")"
pid=""
"$check" "$SDL_DISKAUDIOFILE" - "$out/presses" ||
  fail "the notes typed on the Wayland side (presses: $(tr '\n' ' ' <"$out/presses"))"
echo "wayland session: ok"
