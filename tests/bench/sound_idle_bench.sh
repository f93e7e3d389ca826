#!/usr/bin/env bash
# Prints the CPU the real program uses while its window is open and nothing plays: process
# CPU time (user + system, all threads) over a span of wall-clock time, as a share of one
# core, with the threads that used it. A benchmark, not a test: it prints figures and judges
# nothing. Each audio driver that needs no sound card is measured: SDL's dummy device and its
# disk writer into /dev/null, both of which call the program's mixer every block as a card
# would (the disk writer a little faster than real time). Use an optimised build; figures
# taken while other work runs on the machine are noisy, so repeat them.
# Usage: sound_idle_bench.sh VELMORA [SECONDS]
#   e.g. tests/bench/sound_idle_bench.sh build/default/app/velmora 20
set -uo pipefail
if [ -z "${VELMORA_BENCH_IN_X:-}" ]; then
  VELMORA_BENCH_IN_X=1 exec "$(dirname "$0")/../e2e/with-x" "$0" "$@"
fi
exe=$(realpath "$1")
seconds=${2:-20}
work=$(mktemp -d)
export TMPDIR=$work
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

# utime + stime of a process or thread, in clock ticks (fields 14 and 15 of its stat, counted
# after the command name, which may hold spaces).
cpu_ticks() { sed 's/^.*) //' "$1/stat" | awk '{ print $12 + $13 }'; }

measure() {
  local driver=$1
  shift
  env SDL_AUDIODRIVER="$driver" "$@" "$exe" >/dev/null 2>"$work/stderr" &
  pid=$!
  until xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; return 1; }
  done
  sleep 3  # past the reveal and the focus click: from now on nothing changes
  local task
  declare -A before
  for task in /proc/"$pid"/task/*; do before[$task]=$(cpu_ticks "$task"); done
  local start_total start_wall end_wall
  start_total=$(cpu_ticks "/proc/$pid")
  start_wall=$(date +%s%N)
  sleep "$seconds"
  end_wall=$(date +%s%N)
  local total=$(( $(cpu_ticks "/proc/$pid") - start_total ))
  awk -v t="$total" -v k="$ticks" -v w="$(( end_wall - start_wall ))" -v d="$driver" \
    'BEGIN { printf "%-6s process CPU over %.1f s: %.2f %% of one core\n", d, w / 1e9, 100 * t / k / (w / 1e9) }'
  for task in /proc/"$pid"/task/*; do
    local used=$(( $(cpu_ticks "$task") - ${before[$task]:-0} ))
    [ "$used" -gt 0 ] || continue
    awk -v n="$(cat "$task/comm")" -v u="$used" -v k="$ticks" -v w="$(( end_wall - start_wall ))" \
      'BEGIN { printf "         thread %-16s %.2f %%\n", n, 100 * u / k / (w / 1e9) }'
  done
  kill "$pid"; wait "$pid" 2>/dev/null; pid=""
}

echo "idle: the window open, no key pressed, for $seconds s (goal: under 1 % of one core)"
measure dummy
measure disk SDL_DISKAUDIOFILE=/dev/null
