#!/usr/bin/env bash
# Prints how long Esc takes to close the window while the stage plays a movie that draws as
# much as it can (the user's own file at the movie path; tests/e2e/trust_movies.cpp makes
# them): 16,000 shapes over one that changes at every frame ("busy": every frame is drawn
# anew, up to the budget), the same shapes still ("heavy": drawn once), tangled star
# polygons ("tangled"), a text field of 900 KB ("wordy"), 8,000 masks ("masked"), and, for
# comparison, the stage movie itself. For each run: the time from the key being sent to the window being
# unmapped, and to the process having ended. A benchmark, not a test: it prints figures and
# judges nothing. Use an optimised build.
# Usage: escape_bench.sh VELMORA TRUST_MOVIES [RUNS]
#   e.g. cmake --preset default && cmake --build --preset default &&
#        tests/bench/escape_bench.sh build/default/app/velmora build/default/tests/e2e/trust_movies 10
set -uo pipefail
if [ -z "${VELMORA_BENCH_IN_X:-}" ]; then
  VELMORA_BENCH_IN_X=1 exec "$(dirname "$0")/../e2e/with-x" "$0" "$@"
fi
exe=$(realpath "$1")
make_movies=$2
runs=${3:-5}
work=$(mktemp -d)
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
export SDL_AUDIODRIVER=dummy
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
"$make_movies" "$work" || { echo "the test movies were not written" >&2; exit 1; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
stats() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %d, min %d, max %d", m, v[1], v[NR] }'
}

# One run with $1 at the movie path (nothing: the stage movie): prints "UNMAPPED_MS EXIT_MS".
run() {
  rm -f "$TMPDIR/vlmr.swf"
  [ -z "$1" ] || { cp "$1" "$TMPDIR/vlmr.swf" && chmod 644 "$TMPDIR/vlmr.swf"; }
  "$exe" >/dev/null 2>"$work/stderr" &
  pid=$!
  local wid="" i
  for ((i = 0; i < 400; i++)); do
    wid=$(xdotool search --onlyvisible --name '^Velmora$' 2>/dev/null | head -n1)
    [ -z "$wid" ] || break
    sleep 0.02
  done
  [ -n "$wid" ] || { echo "no window: $(cat "$work/stderr")" >&2; exit 1; }
  # Past the reveal, at a moment that falls anywhere within a frame.
  sleep "2.$((RANDOM % 1000))"
  xdotool windowactivate --sync "$wid" 2>/dev/null
  local sent unmapped="" ended=""
  sent=$(now_ms)
  xdotool key --delay 0 Escape
  # Polls as fast as xwininfo runs (a few ms): each figure is at most that late.
  while [ -z "$unmapped" ] || [ -z "$ended" ]; do
    if [ -z "$unmapped" ] && ! xwininfo -id "$wid" 2>/dev/null | grep -q 'IsViewable'; then
      unmapped=$(($(now_ms) - sent))
    fi
    if [ -z "$ended" ] && ! kill -0 "$pid" 2>/dev/null; then ended=$(($(now_ms) - sent)); fi
    [ $(($(now_ms) - sent)) -lt 20000 ] || { echo "Esc did not close the window" >&2; exit 1; }
  done
  wait "$pid" 2>/dev/null
  pid=""
  echo "$unmapped $ended"
}

for movie in busy heavy tangled wordy masked stage; do
  file=$([ $movie = stage ] || echo "$work/$movie.swf")
  : >"$work/figures"
  for _ in $(seq 1 "$runs"); do run "$file" >>"$work/figures" || exit 1; done
  echo "$movie movie, $runs runs: Esc to window unmapped $(cut -d' ' -f1 "$work/figures" | stats) ms;" \
    "to process ended $(cut -d' ' -f2 "$work/figures" | stats) ms"
done
