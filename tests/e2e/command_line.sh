#!/usr/bin/env bash
# The real program's command line: --help and --version answer on standard output and end
# with exit code 0 before anything starts (no display is needed); an unknown argument is
# refused on standard error with the usage line and exit code 2.
# Usage: command_line.sh VELMORA VERSION
set -uo pipefail
. "$(dirname "$0")/lib.sh"
exe=$1
version=$2
make_work_folder
trap 'rm -rf "$out"' EXIT
unset DISPLAY WAYLAND_DISPLAY

# Runs the program with the arguments given; sets RC, OUT and ERR.
run() {
  "$exe" "$@" >"$out/stdout" 2>"$out/stderr"
  RC=$?
  OUT=$(cat "$out/stdout")
  ERR=$(cat "$out/stderr")
}

run --help
expect_eq "$RC" 0 "exit code of --help"
expect_eq "$(head -n 2 <<<"$OUT")" $'Usage: velmora [--help | --version]\n用法：velmora [--help | --version]' \
  "the help's usage lines"
expect_eq "$ERR" "" "standard error of --help"

run --version
expect_eq "$RC" 0 "exit code of --version"
expect_eq "$OUT" "velmora $version" "the version"

for argument in --bogus -x some-file; do
  run "$argument"
  expect_eq "$RC" 2 "exit code of '$argument'"
  expect_eq "$OUT" "" "standard output of '$argument'"
  grep -qF -- "'$argument'" <<<"$ERR" || fail "the refusal does not name '$argument': $ERR"
  grep -qx 'Usage: velmora \[--help | --version\]' <<<"$ERR" || fail "no usage line: $ERR"
done
echo "command line: ok"
