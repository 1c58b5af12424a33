#!/usr/bin/env bash
# pelnor.exe takes its DLLs from the system folder only. Started once with
# wine's load trace, it lists what it loads while it pings a lab host. Then,
# from the unpacked zip and as installed, it starts with a stand-in beside it
# for every DLL on that list that Windows does not always take from the
# system folder by itself (the KnownDLLs and the DLLs that they import, and
# comctl32 through the manifest's side-by-side assembly), with wine told to prefer a DLL beside the program
# (WINEDLLOVERRIDES=NAME=n,b: Windows' own search order). No stand-in is
# loaded, nothing is loaded from the program's folder, and a Ping to the lab
# host gets its echo from the host. Left aside is what wine's own DLLs load
# beside any program before its first instruction (wine's user32 loads
# uxtheme at its start by the default order; Windows' does not): a program
# that loads nothing itself, among the same stand-ins, shows it.
#
# Stand-ins are also planted for comdlg32, winspool.drv (which wine's comdlg32
# imports), uxtheme and version, which ran inside the program or kept it from
# starting before it delay-imported comctl32 and comdlg32, whether or not this
# run loads them. comctl32, comdlg32 and winspool.drv must leave no marker
# even under wine: nothing loads them before the program restricts the search
# to the system folder. uxtheme and version still run under wine, beside any
# program: wine's user32 loads uxtheme by name at its start and imports
# version.dll (Windows' user32 does neither), before the first instruction,
# where no program can restrict the search and wine 8 ignores the image's
# DependentLoadFlags. That Windows 10 1607 and later honour those flags, and
# that Windows' KnownDLLs bring in no DLL from the program's folder, only
# Windows shows; windows_image.sh checks the image that it would read.
# Usage: windows_system_dlls.sh WINDOWS_BUILD_DIR VERSION
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/wine_session.sh"
build=$1 version=$2
zip=$build/packaging/windows/pelnor-$version-win64.zip
installer=$build/packaging/windows/pelnor-$version-win64-installer.exe
probe_exe=$build/tests/packaging/windows/package_probe.exe
standin=$build/tests/packaging/windows/standin_library.dll
plain=$build/tests/packaging/windows/pelnor_standin.exe
[ -e "$zip" ] && [ -e "$installer" ] || skip wine "no Windows build with packages: $zip, $installer"
need_tool unzip unzip
need_tool nsenter util-linux
objdump=x86_64-w64-mingw32-objdump
need_tool $objdump binutils-mingw-w64-x86-64
wine_session "$@"
add_lab_host

source "$(dirname "$0")/known_dlls.sh"
known=$known_dlls

# Starts pelnor.exe in folder $1 with the load trace in $scratch/loads.log,
# pings the lab host from its window, sweeps it and opens and cancels the
# save dialog, and closes the window. The lab host must count the echo.
ping_from() {
    local folder=$1 before answer
    before=$(lab_host_echoes)
    (cd "$folder" && WINEDEBUG=+pid,+loaddll exec wine pelnor.exe >"$scratch/loads.log" 2>&1) &
    local started=$!
    answer=$(probe ping pelnor.exe 10.77.0.1) || fail "$folder: the Ping got no answer: $answer"
    grep -q 4242 <<<"$answer" && fail "$folder: a stand-in icmp.dll answered: $answer"
    [ "$(lab_host_echoes)" -gt "$before" ] || fail "$folder: no echo request reached the lab host"
    # The save dialog loads the delay-imported comdlg32, and what it imports.
    answer=$(probe save pelnor.exe 10.77.0.1) || fail "$folder: no save dialog opened: $answer"
    probe close pelnor.exe 20 >/dev/null || fail "$folder: pelnor.exe did not end when closed"
    wait "$started" || true
}

# The files that pelnor.exe's process loaded, by the trace, one a line.
loaded_files() {
    local process
    process=$(sed -n 's/^\([0-9a-f]*\):[0-9a-f]*:trace:loaddll:.*Loaded L".*\\\\pelnor\.exe".*/\1/p' \
        "$scratch/loads.log" | head -1)
    sed -n "s/^$process:[0-9a-f]*:trace:loaddll:.*Loaded L\"\\([^\"]*\\)\".*/\\1/p" "$scratch/loads.log" |
        sed 's/\\\\/\\/g'
}

# What the loader resolves before the program's first instruction: the DLLs
# that its import table names and, through theirs, all that those import.
# Windows takes KnownDLLs' imports from the system folder too; wine's own
# DLLs import more than Windows' do (zlib1, ucrtbase, version, win32u).
imports_of() { $objdump -p "$1" 2>/dev/null | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z'; }
resolved_at_load() {
    local queue seen=" " name
    queue=$(imports_of "$1")
    while [ -n "$queue" ]; do
        name=${queue%%$'\n'*}
        [ "$name" = "$queue" ] && queue= || queue=${queue#*$'\n'}
        [[ $seen == *" $name "* ]] && continue
        seen+="$name "
        echo "$name"
        queue+=$'\n'$(imports_of "$drive_c/windows/system32/$name")
        queue=${queue#$'\n'}
    done
}

zipped=$drive_c/Pelnor
mkdir "$zipped"
unzip -q "$zip" -d "$zipped"
ping_from "$zipped"
files=$(loaded_files)
at_load=" $(resolved_at_load "$zipped/pelnor.exe" | tr '\n' ' ') "
[ -n "$files" ] || fail "no load trace of pelnor.exe"
planted=()
while read -r file; do
    name=${file##*\\}
    name=${name,,}
    if [ "$name" = pelnor.exe ]; then
        continue
    elif [[ $name =~ $known ]]; then
        echo "loaded: $file (KnownDLL)"
    elif [[ ${file,,} == 'c:\windows\winsxs\'* ]]; then
        echo "loaded: $file (side-by-side assembly)"
    elif [[ $name == wine*.drv ]]; then
        echo "loaded: $file (wine's display driver)"
    elif [[ $at_load == *" $name "* ]]; then
        echo "loaded: $file (imported by a KnownDLL)"
    else
        echo "loaded: $file (planted)"
        planted+=("$name")
    fi
done <<<"$files"
grep -qx icmp.dll < <(printf '%s\n' "${planted[@]}") || fail "icmp.dll is not among the loaded DLLs"
# What ran inside the program or kept it from starting before the delay
# imports: planted whether or not this run loaded it.
delayed=(comctl32.dll comdlg32.dll winspool.drv)
for name in "${delayed[@]}" uxtheme.dll version.dll; do
    grep -qx "$name" < <(printf '%s\n' "${planted[@]}") || planted+=("$name")
done

wine "$(windows_path "$installer")" /S >/dev/null 2>&1 || fail "the installer failed"
installed=$profile/AppData/Local/Programs/Pelnor
[ -e "$installed/pelnor.exe" ] || fail "no installed pelnor.exe in $installed"

# Wine names a DLL without ".dll" but winspool.drv in full.
overrides="$WINEDLLOVERRIDES;$(IFS=,; echo "${planted[*]%.dll}")=n,b"
plant() {
    for name in "${planted[@]}"; do
        cp "$standin" "$1/$name"
    done
}
markers_in() { (cd "$1" && ls -- *.loaded 2>/dev/null | sed 's/\.loaded$//' || true); }

baseline=$drive_c/Plain
mkdir "$baseline"
cp "$plain" "$baseline/pelnor.exe"
plant "$baseline"
WINEDLLOVERRIDES=$overrides run_program "$baseline/pelnor.exe"
by_wine=$(markers_in "$baseline")
echo "loaded beside any program by wine itself: $(echo $by_wine)"
by_wine="($(echo $by_wine | tr ' ' '|'))"

for folder in "$zipped" "$installed"; do
    plant "$folder"
    WINEDLLOVERRIDES=$overrides ping_from "$folder"
    markers=$(markers_in "$folder" | grep -Evi "^$by_wine$" || true)
    [ -z "$markers" ] || fail "$folder: stand-ins were loaded: $(echo $markers)"
    for name in "${delayed[@]}"; do
        [ -e "$folder/$name.loaded" ] && fail "$folder: the stand-in $name was loaded"
    done
    windows="C:$(sed 's|/|\\|g' <<<"${folder#"$drive_c"}")\\"
    beside=$(loaded_files | grep -iF "$windows" | grep -iv '\\pelnor\.exe$' |
        grep -Evi "\\\\$by_wine$" || true)
    [ -z "$beside" ] || fail "$folder: loaded from the program's folder: $beside"
done
finish
