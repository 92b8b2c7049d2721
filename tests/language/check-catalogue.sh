#!/usr/bin/env bash
# The Russian catalogue held against the sources by the gettext tools:
# every file is a well-formed catalogue (msgfmt -c), every text a tracked
# source hands to Tr or TrLater has a reviewed entry, and every entry is a
# text the sources still say (msgcmp, both ways). The tests are left out:
# they hand Tr texts of the programs' to find them, and texts of their own
# that are meant to have no entry.
#   check-catalogue.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=${1:?usage: $0 SOURCE_DIR WORK_DIR}
work=${2:?usage: $0 SOURCE_DIR WORK_DIR}
export LC_ALL=C.UTF-8
mkdir -p "$work"
cd "$source_dir"

status=0
for po in language/ru/*.po; do
  msgfmt --check --output-file=/dev/null "$po" || { echo "$po: not a well-formed catalogue" >&2; status=1; }
done

git ls-files -z -- '*.cpp' '*.h' ':!tests/**' |
  xargs -0 xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=Tr:1 --keyword=TrLater:1 \
    --add-location=file --output="$work/sources.pot" 2>&1 | grep -v -e 'non-ASCII characters' \
    -e 'will cause problems to translators' -e 'different from yours' -e 'pure ASCII msgid' -e '^ ' >&2 || true
# The sources are UTF-8; the template's header leaves it open.
sed -i 's/charset=CHARSET/charset=UTF-8/' "$work/sources.pot"
msgcat --output-file="$work/ru.po" language/ru/*.po

echo "== texts of the sources without a reviewed Russian entry"
msgcmp "$work/ru.po" "$work/sources.pot" || status=1
echo "== Russian entries for texts no source says any more"
msgcmp --use-untranslated --use-fuzzy "$work/sources.pot" "$work/ru.po" || status=1
exit $status
