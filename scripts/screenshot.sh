#!/usr/bin/env bash
# A picture of the console after "Init" and "Status" on the virtual dispenser,
# taken under a private Xvfb: scripts/screenshot.sh [--mid-wait] [OUTPUT.png]
# (default build-screenshot/console.png). With --mid-wait the dispenser ACKs
# "Status" and never replies, and the picture is taken 3 s into the wait.
# The port map lives in a temporary configuration home, so the user's own
# COM2 is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/virtual-dispenser.sh

build=build-screenshot
sim_options=()
shot_options=()
if [ "${1:-}" = --mid-wait ]; then
  sim_options=(--silent 1)
  shot_options=(--mid-wait 3)
  shift
fi
output=${1:-$build/console.png}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target kesmar-sim kesmar-console-screenshot

config_home=$(mktemp -d)
xvfb_pid=""
cleanup() {
  stop_virtual_dispenser
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$config_home"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$config_home XDG_STATE_HOME=$config_home/state

# -displayfd picks a free display and names it once the server accepts
# connections; -noreset keeps it from dropping clients between them.
exec {xvfb_out}< <(exec Xvfb -displayfd 1 -screen 0 800x600x24 -dpi 96 -noreset -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -u "$xvfb_out" display
start_virtual_dispenser "$build/simulator/kesmar-sim" 2 "${sim_options[@]}"
DISPLAY=":$display" "$build/tests/console/kesmar-console-screenshot" "$output" "${shot_options[@]}"
echo "Saved $output"
