#!/bin/sh
# Writes the player's comparison movies with our traces, then plays them in Ruffle's web
# build in headless Chromium and compares. Exit 77 (skipped) where the tools are missing, a
# failure under CI.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools_missing.sh"
cases_tool=$1
out=$2
if ! command -v node >/dev/null || [ ! -x /usr/bin/chromium ] || [ ! -d "$here/node_modules/@ruffle-rs/ruffle" ]; then
  tools_missing "player oracle: chromium, node or the npm packages are missing (npm ci in $here)"
fi
rm -rf "$out"
"$cases_tool" "$out"
node "$here/compare.mjs" "$out"
