#!/usr/bin/env bash
# The release date as CMakeLists.txt writes it, split into the spellings that
# the version label (digits as written) and the About text (plain numbers)
# show; a date of another form stops the configure, saying the form.
# Usage: release_date.sh SOURCE_DIR
set -uo pipefail
script=$1/cmake/release_date.cmake
failures=0

# Each case: the date, then year, month, day, month and day as numbers, or
# "stops" for a date that the configure refuses.
while read -r date expected; do
    said=$(cmake -DPELNOR_RELEASE_DATE="$date" -P "$script" 2>&1)
    status=$?
    if [ "$expected" = stops ]; then
        if [ $status -eq 0 ] || [[ $said != *"must read YYYY-MM-DD, not '$date'"* ]]; then
            echo "FAIL: $date: wanted a stop that names the form, got ($status): $said" >&2
            failures=$((failures + 1))
        fi
    elif [ $status -ne 0 ] || [ "$said" != "$expected" ]; then
        echo "FAIL: $date: wanted '$expected', got ($status): $said" >&2
        failures=$((failures + 1))
    fi
done <<CASES
2010-11-01 2010 11 01 11 1
2026-01-09 2026 01 09 1 9
2026-12-21 2026 12 21 12 21
2026-1-9 stops
26-12-21 stops
2026-12-21x stops
CASES
[ $failures -eq 0 ] && echo "all checks passed"
exit $((failures != 0))
