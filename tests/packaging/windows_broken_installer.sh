#!/usr/bin/env bash
# The installer checks catch an uninstaller that leaves a file: the project's
# script less its line that deletes LICENSE.txt, built like the real one, fails
# windows_installer.sh, which names the file left.
# Usage: windows_broken_installer.sh WINDOWS_BUILD_DIR SOURCE_DIR VERSION BUILD_NUMBER PUBLISHER
source "$(dirname "$0")/common.sh"
build=$1 source=$2
defines=$build/packaging/windows/defines.nsh
[ -e "$defines" ] || skip wine "no Windows build with an installer: $defines"
need_tool makensis nsis
scratch_dir

grep -v '^ *Delete "$INSTDIR\\LICENSE.txt"$' "$source/packaging/windows/pelnor.nsi" >"$scratch/broken.nsi"
[ "$(diff "$source/packaging/windows/pelnor.nsi" "$scratch/broken.nsi" | grep -c '^<')" -eq 1 ] ||
    fail "the uninstaller's line that deletes LICENSE.txt was not found"
sed "s|^!define OutFile .*|!define OutFile \"$scratch/broken.exe\"|" "$defines" >"$scratch/defines.nsh"
(cd "$source/packaging/windows" &&
    makensis -V2 -INPUTCHARSET UTF8 "-DDEFINES=$scratch/defines.nsh" "$scratch/broken.nsi") ||
    fail "the broken installer was not built"

status=0
PELNOR_INSTALL_MODE=CurrentUser bash "$(dirname "$0")/windows_installer.sh" "$scratch/broken.exe" \
    "$@" >"$scratch/check.log" 2>&1 || status=$?
case $status in
77) skip wine "$(sed -n 's/^SKIPPED: //p' "$scratch/check.log")" ;;
0) fail "the checks passed an uninstaller that leaves LICENSE.txt" ;;
esac
grep -E '^> f [0-9]+ drive_c/.*/Pelnor/LICENSE\.txt$' "$scratch/check.log" ||
    fail "the checks failed without naming the LICENSE.txt left: $(cat "$scratch/check.log")"
finish
