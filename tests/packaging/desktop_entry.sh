#!/usr/bin/env bash
# The desktop entry is valid and starts the installed program by its id.
# Usage: desktop_entry.sh SOURCE_DIR
source "$(dirname "$0")/common.sh"
need_tool desktop-file-validate desktop-file-utils

entry="$1/packaging/$AppId.desktop"
[ -e "$entry" ] || {
    echo "FAIL: $entry missing" >&2
    exit 1
}
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"

value() { sed -n "s/^$1=//p" "$entry"; }
[ "$(value Type)" = Application ] || fail "Type is not Application"
# No field codes: the program takes no command line.
[ "$(value Exec)" = pelnor ] || fail "Exec is '$(value Exec)', not pelnor"
[ "$(value Icon)" = "$AppId" ] || fail "Icon is '$(value Icon)', not $AppId"
[ "$(value Terminal)" = false ] || fail "Terminal is not false"
case ";$(value Categories)" in
*";Network;"*) ;;
*) fail "Categories lack Network" ;;
esac
finish
