#!/bin/sh
# The stage movie in our player and in Ruffle's web build (headless Chromium): frame 4, key S
# held, and the loading screen's credit group alone, as pictures compared.
# Exit 77 (skipped) where the tools are missing, a failure under CI.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tools_missing.sh"
tool=$1
out=$2
if ! command -v node >/dev/null || [ ! -x /usr/bin/chromium ] || [ ! -d "$here/node_modules/@ruffle-rs/ruffle" ]; then
  tools_missing "stage oracle: chromium, node or the npm packages are missing (npm ci in $here)"
fi
rm -rf "$out"
mkdir -p "$out"
"$tool" render "$out"
node "$here/stage.mjs" "$out"
"$tool" compare "$out"
