# The Wine test environment (sourced by the Windows test scripts): a prefix of the tests'
# own, quiet, that runs 32- and 64-bit programs (a 64-bit prefix with WoW64), with free CJK
# fonts under the faces the program asks for, so the labels draw Chinese.
# Usage: . tests/windows/wine_env.sh; wine_prefix DIR   (makes DIR once, then reuses it)

export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer dialogs while the prefix is made: neither is needed here.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# The fonts installed into the prefix, and the face names that must resolve to them. Faces
# Wine already lists under their English names are replaced too, since the program and its
# libraries may ask by either name.
wine_env_fonts=(
  /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc
  /usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc
  /usr/share/fonts/truetype/arphic/ukai.ttc
)
wine_env_replacements=(
  "微软雅黑=Noto Sans CJK SC"
  "Microsoft YaHei=Noto Sans CJK SC"
  "仿宋=AR PL UKai CN"
  "FangSong=AR PL UKai CN"
  "宋体=Noto Serif CJK SC"
  "SimSun=Noto Serif CJK SC"
)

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
    [ -f "$dir/.velmora-ready" ] && exit 0
    find "$dir" -mindepth 1 -maxdepth 1 ! -name .lock ! -name .setup.log -exec rm -rf {} +
    wineboot --init >"$dir/.setup.log" 2>&1 || { cat "$dir/.setup.log" >&2; exit 1; }
    wineserver --wait
    local font fonts=$dir/drive_c/windows/Fonts
    for font in "${wine_env_fonts[@]}"; do
      [ -f "$font" ] || { echo "wine_env: missing font $font (scripts/deps/windows-test.txt)" >&2; exit 1; }
      ln -sf "$font" "$fonts/"
    done
    local pair reg=$dir/fonts.reg
    {
      printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
      for pair in "${wine_env_replacements[@]}"; do
        printf '"%s"="%s"\r\n' "${pair%%=*}" "${pair#*=}"
      done
    } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } >"$reg"
    wine regedit /S "$(winepath -w "$reg")" || { echo "wine_env: the font replacements were not taken" >&2; exit 1; }
    wineserver --wait
    touch "$dir/.velmora-ready"
  ) 9>"$dir/.lock"
}
