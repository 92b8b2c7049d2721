#!/usr/bin/env bash
# Opens the console on the virtual dispenser: installs what is missing,
# builds (Release, in build-run), starts kesmar-sim as COM2 (the port field's
# default), runs kesmar-console, and stops the simulator when the console ends.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/virtual-dispenser.sh

bash scripts/install-deps.sh
build=build-run
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kesmar-console kesmar-sim

trap stop_virtual_dispenser EXIT
start_virtual_dispenser "$build/simulator/kesmar-sim" 2
"$build/console/kesmar-console"
