#!/usr/bin/env bash
# Prints, for several starts of the program in a virtual X server: the time from exec to its
# window being shown, and its memory (resident set, and proportional set where the kernel
# tells) once start-up has ended (after the 1.5 s reveal delay). A benchmark, not a test:
# it prints figures and judges nothing. Use an optimised build for figures worth comparing.
# Usage: startup_bench.sh VELMORA [RUNS]
#   e.g. cmake --preset default && cmake --build --preset default &&
#        tests/bench/startup_bench.sh build/default/app/velmora 10
set -uo pipefail
if [ -z "${VELMORA_BENCH_IN_X:-}" ]; then
  VELMORA_BENCH_IN_X=1 exec "$(dirname "$0")/../e2e/with-x" "$0" "$@"
fi
exe=$(realpath "$1")
runs=${2:-5}
work=$(mktemp -d)
export TMPDIR=$work
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
now_us() { echo $(($(date +%s%N) / 1000)); }
kb() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/$3"; }

printf '%-4s %12s %10s %10s\n' run shown_ms rss_mb pss_mb
total=0
for run in $(seq 1 "$runs"); do
  start=$(now_us)
  "$exe" >/dev/null 2>&1 &
  pid=$!
  # Polls as fast as xdotool can be run (a few ms each): the figure is at most that late.
  until xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
  done
  shown=$(( $(now_us) - start ))
  sleep 2.5  # past the reveal and the focus click
  rss=$(kb "$pid" VmRSS status)
  pss=$(kb "$pid" Pss smaps_rollup 2>/dev/null)
  awk -v r="$run" -v s="$shown" -v m="$rss" -v p="${pss:--1}" \
    'BEGIN { printf "%-4s %12.1f %10.1f %10s\n", r, s / 1000, m / 1024, p < 0 ? "-" : sprintf("%.1f", p / 1024) }'
  total=$((total + shown))
  kill "$pid"; wait "$pid" 2>/dev/null; pid=""
done
awk -v t="$total" -v n="$runs" \
  'BEGIN { printf "mean time to the window shown: %.1f ms over %d starts (memory goal: <= 40 MB)\n", t / n / 1000, n }'
