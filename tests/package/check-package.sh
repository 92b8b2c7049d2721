#!/usr/bin/env bash
# Builds the Debian package from a configured build tree, unpacks it into a
# scratch folder and checks that a desktop finds everything where it looks:
# the programs on the path, the menu entry, its icon and the manual pages.
# Usage: check-package.sh <build-dir>
set -euo pipefail

build_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate lintian; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not build the package"; }
shopt -s nullglob
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one .deb, found ${#debs[@]}"
deb=${debs[0]}
echo "built $(basename "$deb")"

# Dependencies come from dpkg-shlibdeps; without it the package would claim
# to need nothing and install into a broken console.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libqt6svg6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: '$depends'"
done
# The Info menu's links open through xdg-open.
[[ $(dpkg-deb -f "$deb" Recommends) == *xdg-utils* ]] || fail "Recommends lacks xdg-utils"
[[ $(dpkg-deb -f "$deb" Recommends) == *qt6-translations-l10n* ]] || fail "Recommends lacks qt6-translations-l10n"

# Maintainer and Homepage are the build's own, not a placeholder left behind.
cache=$build_dir/CMakeCache.txt
for field in Maintainer:KESMAR_MAINTAINER Homepage:KESMAR_HOMEPAGE; do
  expected=$(sed -n "s/^${field#*:}:STRING=//p" "$cache")
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "$expected" ] || fail "${field%%:*} is not the build's ${field#*:} '$expected'"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"

for program in kesmar-console kesmar-sim kesmar-cli; do
  [ -x "$root/usr/bin/$program" ] || fail "/usr/bin/$program is missing or not executable"
  page=$root/usr/share/man/man1/$program.1.gz
  [ -f "$page" ] || fail "manual page $program.1.gz is missing"
  gzip -t "$page" || fail "$program.1.gz is not a valid gzip file"
  zcat "$page" | grep -q "^\.TH ${program^^} 1 " || fail "$program.1.gz does not describe $program"
done

entry=$root/usr/share/applications/tovrin-kesmar.desktop
[ -f "$entry" ] || fail "desktop entry is missing"
# Hints count too: an entry without a main category lands in a catch-all menu.
validation=$(desktop-file-validate "$entry" 2>&1) && [ -z "$validation" ] ||
  fail "desktop entry does not validate cleanly: $validation"
# A Russian desktop shows the entry in Russian.
for key in 'Name[ru]' 'GenericName[ru]' 'Comment[ru]'; do
  awk -F= -v key="$key" '$1 == key && $2 != "" { found = 1 } END { exit !found }' "$entry" ||
    fail "desktop entry has no $key"
done
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line names no installed program"
# Docks match a window to its entry by the window's class, which Qt takes
# from the program's name.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ "$wm_class" = "${exec_line%% *}" ] || fail "StartupWMClass=$wm_class is not the window class of ${exec_line%% *}"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon.svg is not in the hicolor theme"

# Wireshark finds the dissector in its global Lua plugin folder.
plugins=$(tshark -G folders 2>/dev/null | sed -n 's/^Global Lua Plugins:[[:space:]]*//p')
[ -n "$plugins" ] || fail "tshark names no global Lua plugin folder (scripts/install-deps.sh installs tshark)"
[ -f "$root$plugins/kesmar.lua" ] || fail "the dissector is not in Wireshark's plugin folder $plugins"
[ -f "$root/usr/share/doc/tovrin-kesmar/copyright" ] || fail "copyright file is missing"
[ -f "$root/usr/share/doc/tovrin-kesmar/changelog.gz" ] || fail "changelog is missing"
for guide in console port-map virtual-dispenser command-line capture; do
  zcat "$root/usr/share/doc/tovrin-kesmar/$guide.md.gz" | grep -q "^# " || fail "the guide $guide.md.gz is missing or empty"
done

"$root/usr/bin/kesmar-sim" --help >"$scratch/help.txt" 2>&1 || fail "unpacked kesmar-sim --help failed"
grep -q . "$scratch/help.txt" || fail "kesmar-sim --help printed nothing"
"$root/usr/bin/kesmar-cli" --help >"$scratch/cli-help.txt" 2>&1 || fail "unpacked kesmar-cli --help failed"
grep -q "Exit status" "$scratch/cli-help.txt" || fail "kesmar-cli --help lists no exit status"

# An optimised build without the sanitizers is hardened and stripped as
# Debian's own packages: not even lintian's information tags remain. (The
# sanitizers' Debug build can have no fortified functions.)
if grep -Eq '^CMAKE_BUILD_TYPE:[A-Z]+=(Release|RelWithDebInfo|MinSizeRel)$' "$cache" &&
  ! grep -Eq '^KESMAR_(SANITIZE|FUZZ):BOOL=ON$' "$cache"; then
  lintian --fail-on error,warning,info --display-info "$deb" || fail "lintian reports a tag"
else
  lintian --fail-on error "$deb" || fail "lintian reports errors"
fi
echo "package is complete"
