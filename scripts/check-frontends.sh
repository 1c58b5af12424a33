#!/usr/bin/env bash
# Fails when a frontend (ui/qt, ui/win32) does what the session does for it:
# includes ui/export/ (tables and files come from the session), reads an
# address back from a widget's text (the rows hold it), or switches over the
# host list's commands (the session runs them).
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
check() {  # what, extended regular expression
  local found
  found=$(git ls-files -z 'ui/qt/*' 'ui/win32/*' | xargs -0 grep -nE "$2" || true)
  if [ -n "$found" ]; then
    echo "a frontend $1:" >&2
    echo "$found" >&2
    failed=1
  fi
}
check "includes ui/export/" '#[[:space:]]*include[[:space:]]*[<"]ui/export/'
check "parses an address from a widget's text" '\b(AddressOfText|AddressOfCell|FindText)[[:space:]]*\('
check "switches over the list's commands" 'case[[:space:]]+(layout::)?ListCommand::'
exit "$failed"
