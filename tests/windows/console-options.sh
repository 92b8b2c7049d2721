#!/usr/bin/env bash
# kesmar-console.exe --version and --help run from a shell under Wine, as a
# technician's script would, their output read through a pipe: Windows text,
# each line ended by CR LF.
#   console-options.sh <wine runner> <kesmar-console.exe> <version>
set -euo pipefail
wine=$1 program=$2 version=$3
status=0

version_text=$("$wine" "$program" --version | cat)
if [ "$version_text" != "kesmar-console $version"$'\r' ]; then
  echo "--version printed: $(printf %q "$version_text")"
  status=1
fi

help_text=$("$wine" "$program" --help | cat)
usage=${help_text%%$'\n'*}
if [ "$usage" != "Usage: kesmar-console [--help | --version]"$'\r' ]; then
  echo "--help began with: $(printf %q "$usage")"
  status=1
fi
exit "$status"
