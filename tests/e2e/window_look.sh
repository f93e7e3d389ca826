#!/usr/bin/env bash
# The real program's window as the user sees it once start-up is over: its client area and
# its caption match committed golden pictures, and the caption's buttons minimise but never
# maximise. Song 1 is chosen through the song menu first, as a user would, because the
# start-up song is drawn at random.
# Usage: window_look.sh VELMORA GOLDEN_DIR OUTPUT_DIR
#   VELMORA_UPDATE_GOLDEN=1 rewrites the golden pictures from this run's screenshots (look
#   at them before committing them). On a mismatch, OUTPUT_DIR keeps the screenshots and
#   pictures of the differing pixels.
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
golden=$2
keep=$3
make_work_folder
export SDL_AUDIODRIVER=dummy
rm -rf "$keep"
mkdir -p "$keep"
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$out"' EXIT

frame_of() { xwininfo -id "$1" -tree | awk '/Parent window id/ {print $4}'; }
# Start-up ends with the focus click, 250 x 80 pixels into the frame, after the reveal.
startup_over() {
  local fx fy
  read -r fx fy < <(client_origin "$frame")
  [ "$(pointer_at)" = "$((fx + 250)) $((fy + 80))" ]
}
menu_open() { [ -n "$(popup_window 300)" ]; }
menu_closed() { [ -z "$(popup_window 300)" ]; }
# Screenshots of the client area and of the caption (the frame's rows above the client
# area) as $out/window.png and $out/window_caption.png.
shoot() {
  import -window "$wid" "$out/window.png" || return 1
  import -window "$frame" "$out/frame.png" || return 1
  convert "$out/frame.png" -crop "x${caption_height}+0+0" +repage "$out/window_caption.png"
}
# Pixels of screenshot $out/$1.png that differ from golden picture $1.png: a pixel counts
# when its colour is more than 10% away. The difference picture goes to $out/$1-diff.png.
differing() {
  local n
  local shot=$out/$1.png want=$golden/$1.png
  [ "$(identify -format '%wx%h' "$shot")" = "$(identify -format '%wx%h' "$want")" ] ||
    { echo "all"; return; }
  n=$(compare -metric AE -fuzz 10% "$want" "$shot" "$out/$1-diff.png" 2>&1 >/dev/null)
  n=${n%% *}
  echo "${n%.*}"
}
# Up to 1 pixel in 4000 may differ: rendering noise along a few glyph edges passes, while a
# missing control, a label moved by a pixel or two, or another song or stage picture is far
# above it.
within() {
  local n area
  n=$(differing "$1")
  area=$(identify -format '%[fx:w*h]' "$golden/$1.png")
  [ "$n" -le $((area / 4000)) ] 2>/dev/null
}
# The window is redrawn a little after a change: its pictures are taken until they match
# their golden ones, for up to 10 seconds.
pictures_match() {
  local i
  for ((i = 0; i < 50; i++)); do
    shoot || fail "no screenshot"
    within window && within window_caption && return 0
    sleep 0.2
  done
  return 1
}
# Rewrites the golden pictures once two screenshots in a row are the same.
rewrite_golden() {
  local i name
  shoot || fail "no screenshot"
  for ((i = 0; i < 50; i++)); do
    cp "$out/window.png" "$out/prev.png"
    sleep 0.2
    shoot || fail "no screenshot"
    if [ "$(compare -metric AE "$out/prev.png" "$out/window.png" null: 2>&1)" = 0 ]; then
      for name in window window_caption; do
        # Without the time stamps, an unchanged picture leaves the file unchanged.
        convert "$out/$name.png" -strip -define png:exclude-chunks=date,time "$golden/$name.png"
        echo "golden picture rewritten: $golden/$name.png"
      done
      return
    fi
  done
  fail "the window's picture never settled"
}

"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wid=$(find_window 20 --onlyvisible --name '^Velmora$')
[ -n "$wid" ] || fail "no window titled Velmora: $(cat "$out/stderr")"
managed() { xprop -id "$wid" _NET_FRAME_EXTENTS | grep -q '= '; }
wait_for 10 managed || fail "the window manager put no frame around the window"
frame=$(frame_of "$wid")
wait_for 20 startup_over || fail "start-up did not end with the focus click: $(pointer_at)"

# --- Song 1, the first item of the song menu, then the pointer away from the window ---
read -r cx cy < <(client_origin "$wid")
xdotool mousemove --sync $((cx + 252 + 40)) $((cy + 11 + 15)) click 1
wait_for 5 menu_open || fail "the menu button popped up no menu"
popup=$(popup_window 300)
read -r px py < <(client_origin "$popup")
psize=$(client_size "$popup")
ph=${psize#*x}
sleep 0.3  # mapped; let its first events settle before clicking
xdotool mousemove --sync $((px + 30)) $((py + 3 + (ph - 6) / 74)) click 1
wait_for 5 menu_closed || fail "choosing the first song left the menu open"
xdotool mousemove --sync 5 5

# --- The pictures ---
# _NET_FRAME_EXTENTS: left, right, top, bottom.
caption_height=$(xprop -id "$wid" _NET_FRAME_EXTENTS |
  awk -F' = ' '{split($2, e, ", "); print e[3]}')
[ "${caption_height:-0}" -gt 0 ] || fail "no caption above the client area"
if [ "${VELMORA_UPDATE_GOLDEN:-0}" = 1 ]; then
  rewrite_golden
elif pictures_match; then
  echo "window: $(differing window) pixels differ; caption: $(differing window_caption)"
else
  counts="$(differing window) pixels of the window and $(differing window_caption) of its caption"
  for name in window window_caption; do
    cp "$out/$name.png" "$keep/"
    [ -f "$out/$name-diff.png" ] && cp "$out/$name-diff.png" "$keep/"
  done
  fail "$counts differ from the golden pictures in $golden (screenshots and differences kept \
in $keep)"
fi

# --- The caption's buttons and double-click: minimise works, maximise is never done ---
# Where the window manager's buttons lie (its default theme, buttons at the right: minimise,
# a maximise place, close), checked by the minimise button doing its job. Openbox keeps a
# button's place whenever a button between it and the title is shown, and its default
# layout puts minimise there; for a window that offers no maximising that place is inert,
# so what counts is that pressing it, or double-clicking the caption, changes nothing.
read -r fx fy < <(client_origin "$frame")
fw=$(client_size "$frame")
fw=${fw%x*}
iconic() { xprop -id "$wid" WM_STATE | grep -q 'window state: Iconic'; }
normal() { xprop -id "$wid" WM_STATE | grep -q 'window state: Normal'; }
# Restoring is animated: the frame moves back into place after the state says normal; keys
# go to the window once it has the input focus back.
restored() {
  normal && [ "$(client_origin "$frame")" = "$fx $fy" ] &&
    [ "$(xdotool getwindowfocus)" = "$wid" ]
}
minimise_and_restore() {  # what came before, for the messages
  xdotool mousemove --sync $((fx + fw - 43)) $((fy + 10)) click 1
  wait_for 10 iconic ||
    fail "the minimise button did not minimise the window $1: $(xprop -id "$wid" _NET_WM_STATE)"
  xdotool windowactivate --sync "$wid"
  wait_for 10 restored || fail "the window was not restored $1: $(client_origin "$frame")"
}
minimise_and_restore "at first"
# The window manager handles clicks in order: once the minimise after each of these is
# done, so is the click, and a maximise would have shown by then.
press_maximise() { xdotool mousemove --sync $((fx + fw - 27)) $((fy + 10)) click 1; }
double_click_caption() {
  xdotool mousemove --sync $((fx + fw / 3)) $((fy + 10)) click --repeat 2 --delay 80 1
}
for action in press_maximise double_click_caption; do
  "$action"
  minimise_and_restore "after $action"
  case "$(xprop -id "$wid" _NET_WM_STATE)" in
    *MAXIMIZED*) fail "$action maximised the window: $(xprop -id "$wid" _NET_WM_STATE)" ;;
  esac
  expect_eq "$(client_size "$wid")" "746x543" "client size after $action"
done

xdotool key --clearmodifiers Escape
wait_exit "$pid" 10
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 30 "$out/stderr")"
pid=""
echo "window look: ok"
