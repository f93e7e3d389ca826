#!/usr/bin/env bash
# The installer under Wine: a silent install puts the program and its DLLs into Program
# Files, a Start-menu shortcut to it and an uninstall entry; the installed program starts
# and ends on Esc with exit code 0; the silent uninstall takes all of it away again.
# Usage: with-x installer.sh ARCH PACKAGE_DIR WINE_PREFIX
#   PACKAGE_DIR holds velmora-setup.exe and the tree it was made from (Velmora/).
set -uo pipefail
here=$(dirname "$0")
. "$here/../e2e/lib.sh"
. "$here/wine_env.sh"
arch=$1
package=$2
wine_prefix "$3" || fail "no Wine prefix"
tree=$package/Velmora
[ -f "$package/velmora-setup.exe" ] || fail "no installer in $package"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
# A 32-bit installer writes to Program Files (x86) and the 32-bit registry view of a 64-bit
# prefix.
case "$arch" in
  i686) dir="$WINEPREFIX/drive_c/Program Files (x86)/Velmora"; view=/reg:32 ;;
  *) dir="$WINEPREFIX/drive_c/Program Files/Velmora"; view=/reg:64 ;;
esac
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmora.lnk"
registered() { wine reg query "$key" /v "$1" "$view" 2>/dev/null | sed -n "s/^ *$1 *REG_SZ *//p" | tr -d '\r'; }
pid=""
log=$(mktemp)
trap 'kill $pid 2>/dev/null; wineserver --kill 2>/dev/null; rm -f "$log"' EXIT

# What an earlier run that failed half-way may have left.
rm -rf "$dir" "$shortcut"
wine reg delete "$key" /f "$view" >/dev/null 2>&1

wine "$package/velmora-setup.exe" /S
rc=$?
wineserver --wait
expect_eq "$rc" 0 "the installer's exit code"
(cd "$tree" && find . -type f) | while read -r f; do
  cmp -s "$tree/$f" "$dir/$f" || fail "not installed: ${f#./}"
done || exit 1
[ -f "$dir/uninstall.exe" ] || fail "no uninstaller in $dir"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
target="$(winepath -w "$dir")\\velmora.exe"
strings -a -el "$shortcut" | grep -qiF "$target" || strings -a "$shortcut" | grep -qiF "$target" ||
  fail "the shortcut does not start $target"
expect_eq "$(registered DisplayName)" "Velmora" "the uninstall entry's name"
uninstall=$(registered UninstallString)
expect_eq "$uninstall" "\"$(winepath -w "$dir")\\uninstall.exe\"" "the uninstall entry's command"

# The installed program, started as the shortcut starts it.
wine "$dir/velmora.exe" >/dev/null 2>"$log" &
pid=$!
wait_velmora_window "$log" 30
sleep 1
activate "$WID"
xdotool key Escape
wait_exit "$pid" 10
expect_eq "$RC" 0 "the installed program's exit code after Esc"
pid=""

# The uninstaller copies itself away and runs from there: it is done once Wine has no
# process left.
wine "$dir/uninstall.exe" /S
wineserver --wait
[ ! -e "$dir" ] || fail "the uninstaller left $(cd "$dir" && find . | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the uninstaller left the shortcut"
wine reg query "$key" "$view" >/dev/null 2>&1 && fail "the uninstaller left the uninstall entry"
echo "installer: ok"
