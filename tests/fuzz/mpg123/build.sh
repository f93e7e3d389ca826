#!/usr/bin/env bash
# Builds libmpg123 from Debian's own source package with the fuzz build's instrumentation
# (clang, libFuzzer's coverage, AddressSanitizer, UndefinedBehaviorSanitizer), static, into
# PREFIX, so that the note decoder's fuzz target reaches into the decoder itself. Portable C
# only (--with-cpu=generic): the hand-written assembly would be neither covered nor checked.
# Does nothing when PREFIX already holds the library. Needs deb-src entries for apt and
# dpkg-dev; fails (and the fuzz build falls back to the system's library) without them.
# Usage: build.sh PREFIX
set -euo pipefail
prefix=$1
[ -f "$prefix/lib/libmpg123.a" ] && exit 0
work=$prefix-src
rm -rf "$work"
mkdir -p "$work"
cd "$work"
apt-get source --download-only mpg123 >/dev/null 2>&1 || { apt-get update >/dev/null && apt-get source --download-only mpg123 >/dev/null; }
dpkg-source -x --skip-patches mpg123_*.dsc source >/dev/null 2>&1 || dpkg-source -x mpg123_*.dsc source >/dev/null
cd source
flags="-g -O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined" \
  ./configure --prefix="$prefix" --with-cpu=generic --disable-shared --enable-static \
  --disable-modules --with-audio=dummy --with-default-audio=dummy >/dev/null
# The library alone: the programs are not needed.
make -j"$(nproc)" src/libmpg123/libmpg123.la >/dev/null
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
cp src/libmpg123/.libs/libmpg123.a "$prefix/lib/"
cp src/libmpg123/mpg123.h src/libmpg123/fmt123.h "$prefix/include/"
cp libmpg123.pc "$prefix/lib/pkgconfig/"
cd /
rm -rf "$work"
