#!/usr/bin/env bash
# The exchange benchmark as a Windows program under Wine: the driver on the
# Windows serial layer against the virtual dispenser paced at 9600 baud (COM
# 12) and unpaced (COM 13), served on pseudo-terminals by the Linux port host.
#   scripts/bench-windows.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

linux=build-bench
windows=build-windows-bench
cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$linux" --target kesmar-wine-ports
cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DKESMAR_LINUX_BUILD="$PWD/$linux" >/dev/null
cmake --build "$windows" --target kesmar-exchange-bench

export WINEPREFIX=$PWD/$windows/wineprefix WINEDEBUG=-all
trap 'wineserver -k 15 2>/dev/null || true' EXIT
"$linux/tests/windows/host/kesmar-wine-ports" --dispenser 12 --fast-dispenser 13 -- \
  scripts/wine-run.sh "$windows/bench/kesmar-exchange-bench.exe" "$@"
