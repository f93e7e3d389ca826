#!/usr/bin/env bash
# The Debian package as a user gets it: dpkg installs it, the installed program shows its
# window (whose class is the one the desktop entry names), sounds a typed letter (captured
# through SDL's disk driver, checked by note_capture_check) and ends on Esc with exit code 0;
# then dpkg removes it and nothing of it is left.
# It installs into a scratch root of its own; in CI, as root and with no velmora installed,
# into the system itself, where dpkg then also holds the package's dependencies against
# what is installed.
# Usage: with-x installed_package.sh DEB NOTE_CAPTURE_CHECK VERSION
set -uo pipefail
. "$(dirname "$0")/../e2e/lib.sh"
deb=$1
check=$2
version=$3
id=io.github.velmora.Velmora
make_work_folder
pid=""
root=""
trap 'kill $pid 2>/dev/null; [ -n "$root" ] && rm -rf "$root"; rm -rf "$out"' EXIT

if [ "$(id -u)" = 0 ] && [ -n "${CI:-}" ] && ! dpkg-query -W velmora >/dev/null 2>&1; then
  where=system
  dpkg=(dpkg --log=/dev/null)
  prefix=""
else
  # dpkg needs only its database in a scratch root; the dependencies are the system's, so
  # they are held against it (apt must find nothing else to install), not against the root.
  where=scratch
  root=$(mktemp -d)
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
  touch "$root/var/lib/dpkg/status"
  dpkg=(dpkg --root="$root" --force-not-root --log=/dev/null)
  prefix=$root
  simulated=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
    fail "apt could not install the package: $simulated"
  others=$(grep '^Inst ' <<<"$simulated" | grep -v '^Inst velmora ')
  [ -z "$others" ] || fail "the package's dependencies are not all installed: $others"
fi
echo "installed package: into the $where root"
options=()
[ "$where" = system ] || options=(--force-depends)
"${dpkg[@]}" "${options[@]}" -i "$deb" >"$out/dpkg.log" 2>&1 || fail "dpkg -i failed: $(cat "$out/dpkg.log")"
expect_eq "$("${dpkg[@]}" -s velmora | sed -n 's/^Status: //p')" "install ok installed" "the package's state"
expect_eq "$("${dpkg[@]}" -s velmora | sed -n 's/^Version: //p')" "$version" "the package's version"
"${dpkg[@]}" -L velmora >"$out/files"
for file in /usr/bin/velmora "/usr/share/applications/$id.desktop" "/usr/share/metainfo/$id.metainfo.xml" \
  /usr/share/man/man6/velmora.6.gz /usr/share/doc/velmora/copyright /usr/share/doc/velmora/THIRD-PARTY.gz \
  "/usr/share/icons/hicolor/scalable/apps/$id.svg" "/usr/share/icons/hicolor/48x48/apps/$id.png"; do
  grep -qxF "$file" "$out/files" || fail "the package does not hold $file"
  [ -e "$prefix$file" ] || fail "$file was not installed"
done

exe=$prefix/usr/bin/velmora
expect_eq "$("$exe" --version)" "velmora $version" "the installed program's version"

# The installed program, as the desktop's menu starts it.
capture_sound_to "$out/capture.f32"
xset r off
"$exe" >"$out/stdout" 2>"$out/stderr" &
pid=$!
wait_velmora_window "$out/stderr"
# The desktop matches the window to its entry by the window's class.
wm_class=$(xprop -id "$WID" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"$/\2/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$prefix/usr/share/applications/$id.desktop")
expect_eq "$wm_class" "$entry_class" "the window's class against the desktop entry's StartupWMClass"
# Past the reveal and the focus click, which gives the stage the keyboard.
sleep 2.4
kill -0 "$pid" 2>/dev/null || fail "the program ended: $(cat "$out/stderr")"
activate "$WID"
for letter in g q; do
  before=$(size)
  xdotool key "$letter"
  echo "${letter^^} $before $(size)" >>"$out/presses"
  sleep 0.6
done
sleep 3 # the last note to its end
xdotool key Escape
wait_exit "$pid" 5
[ "$RC" = 0 ] || fail "exit code after Esc: $RC; standard error: $(tail -n 20 "$out/stderr")"
pid=""
"$check" "$SDL_DISKAUDIOFILE" - "$out/presses" || fail "the typed letters were not heard as their notes"

# Removed and purged, the package leaves none of its files behind (folders others share may
# stay).
"${dpkg[@]}" --purge velmora >>"$out/dpkg.log" 2>&1 || fail "dpkg --purge failed: $(cat "$out/dpkg.log")"
"${dpkg[@]}" -s velmora >/dev/null 2>&1 && fail "dpkg still knows the package after --purge"
while read -r file; do
  [ -d "$prefix$file" ] || [ ! -e "$prefix$file" ] || fail "--purge left $file"
done <"$out/files"
if [ "$where" = scratch ]; then
  left=$(find "$root" -path "$root/var/lib/dpkg" -prune -o ! -type d -print)
  [ -z "$left" ] || fail "--purge left files in the scratch root: $left"
fi
echo "installed package: ok"
