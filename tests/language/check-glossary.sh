#!/usr/bin/env bash
# Holds the Russian catalogue to the glossary in language/ru/README.md: no
# translation uses a word the glossary's last column rules out.
#   check-glossary.sh SOURCE_DIR
set -euo pipefail
cd "${1:?usage: $0 SOURCE_DIR}"
export LC_ALL=C.UTF-8

# The words ruled out: the last cell of each row of the glossary's table.
mapfile -t ruled_out < <(
  sed -n '/^## Glossary/,$p' language/ru/README.md |
    awk -F'|' 'NF >= 5 && $2 !~ /English|---/ { n = split($4, words, ","); for (i = 1; i <= n; i++) { gsub(/^ +| +$/, "", words[i]); if (words[i] != "") print words[i] } }'
)
[ ${#ruled_out[@]} -gt 0 ] || { echo "the glossary rules out no word: is its table still there?" >&2; exit 1; }

status=0
for word in "${ruled_out[@]}"; do
  # Only the translations: a msgstr and the lines that continue it.
  if found=$(awk -v word="$word" '
      /^msgstr/ { in_str = 1 } /^msgid/ || /^$/ || /^#/ { in_str = 0 }
      in_str && index($0, word) { print FILENAME ":" FNR ": " $0 }' language/ru/*.po) && [ -n "$found" ]; then
    echo "== \"$word\" (the glossary rules it out)"
    echo "$found"
    status=1
  fi
done
exit $status
