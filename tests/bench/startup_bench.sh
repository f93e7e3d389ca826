#!/usr/bin/env bash
# Prints, for several starts of the program in a virtual X server: the time from exec to its
# window being shown, the time from exec to the playable stage (frame 4) first drawn into
# the window, and its memory (resident set, and proportional set where the kernel tells)
# once start-up has ended (after the 1.5 s reveal delay). A benchmark, not a test: it
# prints figures and judges nothing. Use an optimised build for figures worth comparing.
# Usage: startup_bench.sh VELMORA [RUNS]
#   e.g. cmake --preset default && cmake --build --preset default &&
#        tests/bench/startup_bench.sh build/default/app/velmora 10
#
# The stage's moment comes from the program itself: with VELMORA_TRACE_START set it prints
# the wall-clock time at which frame 4 is first drawn, on the clock bash's $EPOCHREALTIME
# reads, and the exec time is read by the very process that then execs the program. The
# stage reaches frame 4 two frame periods (167 ms) after the movie opens; the reveal delay
# of the score panel does not hold it back.
set -uo pipefail
if [ -z "${VELMORA_BENCH_IN_X:-}" ]; then
  VELMORA_BENCH_IN_X=1 exec "$(dirname "$0")/../e2e/with-x" "$0" "$@"
fi
exe=$(realpath "$1")
# A command that runs the program, such as wine (tests/bench/startup_bench_wine.sh).
read -ra launcher <<<"${VELMORA_BENCH_LAUNCHER:-}"
runs=${2:-5}
work=$(mktemp -d)
export TMPDIR=$work
export LC_ALL=C  # a decimal point in $EPOCHREALTIME
pid=""
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
now_us() { echo $(($(date +%s%N) / 1000)); }
kb() { awk -v k="$2" '$1 == k":" {print $2}' "/proc/$1/$3"; }
stats() {
  sort -n | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "median %.1f, min %.1f, max %.1f", m, v[1], v[NR] }'
}

echo "audio driver: ${SDL_AUDIODRIVER:-SDL default}"
printf '%-4s %12s %12s %10s %10s\n' run shown_ms stage4_ms rss_mb pss_mb
for run in $(seq 1 "$runs"); do
  rm -f "$work/exec" "$work/stderr"
  start=$(now_us)
  VELMORA_TRACE_START=1 bash -c 'echo "$EPOCHREALTIME" >"$0"; exec "$@"' "$work/exec" "${launcher[@]}" "$exe" \
    >/dev/null 2>"$work/stderr" &
  pid=$!
  # Polls as fast as xdotool can be run (a few ms each): the figure is at most that late.
  until xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; exit 1; }
  done
  shown=$(( $(now_us) - start ))
  sleep 2.5  # past the reveal and the focus click
  drawn=$(sed -n 's/^velmora: stage frame 4 drawn at //p' "$work/stderr")
  [ -n "$drawn" ] || { echo "the program never drew the stage's frame 4: $(cat "$work/stderr")" >&2; exit 1; }
  stage4=$(awk -v e="$(cat "$work/exec")" -v d="$drawn" 'BEGIN { printf "%.1f", (d - e) * 1000 }')
  rss=$(kb "$pid" VmRSS status)
  pss=$(kb "$pid" Pss smaps_rollup 2>/dev/null)
  awk -v r="$run" -v s="$shown" -v f="$stage4" -v m="$rss" -v p="${pss:--1}" \
    'BEGIN { printf "%-4s %12.1f %12.1f %10.1f %10s\n", r, s / 1000, f, m / 1024, p < 0 ? "-" : sprintf("%.1f", p / 1024) }'
  echo "$((shown / 1000)) $stage4 $rss ${pss:-}" >>"$work/figures"
  kill "$pid"; wait "$pid" 2>/dev/null; pid=""
done
echo "exec to the window shown (ms):     $(awk '{print $1}' "$work/figures" | stats)"
echo "exec to stage frame 4 drawn (ms):  $(awk '{print $2}' "$work/figures" | stats)  (goal: <= 300)"
echo "resident set after start (MB):     $(awk '{print $3 / 1024}' "$work/figures" | stats)  (goal: <= 40)"
if awk '$4 == "" {exit 1}' "$work/figures"; then
  echo "proportional set after start (MB): $(awk '{print $4 / 1024}' "$work/figures" | stats)"
fi

# --- Where the memory goes, for one more start ---
# From /proc/PID/smaps once start-up has ended: anonymous memory (the heap, thread arenas,
# large blocks such as frame images), shared memory (the window's X image), and pages of
# files (libraries and fonts; shared with other programs, so PSS counts them in part).
# With gdb at hand, glibc's own count of the heap in use, which smaps cannot tell.
memory_breakdown() {
  local log="$work/breakdown.log"
  "${launcher[@]}" "$exe" >/dev/null 2>"$log" &
  pid=$!
  until xdotool search --onlyvisible --name '^Velmora$' >/dev/null 2>&1; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before showing its window" >&2; return 1; }
  done
  sleep 2.5
  echo "memory after start (SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-default}), MB:"
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = $6
      if (name == "" || name ~ /^\[(heap|stack|anon)/) kind = "anon"
      else if (name ~ /^\/SYSV/) kind = "shmem"
      else if (name ~ /^\/usr\/share\/fonts\//) kind = "fonts"
      else if (name ~ /^\//) kind = "libraries and other files"
      else kind = "other"
      next
    }
    /^Rss:/ { rss[kind] += $2; total_rss += $2; if (name == "[heap]") heap += $2 }
    /^Pss:/ { pss[kind] += $2; total_pss += $2 }
    END {
      printf "  %-28s %8s %8s\n", "", "rss", "pss"
      printf "  %-28s %8.1f %8.1f\n", "all", total_rss / 1024, total_pss / 1024
      split("anon,shmem,fonts,libraries and other files,other", order, ",")
      for (i = 1; i <= 5; i++) if (order[i] in rss)
        printf "  %-28s %8.1f %8.1f\n", order[i], rss[order[i]] / 1024, pss[order[i]] / 1024
      printf "  %-28s %8.1f\n", "  of anon: the main heap", heap / 1024
    }' "/proc/$pid/smaps"
  echo "  threads: $(ls "/proc/$pid/task" | wc -l)"
  # glibc's heap is not the program's under Wine.
  if [ ${#launcher[@]} -eq 0 ] && command -v gdb >/dev/null 2>&1; then
    gdb -p "$pid" -batch -ex 'call (void) malloc_stats()' >/dev/null 2>&1
    sleep 0.2
    awk '/^Total/ { total = 1 } total && /in use bytes/ { printf "  malloc in use (all arenas and mapped blocks): %.1f\n", $5 / 1048576; exit }
         /^Arena/ { arenas++ } END { if (arenas) printf "  malloc arenas: %d\n", arenas }' "$log"
  fi
  kill "$pid"; wait "$pid" 2>/dev/null; pid=""
}
memory_breakdown
