#!/usr/bin/env bash
# Installs the Debian 12 packages a purpose needs, and only those:
#   scripts/install-deps.sh run      build and run the programs
#   scripts/install-deps.sh package  the same, and build the Debian package
#   scripts/install-deps.sh windows  cross-build the Windows ZIP
#   scripts/install-deps.sh [test]   everything the test suite needs (Wine,
#                                    mingw-w64, clang, Xvfb, QEMU, ...)
# Idempotent: it asks apt only when a package is missing.
set -euo pipefail

run=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libcli11-dev nlohmann-json3-dev libudev-dev libpcap0.8-dev libtomlplusplus-dev
  qt6-translations-l10n
)
package=("${run[@]}" dpkg-dev)
# The Windows programs take their headers of CLI11 and nlohmann-json from
# Debian's packages, and the console's icon is drawn from its SVG.
windows=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix
  libcli11-dev nlohmann-json3-dev
  librsvg2-bin icoutils
)
# The QEMU stage names the guest's adapters with udev's own udevadm; tshark
# reads the capture files with the dissector.
test=(
  "${package[@]}"
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev clang-format git gettext
  xvfb xauth
  acl passwd util-linux
  fonts-dejavu-extra
  desktop-file-utils lintian
  g++-mingw-w64-x86-64-posix googletest wine wine64
  librsvg2-bin icoutils
  qemu-system-x86 busybox-static socat python3 xz-utils udev
  minicom
  locales libc-l10n
  tshark
)
case "${1:-test}" in
  run) packages=("${run[@]}") ;;
  package) packages=("${package[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  test) packages=("${test[@]}") ;;
  *) echo "usage: $0 [run|package|windows|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests of the Russian texts read the system's own messages in Russian
# too, which needs the locale itself, not only its name.
if [ "${1:-test}" = test ] && ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  echo "Generating the locale ru_RU.UTF-8"
  $sudo localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
