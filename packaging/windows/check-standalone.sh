#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that Windows does not ship (the
# compiler's C++ or thread runtime, say): such a program would not start on
# a machine without it.
#   check-standalone.sh OBJDUMP PROGRAM.exe...
set -euo pipefail
objdump=$1
shift
system='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|oleaut32|msvcrt|ws2_32|setupapi|bcrypt|ucrtbase|api-ms-win-.*)\.dll$'
status=0
for program in "$@"; do
  while read -r dll; do
    if ! [[ ${dll,,} =~ $system ]]; then
      echo "$program needs $dll, which Windows does not ship"
      status=1
    fi
  done < <("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p')
done
exit "$status"
