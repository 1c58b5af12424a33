#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that Windows itself does not ship
# (the MinGW runtimes libgcc, libstdc++, libwinpthread): the .exe files must
# run without any DLL beside them. Usage: check_imports.sh OBJDUMP FILE.exe...
set -euo pipefail

objdump=$1
shift
system='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ole32|oleaut32|ws2_32|msvcrt|iphlpapi|uxtheme)\.dll$'
status=0
for program in "$@"; do
  while read -r dll; do
    if ! [[ ${dll,,} =~ $system ]]; then
      echo "$program imports $dll"
      status=1
    fi
  done < <("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p')
done
exit $status
