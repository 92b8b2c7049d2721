#!/usr/bin/env bash
# Holds each program's --help against its manual page: every option the help
# names is described in the page, so is every command kesmar-cli's help lists,
# and each page names the other two programs under SEE ALSO.
#   check-man-pages.sh BUILD_DIR PAGES_DIR
set -euo pipefail
build=$1
pages=$2
failed=0

# check_options PAGE HELP_TEXT
check_options() {
  local page=$1 option
  for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$2" | sort -u); do
    # A manual page writes each hyphen as \-.
    if ! grep -qF -- "${option//-/\\-}" "$page"; then
      echo "$(basename "$page") does not describe $option, which --help names"
      failed=1
    fi
  done
}

# check_commands PAGE HELP_TEXT: every command the help lists (the first word
# of each line under "Commands") is in the page, with its hyphens as they are
# or written \-.
check_commands() {
  local page=$1 command
  for command in $(sed -n '/^Commands/,/^$/{/^  [a-z]/p}' <<<"$2" | awk '{print $1}'); do
    if ! grep -qF -- "$command" "$page" && ! grep -qF -- "${command//-/\\-}" "$page"; then
      echo "$(basename "$page") does not describe the command $command, which --help lists"
      failed=1
    fi
  done
}
cli=$build/cli/kesmar-cli
check_commands "$pages/kesmar-cli.1" "$("$cli" --help)"
check_options "$pages/kesmar-cli.1" "$("$cli" --help; "$cli" burn-in --help; "$cli" ports --help)"
check_options "$pages/kesmar-sim.1" "$("$build/simulator/kesmar-sim" --help)"
check_options "$pages/kesmar-console.1" "$("$build/console/kesmar-console" --help)"

for program in kesmar-cli kesmar-sim kesmar-console; do
  see_also=$(sed -n '/^\.SH "\{0,1\}SEE ALSO/,$p' "$pages/$program.1")
  for other in kesmar-cli kesmar-sim kesmar-console; do
    [ "$other" = "$program" ] && continue
    if ! grep -qF -- "${other//-/\\-} (1)" <<<"$see_also" && ! grep -qF -- "$other (1)" <<<"$see_also"; then
      echo "$program.1 does not name $other under SEE ALSO"
      failed=1
    fi
  done
done
exit $failed
