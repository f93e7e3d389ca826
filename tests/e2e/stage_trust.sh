#!/usr/bin/env bash
# The stage plays only a movie that is the user's own: whatever else lies at the movie path
# (another user's movie, a FIFO, a folder, a dangling link), a temporary folder that is full
# or unusable, or two starts at once, leave the piano playing (the stored movie reaches its
# keyboard, frame 4) and open no link; a movie of the user's own is played; the window
# answers Esc at once whatever the movie draws.
# Runs as root where it can (CI does): another user (nobody, as the folder-permission unit
# tests use) plants the movie, or runs the program where the file is unreadable; a tiny
# tmpfs is the full folder, a private mount stands for an unusable /tmp; parts that need
# root are skipped otherwise, with a line.
# Usage: stage_trust.sh VELMORA STORED_MOVIE TRUST_MOVIES
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
stored=$2
make_movies=$3
make_work_folder
movie=$TMPDIR/vlmr.swf
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; umount "$TMPDIR" 2>/dev/null; rm -rf "$out"' EXIT
export VELMORA_TRACE_START=1
export SDL_AUDIODRIVER=dummy
# A stand-in xdg-open first on the path: every link the program asks the desktop to open.
mkdir "$out/bin"
printf '#!/bin/sh\necho "$*" >>%q\n' "$out/links" >"$out/bin/xdg-open"
chmod +x "$out/bin/xdg-open"
export PATH=$out/bin:$PATH
"$make_movies" "$out" || fail "the test movies were not written"
root=no
[ "$(id -u)" = 0 ] && root=yes

# Starts the program (its standard error in $out/$1.err) and sets PID.
start() {
  "$exe" >/dev/null 2>"$out/$1.err" &
  PID=$!
  pids+=("$PID")
}
# Waits up to 20 s for the stored movie's keyboard (frame 4) in the run named $1.
piano_plays() {
  for _ in $(seq 1 400); do
    grep -q 'stage frame 4 drawn' "$out/$1.err" && return 0
    kill -0 "$PID" 2>/dev/null || fail "$1: the program ended: $(cat "$out/$1.err")"
    sleep 0.05
  done
  fail "$1: the piano never played; standard error: $(cat "$out/$1.err")"
}
stop() {
  kill "$PID" 2>/dev/null
  wait "$PID" 2>/dev/null
}
said() { grep -q "$2" "$out/$1.err" || fail "$1: no line saying '$2'; standard error: $(cat "$out/$1.err")"; }
no_links() {
  [ ! -s "$out/links" ] || fail "$1: links were opened: $(cat "$out/links")"
}
# Runs a start named $1 with whatever lies at the movie path: the piano plays, no link is
# opened, and standard error says $2.
piano_despite() {
  start "$1"
  piano_plays "$1"
  sleep 0.5
  stop
  no_links "$1"
  said "$1" "$2"
}

# --- Another user's movie, which asks for links at once: never played ---
if [ $root = yes ]; then
  cp "$out/links.swf" "$movie"
  chown nobody "$movie"
  chmod 444 "$movie"
  piano_despite planted "belongs to another user"
  rm -f "$movie"
else
  echo "skipped (not root): a movie planted by another user"
fi

# --- The user's own movie is played (its links, asked for outside a click, are not opened) ---
cp "$out/links.swf" "$movie"
chmod 644 "$movie"
start own
for _ in $(seq 1 200); do grep -q 'getURL ignored' "$out/own.err" && break; sleep 0.05; done
stop
said own "getURL ignored, not in a click of the user's: https://planted.invalid/phish"
said own "getURL ignored, not in a click of the user's: file:///etc/passwd"
no_links own
grep -q 'stage frame 4 drawn' "$out/own.err" && fail "own: the stored movie was played instead"
rm -f "$movie"

# --- A FIFO, a folder, a link (to a file, dangling), junk, an unreadable file: the piano
#     plays ---
mkfifo "$movie"
piano_despite fifo "is not a regular file"
rm -f "$movie"
mkdir "$movie"
piano_despite folder "is a folder"
rmdir "$movie"
printf 'not a movie\n' >"$out/not-a-movie"
ln -s "$out/not-a-movie" "$movie"
piano_despite link "is a symbolic link"
rm -f "$movie"
ln -s "$out/nowhere" "$movie"
piano_despite dangling "is a symbolic link"
[ ! -e "$out/nowhere" ] || fail "something was written through the link"
rm -f "$movie"
printf 'FWS\x08junk' >"$movie"
piano_despite junk "not a playable movie"
rm -f "$movie"
# A file of the user's own that the user can't read. Root reads anything, so there the
# program runs as another user (nobody), with a temporary folder of that user's own.
printf 'FWS\x08junk' >"$out/unreadable"
chmod 000 "$out/unreadable"
if [ $root = yes ]; then
  chmod 711 "$out"  # that user passes through the test's folder to a folder of its own
  mkdir -m 755 "$out/other" && mkdir "$out/other/tmp" && chown nobody "$out/other/tmp"
  mv "$out/unreadable" "$out/other/tmp/vlmr.swf" && chown nobody "$out/other/tmp/vlmr.swf"
  runuser -u nobody -- env TMPDIR="$out/other/tmp" HOME="$out/other/tmp" "$exe" >/dev/null \
    2>"$out/unreadable.err" &
  PID=$!
  pids+=("$PID")
  piano_plays unreadable
  stop
  said unreadable "cannot be opened: Permission denied"
else
  mv "$out/unreadable" "$movie"
  piano_despite unreadable "cannot be opened: Permission denied"
  rm -f "$movie"
fi

# --- First start writes the whole movie; two starts at once both play it whole ---
# Ten pairs: before the write was made whole first, about one pair in three failed.
for pair in $(seq 1 10); do
  rm -f "$movie"
  start "pair$pair-a"
  a=$PID
  start "pair$pair-b"
  for run in a b; do
    PID=$([ $run = a ] && echo "$a" || echo "${pids[-1]}")
    piano_plays "pair$pair-$run"
    grep -q 'plays the movie the program carries\|not a playable' "$out/pair$pair-$run.err" &&
      fail "pair $pair ($run) did not play the written movie: $(cat "$out/pair$pair-$run.err")"
  done
  kill "$a" "${pids[-1]}" 2>/dev/null
  wait "$a" "${pids[-1]}" 2>/dev/null
  cmp -s "$movie" "$stored" || fail "pair $pair: vlmr.swf is not the stored movie"
done
[ -z "$(find "$TMPDIR" -name '.vlmr.swf.*')" ] || fail "temporary files were left: $(ls -A "$TMPDIR")"
rm -f "$movie"

# --- A full temporary folder: no file of that name, the failed write said, the piano plays ---
if [ $root = yes ] && mount -t tmpfs -o size=8k tmpfs "$TMPDIR" 2>/dev/null; then
  piano_despite full "cannot write the stage movie"
  [ ! -e "$movie" ] || fail "full: a file of $(stat -c %s "$movie") bytes carries the name"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "full: files were left: $(ls -A "$TMPDIR")"
  umount "$TMPDIR"
else
  echo "skipped (no tmpfs could be mounted): the full temporary folder"
fi

# --- TMPDIR unusable: /tmp, said; /tmp unusable too: from memory, nothing in the program's
#     folder. /tmp is a private mount for these runs, so the machine's is left alone ---
if [ $root = yes ] && unshare -m true 2>/dev/null; then
  # Runs the program in a private mount namespace whose /tmp is a fresh tmpfs mounted with
  # options $1 (the test's folder lies under the machine's /tmp, hidden there: standard
  # error goes through descriptor 3, opened before), until the piano plays; then runs $2.
  # A build under /tmp (a clone there) would be hidden too: the program's folder (it starts
  # in its folder) and the stored movie are opened before the mount, as descriptors 4 and 5,
  # and the folder is bound back at its own path (not canonicalised: that would name the
  # new, empty /tmp).
  private_tmp() {
    TMPDIR=$out/missing exe=$exe unshare -m bash -c '
      folder=$(dirname "$exe")
      exec 4<"$folder"
      mount --make-rprivate / && mount -t tmpfs tmpfs /tmp || exit 3
      if [ ! -d "$folder" ]; then
        mkdir -p "$folder" && mount --no-canonicalize --bind "/proc/$$/fd/4" "$folder" || exit 3
      fi
      mount -o remount,"$1" /tmp || exit 3
      "$exe" >/dev/null 2>&3 & pid=$!
      for _ in $(seq 1 400); do grep -q "stage frame 4 drawn" /dev/fd/3 && break; sleep 0.05; done
      kill $pid; wait $pid
      eval "$2"' private "$1" "$2"
  }
  private_tmp rw 'cmp -s /tmp/vlmr.swf /dev/fd/5' 3>"$out/fallback.err" 5<"$stored" ||
    fail "TMPDIR unusable: no stored movie written to the private /tmp: $(cat "$out/fallback.err")"
  said fallback "TMPDIR ($out/missing) is no folder we can write into; using /tmp"
  said fallback "stage frame 4 drawn"
  before=$(ls -A "$(dirname "$exe")")
  private_tmp ro true 3>"$out/nowhere.err"
  said nowhere "no usable temporary folder: the stage plays its movie from memory"
  said nowhere "stage frame 4 drawn"
  expect_eq "$(ls -A "$(dirname "$exe")")" "$before" "the program's folder after a start without a temporary folder"
else
  echo "skipped (no private mount): TMPDIR and /tmp unusable"
fi

# --- Movies of the user's own that draw as much as they can (16,000 shapes over the whole
#     stage; the same over a shape that changes every frame; tangled paths; a text field of
#     900 KB): Esc still closes the window at once ---
for heavy in heavy busy tangled wordy; do
  cp "$out/$heavy.swf" "$movie"
  chmod 644 "$movie"
  start "$heavy"
  wait_velmora_window "$out/$heavy.err" 20
  sleep 2
  kill -0 "$PID" 2>/dev/null || fail "$heavy: the program ended: $(cat "$out/$heavy.err")"
  activate "$WID"
  sent=$(date +%s%N)
  xdotool key --clearmodifiers Escape
  wait_exit "$PID" 20
  took=$((($(date +%s%N) - sent) / 1000000))
  [ "$RC" = 0 ] || fail "$heavy: exit code after Esc: $RC"
  echo "$heavy movie: Esc ended the program within $took ms"
  # Within a second: a frame gives way to waiting input after 20 ms and one item; a machine
  # busy with other tests, and the sanitizers' checks at exit, add their own delay, which a
  # tighter figure would turn into flakes (tests/bench/escape_bench.sh measures it).
  [ "$took" -lt 1000 ] || fail "$heavy: Esc took $took ms"
done
rm -f "$movie"

echo "stage trust: ok"
