#!/usr/bin/env bash
# The Windows stage of the test suite: cross-builds the Windows programs and
# their tests with mingw-w64 (cmake/mingw-w64.cmake) and runs the tests under
# Wine, in a private prefix made for the purpose, against the virtual
# dispenser and a null-modem pair of ports served by the Linux build's port
# host (tests/windows/host). KESMAR_LINUX_BUILD names that Linux build
# folder (default: build; it is configured and the host built when needed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

linux=${KESMAR_LINUX_BUILD:-build}
windows=build-windows
[ -f "$linux/CMakeCache.txt" ] || cmake --preset default -B "$linux"
cmake --build "$linux" --target kesmar-wine-ports kesmar-sim kesmar_cli_wine_tests

# The windows preset (CMakePresets.json): mingw-w64, RelWithDebInfo, in build-windows.
cmake --preset windows -DKESMAR_LINUX_BUILD="$PWD/$linux"
cmake --build --preset windows

# The same prefix the tests name (cmake/WindowsBuild.cmake); one Wine server
# for the whole stage, stopped at the end whatever happens.
export WINEPREFIX=$PWD/$windows/wineprefix WINEDEBUG=-all
trap 'wineserver -k 15 2>/dev/null || true' EXIT
ctest --preset windows
# The ZIP that goes to Windows machines.
cmake --build "$windows" --target package
