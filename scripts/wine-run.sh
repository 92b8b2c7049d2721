#!/usr/bin/env bash
# Runs a Windows program of the test build under Wine, in the prefix that
# WINEPREFIX names, and makes that prefix first when it is not there yet
# (once, under a lock, however many tests start at the same moment).
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX names the test prefix}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
# No desktop integration and no Mono or Gecko prompts in a test prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml,winemenubuilder.exe=}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
    wineserver -w
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
