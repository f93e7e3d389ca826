#!/usr/bin/env bash
# `cmake --install` puts the program and what the desktop needs of it in the standard places:
# the menu entry, the icons of every size, the AppStream metadata, the manual page and the
# licences. Each file is valid by its format's own checker, and they agree with each other
# (the entry's icon is installed, the metadata's launcher is the entry, the version is the
# project's).
# Usage: install.sh BUILD_DIR SOURCE_DIR VERSION
set -uo pipefail
. "$(dirname "$0")/lib.sh"
build=$1
source=$2
version=$3
id=io.github.velmora.Velmora
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
[ -x "$prefix/bin/velmora" ] || fail "no program in bin/"

entry=$prefix/share/applications/$id.desktop
[ -f "$entry" ] || fail "no desktop entry $id.desktop in share/applications/"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
grep -qx 'Exec=velmora' "$entry" || fail "the entry does not start the program"
grep -qx "Icon=$id" "$entry" || fail "the entry does not name the icon $id"

icons=$prefix/share/icons/hicolor
for size in 16 24 32 48 64 256 512; do
  cmp -s "$icons/${size}x$size/apps/$id.png" "$source/assets/pictures/icons/${size}x$size.png" ||
    fail "the ${size}x$size icon is not installed as $icons/${size}x$size/apps/$id.png"
done
cmp -s "$icons/128x128/apps/$id.png" "$source/assets/pictures/icon.png" || fail "no 128x128 icon"
cmp -s "$icons/scalable/apps/$id.svg" "$source/assets/pictures/src/icon.svg" || fail "no scalable icon"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metadata $id.metainfo.xml in share/metainfo/"
appstreamcli validate --no-net "$metainfo" || fail "the AppStream metadata is not valid"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the installed entry $id.desktop"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
expect_eq "$newest" "$version" "the metadata's newest release"

page=$prefix/share/man/man6/velmora.6
[ -f "$page" ] || fail "no manual page in share/man/man6/"
warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
[ -z "$warnings" ] || fail "the manual page has faults: $warnings"
grep -q "^\.TH VELMORA 6 .*\"Velmora $version\"" "$page" || fail "the manual page does not give version $version"

for file in LICENSE THIRD-PARTY; do
  cmp -s "$prefix/share/doc/velmora/$file" "$source/$file" || fail "$file not installed in share/doc/velmora/"
done
echo "install: ok"
