#!/usr/bin/env bash
# The program opens its fixed-size window titled "Velmora" and closes on Esc.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
# The stage movie goes to a folder of the test's own, not the machine's temporary folder.
TMPDIR=$(mktemp -d)
export TMPDIR

"$exe" &
pid=$!
trap 'kill $pid 2>/dev/null; rm -rf "$TMPDIR"' EXIT
wid=$(find_window 10 --name '^Velmora$')
[ -n "$wid" ] || fail "no window titled Velmora"

expect_eq "$(client_size "$wid")" "746x543" "client size"
expect_eq "$(xprop -id "$wid" _NET_WM_NAME)" '_NET_WM_NAME(UTF8_STRING) = "Velmora"' "UTF-8 title"

# A fixed frame: the window manager offers neither maximising nor resizing. (With none
# running, nobody announces actions; the hints below are still there for a later one.)
if [ "$wm" != none ]; then
  actions=$(allowed_actions "$wid")
  case "$actions" in *_NET_WM_ACTION_CLOSE*) ;; *) fail "no allowed actions announced: $actions" ;; esac
  case "$actions" in *MAXIMIZE*|*RESIZE*) fail "maximise or resize offered: $actions" ;; esac
fi
# The Motif hints, which other window managers draw their caption buttons from: moving,
# minimising and closing, a caption with a minimise button; neither maximising nor resizing.
motif=$(xprop -id "$wid" _MOTIF_WM_HINTS | sed -n 's/.*= *//p')
IFS=', ' read -r flags functions decorations _ <<<"$motif"
[ $((flags & 3)) = 3 ] || fail "the Motif hints give no functions and decorations: $motif"
expect_eq "$((functions & 0x3f))" "$((0x04 | 0x08 | 0x20))" "Motif functions (move, minimise, close)"
expect_eq "$((decorations & 0x7f))" "$((0x02 | 0x08 | 0x10 | 0x20))" \
  "Motif decorations (border, title, menu, minimise)"

activate "$wid"
xdotool key --clearmodifiers Escape
wait_exit "$pid" 5
expect_eq "$RC" 0 "exit code after Esc"
rm -rf "$TMPDIR"
trap - EXIT
echo "smoke window: ok"
