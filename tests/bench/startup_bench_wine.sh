#!/usr/bin/env bash
# The start-up benchmark (startup_bench.sh) for the Windows program under Wine, in the
# Windows tests' prefix: the same figures, beside those of the Linux build. The memory is
# the program's process alone; Wine's own services (wineserver, explorer) come on top.
# Usage: startup_bench_wine.sh VELMORA_EXE [RUNS]
#   e.g. tests/bench/startup_bench_wine.sh build/windows-i686/package/Velmora/velmora.exe 10
#   VELMORA_WINE_PREFIX: the prefix (build/windows-i686/wine-prefix)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$(realpath "$1")
. "$here/../windows/wine_env.sh"
wine_prefix "${VELMORA_WINE_PREFIX:-$here/../../build/windows-i686/wine-prefix}"
# One start first, outside the figures: Wine's first start in a prefix sets it up further.
VELMORA_BENCH_LAUNCHER=wine "$here/startup_bench.sh" "$exe" 1 >/dev/null 2>&1 || true
VELMORA_BENCH_LAUNCHER=wine exec "$here/startup_bench.sh" "$exe" "${@:2}"
