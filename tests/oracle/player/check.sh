#!/bin/sh
# Writes the player's comparison movies with our traces, then plays them in Ruffle's web
# build in headless Chromium and compares. Exit 77 (skipped) where the tools are missing.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cases_tool=$1
out=$2
if ! command -v node >/dev/null || [ ! -x /usr/bin/chromium ] || [ ! -d "$here/node_modules/@ruffle-rs/ruffle" ]; then
  echo "player oracle: chromium, node or the npm packages are missing (npm ci in $here)"
  exit 77
fi
rm -rf "$out"
"$cases_tool" "$out"
node "$here/compare.mjs" "$out"
