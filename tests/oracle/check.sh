#!/usr/bin/env bash
# check.sh FIXTURES_PROGRAM OUTDIR: writes the fixture files and has the independent
# parsers check them. Skips (77) when the parsers are not installed (npm ci here), and
# fails then under CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/tools_missing.sh"
if [ ! -d "$here/node_modules/swf-parser" ] || [ ! -d "$here/node_modules/avm1-parser" ]; then
  tools_missing "the independent parsers are not installed: run 'npm ci' in $here"
fi
rm -rf "$2"
mkdir -p "$2"
"$1" "$2"
node "$here/compare.mjs" "$2"
