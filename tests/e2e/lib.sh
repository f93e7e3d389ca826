# Shared helpers of the end-to-end test scripts (sourced, run inside with-x).
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "$3: expected '$2', got '$1'"; }
# Absolute client-area position of a window, as "X Y".
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}
client_size() {
  xwininfo -id "$1" | awk '/^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print w "x" h}'
}
# How many pixels of two pictures differ by more than 8 %.
differing() {
  local n
  n=$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1)
  n=${n%% *}
  echo "${n%.*}"
}
# The window manager with-x started: openbox, metacity or none.
wm=${VELMORA_TEST_WM:-openbox}
# The frame's extents around window $1 as "LEFT RIGHT TOP BOTTOM", as the window manager
# announces them; all 0 where none runs, the frame then being the client area itself.
frame_extents() {
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p')
  [ -n "$extents" ] || { echo "0 0 0 0"; return; }
  echo "${extents//,/}"
}
# The outer frame's top-left corner of window $1, as "X Y".
frame_origin() {
  local cx cy left top
  read -r cx cy < <(client_origin "$1")
  read -r left _ top _ < <(frame_extents "$1")
  echo $((cx - left)) $((cy - top))
}
# Waits until the window manager has framed window $1 (its frame extents announced), so
# that a move made now is not undone by the manager's first placement; at once where none
# runs.
wait_managed() {
  [ "$wm" = none ] && return 0
  for _ in $(seq 1 100); do
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= ' && return 0
    sleep 0.05
  done
  fail "the window manager did not frame window $1 within 5 s"
}
# Makes window $1 the active one: through the window manager where one runs, else by giving
# it the input focus, which is all that activating is on a bare X server.
activate() {
  if [ "$wm" = none ]; then
    xdotool windowfocus --sync "$1"
  else
    xdotool windowactivate --sync "$1"
  fi
  # A window manager may name the window active a moment before it gives it the keyboard
  # (metacity does): keys typed in between would go to the window that had it.
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return
    sleep 0.02
  done
}
caps_from_xset() { xset q | sed -n 's/.*Caps Lock: *\([a-z]*\).*/\1/p'; }
# Waits up to $2 seconds for child process $1 to end and sets RC to its exit code, or to
# "running". Call it in the script's own shell, not in $(...): only the parent can wait.
wait_exit() {
  local pid=$1 limit=$2 i
  RC=running
  for ((i = 0; i < limit * 20; i++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      RC=$?
      return
    fi
    sleep 0.05
  done
}
# The window manager's _NET_WM_ALLOWED_ACTIONS of a window, once it has announced them.
allowed_actions() {
  local actions="" i
  for i in $(seq 1 40); do
    actions=$(xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
    case "$actions" in *_NET_WM_ACTION_CLOSE*) break ;; esac
    sleep 0.05
  done
  echo "$actions"
}
# A shown popup: a viewable override-redirect window on the root, more than 100 pixels high.
popup_window() {
  local w info min=${1:-100}
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    info=$(xwininfo -id "$w")
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    grep -q 'Override Redirect State: yes' <<<"$info" || continue
    [ "$(awk '/^ *Height:/ {print $NF}' <<<"$info")" -gt "$min" ] && { echo "$w"; return; }
  done
}
# Waits up to 3 s for a shown popup (see popup_window) more than 300 pixels high, the song
# menu, and sets POPUP to it.
wait_menu_popup() {
  local i
  POPUP=""
  for ((i = 0; i < 60; i++)); do
    POPUP=$(popup_window 300)
    [ -n "$POPUP" ] && return 0
    sleep 0.05
  done
  fail "the menu button popped up no menu"
}
# Waits up to 5 s until a popup (override-redirect) window with its top-left corner at
# screen point ($1, $2) is mapped; other override-redirect windows (the window manager's
# own) may come and go meanwhile.
wait_popup_at() {
  local i w info
  for ((i = 0; i < 100; i++)); do
    for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
      info=$(xwininfo -id "$w")
      grep -q 'Map State: IsViewable' <<<"$info" || continue
      grep -q 'Override Redirect State: yes' <<<"$info" || continue
      grep -q "Absolute upper-left X: *$1\$" <<<"$info" || continue
      grep -q "Absolute upper-left Y: *$2\$" <<<"$info" && return 0
    done
    sleep 0.05
  done
  fail "no popup window at $1,$2"
}

# Prints the first window `xdotool search ARGS...` finds, waiting up to $1 seconds for one;
# fails quietly (prints nothing) when none comes. A search gives up whole with BadWindow when
# some other window goes away while it walks the tree, so tries are repeated, not left to
# xdotool's --sync.
find_window() {
  local tries=$(($1 * 20)) found
  shift
  for _ in $(seq 1 "$tries"); do
    found=$(xdotool search "$@" 2>/dev/null | head -n1)
    [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.05
  done
  return 1
}
# Waits up to $2 seconds (8 by default) until the program's window is viewable and sets WID;
# $1 is the file that holds the program's standard error, quoted when it never shows.
wait_velmora_window() {
  WID=""
  for _ in $(seq 1 $((${2:-8} * 50))); do
    WID=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n1)
    [ -n "$WID" ] && return 0
    sleep 0.02
  done
  fail "no window titled Velmora was shown: $(cat "$1")"
}

# Starts the window probe $1 (window_probe) with its lines in $log, in a new folder $out
# that goes when the script ends, and waits until its window is up and it says ready; sets
# pid and wid. What the probe wrote to standard error is shown when the script fails.
start_window_probe() {
  out=$(mktemp -d)
  log=$out/probe.log
  "$1" >"$log" 2>"$out/stderr" &
  pid=$!
  trap finish_window_probe EXIT
  wid=$(find_window 10 --name '^Velmora$')
  [ -n "$wid" ] || fail "no window titled Velmora"
  for _ in $(seq 1 100); do grep -q '^ready$' "$log" && break; sleep 0.05; done
  grep -q '^ready$' "$log" || fail "the probe did not get ready: $(cat "$out/stderr")"
}
finish_window_probe() {
  local rc=$?
  kill "$pid" 2>/dev/null
  # What the probe said is the only clue when it ended early.
  [ "$rc" -eq 0 ] || { echo "--- probe stderr:" >&2; cat "$out/stderr" >&2; }
  rm -rf "$out"
}

# A folder of the test's own, $out, holding the program's temporary folder: the stage movie
# is written there, never into the machine's.
make_work_folder() {
  out=$(mktemp -d)
  export TMPDIR=$out/tmp
  mkdir "$TMPDIR"
}
# The program's sound goes through SDL's disk driver into $1 (a file, a pipe, /dev/null).
capture_sound_to() {
  export SDL_AUDIODRIVER=disk
  export SDL_DISKAUDIOFILE=$1
}
# How much of the sound the driver has written, in bytes: where the next note will be.
size() { stat -c %s "$SDL_DISKAUDIOFILE"; }
# Sends xdotool's arguments and notes the press of letter $1 in $out/presses with the
# capture's size just before and just after, for note_capture_check.
noted_press() {
  local letter=$1 before
  shift
  before=$(size)
  xdotool "$@"
  echo "$letter $before $(size)" >>"$out/presses"
}
# Waits up to $1 seconds for a condition (the rest of the arguments) to hold, asking it at
# least once. Seconds on the clock, not rounds: a condition that takes long to ask (a
# screenshot compared) must not stretch the wait past the test's own time limit.
wait_for() {
  local end=$(($(date +%s%N) + $1 * 1000000000))
  shift
  while :; do
    "$@" && return 0
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.05
  done
}
# How many pixels of the keyboard's strip below the score panel in screenshot $1 differ
# from those of golden picture $2, of a window at scale $3: the fewest over a stage lying
# up to 4 pixels of the record lower (a client area taller than the board, as under Wine).
keyboard_strip_differs() {
  local shot=$1 golden=$2 scale=$3 strip best="" dy n
  strip="$((740 * scale))x$((180 * scale))"
  convert "$golden" -crop "$strip+0+$((335 * scale))" +repage "$out/want-keys.png"
  for dy in 0 1 2 3 4; do
    convert "$shot" -crop "$strip+0+$(((335 + dy) * scale))" +repage "$out/keys.png"
    n=$(differing "$out/keys.png" "$out/want-keys.png")
    [ -z "$best" ] || [ "$n" -lt "$best" ] && best=$n
  done
  echo "$best"
}
# The pointer's place on the screen, as "X Y".
pointer_at() { xdotool getmouselocation | sed 's/x:\([0-9-]*\) y:\([0-9-]*\).*/\1 \2/'; }

# The seal's red of the score panel's mark in the score label of screenshot $1 (of the main
# window's client area), as "COUNT LEFT RIGHT TOP BOTTOM" in label pixels (-1 for none): far
# redder than the brown ink or the paper. The label lies at (263, 74), 220 x 211: the panel
# at (252, 11), the label at (11, 63) in it.
red_in_label() {
  convert "$1" -crop 220x211+263+74 +repage -depth 8 txt:- |
    awk -F'[(), :]+' 'NR > 1 && $3 - $4 > 90 {
        n++; if (l == "" || $1 < l) l = $1; if ($1 > r) r = $1
        if (t == "" || $2 < t) t = $2; if ($2 > b) b = $2 }
      END { if (n == 0) print "0 -1 -1 -1 -1"; else print n, l, r, t, b }'
}
