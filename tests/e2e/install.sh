#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop entry and its icon in the standard places.
# Usage: install.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/lib.sh"
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/velmora" ] || fail "no program in bin/"
entry=$prefix/share/applications/velmora.desktop
[ -f "$entry" ] || fail "no desktop entry in share/applications/"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
grep -qx 'Exec=velmora' "$entry" || fail "the entry does not start the program"
grep -qx 'Icon=velmora' "$entry" || fail "the entry names no icon"
if [ -f "$source/assets/pictures/icon.png" ]; then
  icon=$prefix/share/icons/hicolor/128x128/apps/velmora.png
  cmp -s "$icon" "$source/assets/pictures/icon.png" || fail "icon not installed as $icon"
else
  echo "install: no icon picture yet, its install not checked"
fi
echo "install: ok"
