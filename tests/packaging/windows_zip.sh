#!/usr/bin/env bash
# The portable zip holds pelnor.exe, the read-me and the licence, nothing
# else. Unpacked into an empty folder of a fresh prefix, pelnor.exe starts from
# there under wine and opens its window, and the prefix's files and Software
# keys are the same afterwards. A stand-in that does write a file and a
# registry value is caught by the same comparison.
# Usage: windows_zip.sh WINDOWS_BUILD_DIR SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"
source "$(dirname "$0")/wine_session.sh"
build=$1 source=$2 version=$3
zip=$build/packaging/windows/pelnor-$version-win64.zip
probe_exe=$build/tests/packaging/windows/package_probe.exe
standin=$build/tests/packaging/windows/pelnor_standin.exe
[ -e "$zip" ] || skip wine "no Windows build with packages: $zip"
need_tool unzip unzip
wine_session "$@"

listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$listing" = "$(printf 'LICENSE.txt\npelnor.exe\nreadme.txt')" ] ||
    fail "the zip holds other files than pelnor.exe, readme.txt, LICENSE.txt: $(echo $listing)"
folder=$drive_c/Pelnor
mkdir "$folder"
unzip -q "$zip" -d "$folder"
cmp -s "$folder/pelnor.exe" "$build/ui/win32/pelnor.exe" || fail "the zip's pelnor.exe is not the build's"

# Both texts as Notepad reads them: CRLF; the read-me UTF-8 with a BOM.
[ "$(sed 's/$/\r/' "$source/LICENSE")" = "$(cat "$folder/LICENSE.txt")" ] ||
    fail "LICENSE.txt is not LICENSE with CRLF line ends"
[ "$(head -c 3 "$folder/readme.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] ||
    fail "readme.txt does not start with a UTF-8 BOM"
[ -z "$(grep -v $'\r$' "$folder/readme.txt")" ] || fail "readme.txt has lines without CRLF"
iconv -f UTF-8 -t UTF-8 "$folder/readme.txt" >/dev/null || fail "readme.txt is not UTF-8"
grep -q "Pelnor $version" "$folder/readme.txt" || fail "readme.txt does not name version $version"

before=$(snapshot)
run_program "$folder/pelnor.exe"
compare_snapshots "$before" "$(snapshot)" "" "pelnor.exe from the zip changed the prefix"

# The check itself: a program that writes is caught.
mkdir "$drive_c/Writes"
cp "$standin" "$drive_c/Writes/pelnor.exe"
before=$(snapshot)
PELNOR_STANDIN_WRITES=1 run_program "$drive_c/Writes/pelnor.exe"
changes=$(diff <(echo "$before") <(snapshot) || true)
grep -q 'drive_c/Writes/pelnor.exe.settings' <<<"$changes" ||
    fail "the listing missed a file that the program wrote"
grep -q 'PelnorStandIn' <<<"$changes" || fail "the listing missed a registry key that the program wrote"
finish
