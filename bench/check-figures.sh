#!/usr/bin/env bash
# A benchmark's short run as a test: runs the program after "--", shows what
# it printed, and fails unless it ended with status 0 and printed its
# figures, that is at least COUNT lines that match each REGEX (grep -E; a
# Windows program's CR before the line end is dropped first). An exit status
# alone would pass a run whose figures are missing or came out as "nan".
#   check-figures.sh COUNT REGEX [COUNT REGEX]... -- PROGRAM [ARGUMENT]...
set -uo pipefail

usage() {
  echo "usage: check-figures.sh COUNT REGEX [COUNT REGEX]... -- PROGRAM [ARGUMENT]..." >&2
  exit 2
}

checks=()
while [ $# -ge 2 ] && [ "$1" != -- ]; do
  [[ $1 =~ ^[1-9][0-9]*$ ]] || usage
  checks+=("$1" "$2")
  shift 2
done
[ $# -ge 2 ] && [ "$1" = -- ] && [ ${#checks[@]} -gt 0 ] || usage
shift

output=$("$@" | tr -d '\r')
status=$? # the program's own, with pipefail
printf '%s\n' "$output"
if [ "$status" -ne 0 ]; then
  echo "check-figures: $1 ended with status $status" >&2
  exit 1
fi
failed=0
for ((i = 0; i < ${#checks[@]}; i += 2)); do
  found=$(grep -cE -- "${checks[i + 1]}" <<<"$output")
  if [ "$found" -lt "${checks[i]}" ]; then
    echo "check-figures: ${checks[i]} lines like '${checks[i + 1]}' expected, $found printed" >&2
    failed=1
  fi
done
exit $failed
