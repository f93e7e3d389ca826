#!/usr/bin/env bash
# Builds libmpg123 from Debian's own source package with the fuzz build's instrumentation
# (clang, libFuzzer's coverage, AddressSanitizer, UndefinedBehaviorSanitizer), static, into
# PREFIX, so that the note decoder's fuzz target reaches into the decoder itself. Portable C
# only (--with-cpu=generic): the hand-written assembly would be neither covered nor checked.
# Does nothing when PREFIX already holds the library. Needs deb-src entries for apt
# (scripts/deb-src, which scripts/fuzz runs) and dpkg-dev; fails, saying why, without them,
# and the fuzz build then falls back to the system's library. About 30 s.
# Usage: build.sh PREFIX
set -euo pipefail
prefix=$1
[ -f "$prefix/lib/libmpg123.a" ] && exit 0
work=$prefix-src
rm -rf "$work"
mkdir -p "$work"
cd "$work"
command -v dpkg-source >/dev/null || { echo "mpg123/build.sh: dpkg-source is missing (dpkg-dev)" >&2; exit 1; }
apt-get source --download-only mpg123 >/dev/null 2>&1 ||
  { echo "mpg123/build.sh: apt has no source of mpg123 (no deb-src entries: scripts/deb-src)" >&2; exit 1; }
# Debian's source with Debian's patches: the library as the program links it.
dpkg-source -x mpg123_*.dsc source >/dev/null 2>&1 ||
  { echo "mpg123/build.sh: dpkg-source could not unpack $(ls mpg123_*.dsc)" >&2; exit 1; }
cd source
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined" \
  ./configure --prefix="$prefix" --with-cpu=generic --disable-shared --enable-static \
  --disable-modules --with-audio=dummy --with-default-audio=dummy >/dev/null
# The library alone: the programs are not needed.
make -j"$(nproc)" src/libmpg123/libmpg123.la >"$work/make.log" 2>&1 ||
  { tail -n 30 "$work/make.log" >&2; exit 1; }
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
cp src/libmpg123/.libs/libmpg123.a "$prefix/lib/"
cp src/libmpg123/mpg123.h src/libmpg123/fmt123.h "$prefix/include/"
cp libmpg123.pc "$prefix/lib/pkgconfig/"
cd /
rm -rf "$work"
