#!/usr/bin/env bash
# Which CTest arguments make scripts/test.sh build the Windows preset
# (scripts/needs-windows.sh): only an anchored name selection that no test
# running the Windows build can match leaves it out.
# Usage: windows_selection.sh SOURCE_DIR
set -uo pipefail
needs=$1/scripts/needs-windows.sh
failures=0

# ctest arguments => built
cases='
=> yes
-j 6 => yes
-R ^core\. => no
-R ^core\. -j 6 --repeat until-fail:2 => no
-R^scan\. => no
--tests-regex=^setup\. => no
-R ^probe\.Lab => no
-R ^packaging\.deb => no
-R ^core\. -E x -LE lab => no
-R ^corex* => no
-R core. => yes
-R ^ui\. => yes
-R ^ui\.wine\. => yes
-R ^probe\.w => yes
-R ^packaging\.windows_zip => yes
-R ^windows\.core\. => yes
-R ^(core|scan)\. => yes
-R ^core\.|windows => yes
-R ^core\. -L lab => yes
-L lab => yes
-I 1,5 => yes
-R ^core\. -U -L wine => yes
--rerun-failed => yes
-E ^windows => yes'

while read -r line; do
    [ -n "$line" ] || continue
    arguments=${line%=> *} want=${line##*=> }
    read -r -a words <<<"$arguments"
    if "$needs" "${words[@]}"; then got=yes; else got=no; fi
    if [ "$got" = "$want" ]; then
        echo "ok: [$arguments]: Windows preset built: $got"
    else
        echo "FAIL: [$arguments]: Windows preset built: wanted $want, got $got"
        failures=$((failures + 1))
    fi
done <<<"$cases"
exit $((failures > 0))
