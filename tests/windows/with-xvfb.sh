#!/usr/bin/env bash
# Runs a command with a private Xvfb of its own as DISPLAY, and stops it after.
# -displayfd picks a free display and names it once the server accepts
# connections; -noreset keeps it from dropping clients between them.
# KESMAR_XVFB_SCREEN sets its size (a window scaled for a high DPI needs a
# larger screen than 800 x 600).
set -euo pipefail
screen=${KESMAR_XVFB_SCREEN:-800x600x24}
exec {xvfb_out}< <(exec Xvfb -displayfd 1 -screen 0 "$screen" -dpi 96 -noreset -nolisten tcp 2>/dev/null)
xvfb_pid=$!
# Wine keeps a desktop process on the display: it goes with the Wine server
# before the display goes.
trap 'wineserver -k 15 2>/dev/null || true; kill "$xvfb_pid" 2>/dev/null || true' EXIT
read -r -u "$xvfb_out" display
export DISPLAY=:$display
status=0
"$@" || status=$?
exit "$status"
