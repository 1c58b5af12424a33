#!/usr/bin/env bash
# The zip's pelnor.exe as Windows' loader reads it. Its import table, which
# the loader resolves before the program's first instruction and so before the
# program restricts the search to the system folder, names KnownDLLs only;
# comctl32 (the side-by-side assembly, no KnownDLL) and comdlg32 (the save
# dialog's alone; wine's imports winspool.drv at load time) are
# delay-imported. Its load configuration carries DependentLoadFlags
# LOAD_LIBRARY_SEARCH_SYSTEM32, which Windows 10 1607 and later apply when
# they resolve the image's imports; wine 8 ignores the field, so only the
# image shows it.
# Usage: windows_image.sh WINDOWS_BUILD_DIR VERSION
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/known_dlls.sh"
build=$1 version=$2
zip=$build/packaging/windows/pelnor-$version-win64.zip
[ -e "$zip" ] || skip wine "no Windows build with packages: $zip"
need_tool unzip unzip
objdump=x86_64-w64-mingw32-objdump
need_tool $objdump binutils-mingw-w64-x86-64
scratch_dir
unzip -q "$zip" pelnor.exe -d "$scratch"
image=$scratch/pelnor.exe
headers=$($objdump -p "$image")
sections=$($objdump -h "$image")
base=$((0x$(sed -n 's/^ImageBase\s*//p' <<<"$headers")))

# $2 bytes at relative address $1 of the image, or those up to the end of the
# section that holds them, as unsigned little-endian numbers of $3 bytes each.
read_at() {
    local address=$(($1 + base)) vma offset size count
    while read -r _ _ size vma _ offset _; do
        if ((address >= 0x$vma && address < 0x$vma + 0x$size)); then
            count=$(($2 < 0x$vma + 0x$size - address ? $2 : 0x$vma + 0x$size - address))
            od -An -v -tu"$3" --endian=little -j $((0x$offset + address - 0x$vma)) -N "$count" "$image"
            return
        fi
    done < <(grep -E '^ +[0-9]+ ' <<<"$sections")
    echo "no section holds $(printf %#x "$1")+$2" >&2
}
# The NUL-ended name at relative address $1.
name_at() { read_at "$1" 64 1 | tr -s ' \n' '\n\n' | sed '/^$/d' | sed '/^0$/,$d' |
    while read -r byte; do printf "\\$(printf %03o "$byte")"; done; }

at_load=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')
[ -n "$at_load" ] || fail "no import table read"
for dll in $at_load; do
    [[ $dll =~ $known_dlls ]] || fail "imported at load time, and no KnownDLL: $dll"
done
echo "imported at load time: $(echo $at_load)"

# GNU ld fills no delay-import directory: the descriptors are found by the
# symbols that dlltool's delay-import libraries give them. Each holds its
# DLL's name at offset 4.
delayed=
while read -r vma; do
    name_rva=$(read_at $((0x$vma - base)) 8 4 | awk '{print $2}')
    delayed+="$(name_at "$name_rva" | tr 'A-Z' 'a-z') "
done < <($objdump -t "$image" | sed -n 's/^.*(sec *\([0-9]*\)).* 0x\([0-9a-f]*\) __DELAY_IMPORT_DESCRIPTOR_.*/\1 \2/p' |
    while read -r section offset; do
        vma=$(awk -v n="$((section - 1))" '$1 == n {print $4}' <<<"$sections")
        printf '%x\n' $((0x$vma + 0x$offset))
    done)
echo "delay-imported: $delayed"
for dll in comctl32.dll comdlg32.dll; do
    [[ " $delayed" == *" $dll "* ]] || fail "$dll is not delay-imported"
    grep -qx "$dll" <<<"$at_load" && fail "$dll is imported at load time too"
done

# The load configuration: IMAGE_LOAD_CONFIG_DIRECTORY64, its Size first and
# DependentLoadFlags at offset 78.
read -r rva size < <(sed -n 's/^Entry a \([0-9a-f]*\) \([0-9a-f]*\) Load Configuration Directory.*/\1 \2/p' <<<"$headers")
if [ -z "${rva:-}" ] || ((0x$rva == 0)); then
    fail "the image has no load configuration directory"
else
    [ "$(read_at $((0x$rva)) 4 4 | tr -d ' ')" = $((0x$size)) ] ||
        fail "the load configuration's Size is not its directory's size $((0x$size))"
    ((0x$size >= 80)) || fail "the load configuration ($((0x$size)) bytes) ends before DependentLoadFlags"
    flags=$(read_at $((0x$rva + 78)) 2 2 | tr -d ' ')
    [ "$flags" = $((0x800)) ] ||
        fail "DependentLoadFlags is $(printf %#x "$flags"), not LOAD_LIBRARY_SEARCH_SYSTEM32 (0x800)"
    echo "DependentLoadFlags: $(printf %#x "$flags")"
fi
finish
