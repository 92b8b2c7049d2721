#!/usr/bin/env bash
# Every C++ source the repository tracks is as clang-format (.clang-format
# at the top) writes it; the ones that are not are named.
#   check-format.sh SOURCE_DIR
set -euo pipefail
cd "${1:?usage: $0 SOURCE_DIR}"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
