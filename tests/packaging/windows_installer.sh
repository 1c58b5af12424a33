#!/usr/bin/env bash
# The installer, in a fresh prefix, per user (the default) and per machine
# (/AllUsers): its title is mended, it installs silently, lays out the program, the licence and the
# uninstaller, one Start-menu shortcut and the uninstall entry (read back with
# `wine reg query`) and nothing else; the installed program opens its window;
# the silent uninstall leaves the prefix as it was before the install.
# Usage: windows_installer.sh INSTALLER WINDOWS_BUILD_DIR SOURCE_DIR VERSION BUILD_NUMBER PUBLISHER
# PELNOR_INSTALL_MODE=CurrentUser or AllUsers checks one mode only.
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/wine_session.sh"
installer=$1 build=$2 source=$3 version=$4 build_number=$5 publisher=$6
probe_exe=$build/tests/packaging/windows/package_probe.exe
program=$build/packaging/windows/zip/pelnor.exe
[ -e "$installer" ] || skip wine "no Windows build with an installer: $installer"
wine_session "$@"

# The installer's and the program's version resources name the same product,
# version and publisher; the installer has an icon (the program's, by its
# build).
for file in "$installer" "$program"; do
    info=$(probe version "$(windows_path "$file")")
    while IFS=$'\t' read -r key want; do
        [ "$(answer_value "$info" "$key")" = "$want" ] ||
            fail "${file##*/}: $key is '$(answer_value "$info" "$key")', not '$want'"
    done <<VERSION
ProductName	Pelnor
ProductVersion	$version
FixedFileVersion	$version.$build_number
CompanyName	$publisher
VERSION
done
icons=$(probe icons "$(windows_path "$installer")")
[ "$(answer_value "$icons" icons)" -ge 1 ] 2>/dev/null || fail "the installer has no icon: $icons"

# Started by hand, its window's title is the product's setup caption in the
# language that it chose, without a trailing blank.
(cd "$scratch" && exec wine "$(windows_path "$installer")" >/dev/null 2>&1) &
started=$!
title=$(answer_value "$(probe window "${installer##*/}" 60)" window)
case $title in
    "Pelnor 安装" | "Pelnor Setup") ;;
    *) fail "the installer's title is '$title', not 'Pelnor 安装' or 'Pelnor Setup'" ;;
esac
echo "installer: $title"
kill "$started" 2>/dev/null || true
wait "$started" 2>/dev/null || true
wait_until_ended "${installer##*/}"

description=$(sed -n 's/^Comment\[zh_CN\]=//p' "$source/packaging/$AppId.desktop")
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelnor'
regkey=${key//\\/\\\\\\\\}

# The uninstaller's copies in the temporary folder (see below).
copy='[a-z] ([0-9]+ )?drive_c/users/[^/]+/Temp/~nsu[0-9]+\.tmp(/Un\.exe)?$'

# mode  option  hive  folder (in drive_c)  Start menu  registry file
while IFS=$'\t' read -r -u 3 mode option hive folder menu hivefile; do
    [ -z "${PELNOR_INSTALL_MODE:-}" ] || [ "$mode" = "$PELNOR_INSTALL_MODE" ] || continue
    echo "== $mode"
    [ "$option" != - ] || option=
    dir=$drive_c/$folder
    windows_dir="C:\\${folder//\//\\}"
    shortcut="$drive_c/$menu/Programs/Pelnor.lnk"
    before=$(snapshot)
    wine "$(windows_path "$installer")" /S ${option:+"$option"} >/dev/null 2>&1 || fail "$mode: the installer failed"
    installed=$(snapshot)

    # Files: exactly these, the program the one that the zip holds.
    listing=$(cd "$dir" 2>/dev/null && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
    [ "$listing" = "$(printf 'LICENSE.txt\npelnor.exe\nuninstall.exe')" ] ||
        fail "$mode: $folder holds '$(echo $listing)'"
    cmp -s "$dir/pelnor.exe" "$program" || fail "$mode: the installed pelnor.exe is not the packaged one"
    cmp -s "$dir/LICENSE.txt" "$build/packaging/windows/LICENSE.txt" ||
        fail "$mode: the installed LICENSE.txt differs"

    # The shortcut.
    link=$(probe shortcut "$(windows_path "$shortcut")")
    while IFS=$'\t' read -r field want; do
        [ "$(answer_value "$link" "$field")" = "$want" ] ||
            fail "$mode: shortcut $field is '$(answer_value "$link" "$field")', not '$want'"
    done <<SHORTCUT
target	$windows_dir\\pelnor.exe
arguments	
icon	$windows_dir\\pelnor.exe,0
description	$description
SHORTCUT

    # The uninstall entry, in the 64-bit view.
    entry=$(wine reg query "$hive\\$key" /reg:64 2>/dev/null | tr -d '\r')
    value() { sed -n "s/^    $1    REG_[A-Z]*    //p" <<<"$entry"; }
    while IFS=$'\t' read -r name want; do
        [ "$(value "$name")" = "$want" ] || fail "$mode: $name is '$(value "$name")', not '$want'"
    done <<ENTRY
DisplayName	Pelnor
DisplayVersion	$version
Publisher	$publisher
DisplayIcon	$windows_dir\\pelnor.exe,0
InstallLocation	$windows_dir
UninstallString	"$windows_dir\\uninstall.exe" /$mode
QuietUninstallString	"$windows_dir\\uninstall.exe" /$mode /S
NoModify	0x1
NoRepair	0x1
ENTRY
    size_kb=$(($(du -sb "$dir" | cut -f1) / 1024))
    size=$(($(value EstimatedSize)))
    [ "$size" -ge $((size_kb - 4)) ] && [ "$size" -le $((size_kb + 4)) ] ||
        fail "$mode: EstimatedSize is $size KB for $size_kb KB of files"
    if [ "$hive" = HKLM ]; then
        wow=$(wine reg query "HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelnor" 2>/dev/null) &&
            fail "$mode: the entry is in the 32-bit view: $wow"
    fi

    # Nothing else: the folders and files above, the shortcut and the key (and
    # the installer may clear an earlier uninstaller's copy).
    compare_snapshots "$before" "$installed" \
        "[a-z] ([0-9]+ )?drive_c/$folder(/.*)?$|[a-z] ([0-9]+ )?drive_c/${menu}/Programs/Pelnor.lnk$|[a-z] ([0-9]+ )?drive_c/${folder%/*}$|$hivefile \[$regkey(\]|\\\\)|$hivefile \[${regkey%\\\\\\\\*}\]$|$copy" \
        "$mode: the install changed more than its files, shortcut and entry"

    run_program "$dir/pelnor.exe"

    # Silently, as the entry says. The uninstaller runs from a copy in the
    # temporary folder, Un.exe, and leaves that copy to Windows to delete at
    # the next start: it may stay, listed for deletion.
    (cd "$dir" && wine uninstall.exe /$mode /S >/dev/null 2>&1) || fail "$mode: the uninstaller failed"
    wait_until_ended 'Un.exe'
    after=$(snapshot)
    pending=$(grep -A1 '^"PendingFileRenameOperations"' "$WINEPREFIX/system.reg" || true)
    while read -r path; do
        windows=$(sed 's|^drive_c|C:|; s|/|\\\\|g' <<<"$path")
        grep -qF "$windows" <<<"$pending" || fail "$mode: $path is left, not listed for deletion"
    done < <(diff <(echo "$before") <(echo "$after") | grep -E "^> ($copy)" | cut -d' ' -f4-)
    compare_snapshots "$before" "$after" "$copy" "$mode: the uninstall left the prefix changed"
done 3<<MODES
CurrentUser	-	HKCU	users/$(id -un)/AppData/Local/Programs/Pelnor	users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu	user.reg
AllUsers	/AllUsers	HKLM	Program Files/Pelnor	ProgramData/Microsoft/Windows/Start Menu	system.reg
MODES
finish
