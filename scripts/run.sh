#!/usr/bin/env bash
# Opens the console on the virtual dispenser: installs what running needs,
# builds the programs (Release, without the tests, in build-run), starts
# kesmar-sim as COM N (default 2, the port field's default), runs
# kesmar-console, and stops the simulator when the console ends.
#   bash scripts/run.sh [N]
# kesmar-cli is built too, for the examples of docs/command-line.md.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/virtual-dispenser.sh

com=${1:-2}
bash scripts/install-deps.sh run
build=build-run
# The run preset (CMakePresets.json): Release without the tests, in build-run,
# building the console, kesmar-sim and kesmar-cli.
cmake --preset run >/dev/null
cmake --build --preset run

trap stop_virtual_dispenser EXIT
start_virtual_dispenser "$build/simulator/kesmar-sim" "$com"
[ "$com" = 2 ] || echo "Type $com into \"ComPort\", then press \"Init\"."
"$build/console/kesmar-console"
