#!/usr/bin/env bash
# Fails when a Windows program lacks its version resource (with the
# project's version) or its application manifest (common controls 6, aware
# of each monitor's DPI), or when the ZIP's read-me does not end its lines with CR LF.
#   check-resources.sh VERSION README.txt PROGRAM.exe...
set -euo pipefail
version=$1 readme=$2
shift 2
status=0
fail() {
  echo "$1"
  status=1
}
for program in "$@"; do
  # Version resources are UTF-16; read as text they keep every second byte.
  strings=$(wrestool -x --raw --type=16 "$program" | python3 -c 'import sys; print(sys.stdin.buffer.read().decode("utf-16-le", "replace"))')
  grep -q "FileVersion.*$version" <<<"$strings" || fail "$program: no version resource with FileVersion $version"
  grep -q "OriginalFilename.*$(basename "$program")" <<<"$strings" || fail "$program: the version resource names another file"
  manifest=$(wrestool -x --raw --type=24 --name=1 "$program")
  grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' <<<"$manifest" ||
    fail "$program: its manifest does not ask for the common controls 6"
  grep -q '<dpiAware[^>]*>true/pm</dpiAware>' <<<"$manifest" &&
    grep -q '<dpiAwareness[^>]*>PerMonitorV2' <<<"$manifest" || fail "$program: its manifest is not aware of each monitor's DPI"
done
lines=$(wc -l <"$readme")
[ "$(grep -c $'\r$' "$readme")" -eq "$lines" ] || fail "$readme: not every line ends with CR LF"
exit "$status"
