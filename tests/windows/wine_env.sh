# The Wine test environment (sourced by the Windows test scripts): a prefix of the tests'
# own, quiet, that runs 32- and 64-bit programs (a 64-bit prefix with WoW64), with free CJK
# fonts under the faces the program asks for, so the labels draw Chinese.
# Usage: . tests/windows/wine_env.sh; wine_prefix DIR   (makes DIR once, then reuses it)

export WINEDEBUG=-all
wine_env_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEARCH=win64
# No Mono or Gecko installer dialogs while the prefix is made: neither is needed here.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# Makes the prefix DIR (about 15 s the first time) and points WINEPREFIX at it. Several tests
# may start at once: one makes it under a lock, the others wait, and a prefix counts as made
# only once its marker is written, so an interrupted set-up is redone.
wine_prefix() {
  local dir=$1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  # An unfinished prefix is made anew, so never take over a folder that holds other things.
  if [ ! -e "$dir/.lock" ] && [ -n "$(ls -A "$dir")" ]; then
    echo "wine_env: $dir is not a test prefix: not touched" >&2
    return 1
  fi
  export WINEPREFIX=$dir
  (
    flock 9
    [ -f "$dir/.velmora-faces-ready" ] && exit 0
    find "$dir" -mindepth 1 -maxdepth 1 ! -name .lock ! -name .setup.log -exec rm -rf {} +
    wineboot --init >"$dir/.setup.log" 2>&1 || { cat "$dir/.setup.log" >&2; exit 1; }
    wineserver --wait
    # The Chinese system's faces under their own names (made from the free CJK fonts), listed
    # where DirectWrite looks for the system's font files.
    local lines reg=$dir/fonts.reg
    lines=$("$wine_env_here/system_faces.py" "$dir/drive_c/windows/Fonts") ||
      { echo "wine_env: the CJK faces were not made (scripts/deps/windows-test.txt)" >&2; exit 1; }
    {
      printf 'Windows Registry Editor Version 5.00\r\n\r\n'
      printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts]\r\n'
      sed 's/$/\r/' <<<"$lines"
    } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
    wine regedit /S "$(winepath -w "$reg")" || { echo "wine_env: the font list was not taken" >&2; exit 1; }
    wineserver --wait
    touch "$dir/.velmora-faces-ready"
  ) 9>"$dir/.lock"
}
