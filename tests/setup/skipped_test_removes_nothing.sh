#!/usr/bin/env bash
# A test that skips removes nothing: each lab test given is run as a user
# without root (nobody, when this runs as root), so that it skips, from a
# folder of this script's own that holds a marker; the folder and the marker
# must still be there afterwards.
# Usage: skipped_test_removes_nothing.sh TEST_PROGRAM...
set -uo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-skip-XXXXXX") || exit 1
trap 'rm -rf -- "$scratch"' EXIT
chmod 755 "$scratch"
failures=0
for program in "$@"; do
    name=$(basename "$program")
    cwd="$scratch/$name.cwd"
    mkdir "$cwd" && touch "$cwd/marker"
    run=("$program")
    if [ "$(id -u)" -eq 0 ]; then
        # Root's build folder may be closed to others: nobody runs a copy.
        cp "$program" "$scratch/$name"
        chown -R nobody: "$cwd"
        run=(setpriv --reuid=nobody --regid=nogroup --clear-groups "$scratch/$name")
    fi
    # It is to skip here, whatever this run requires.
    output=$(cd "$cwd" && env -u PELNOR_REQUIRE -u PELNOR_NEEDS HOME="$cwd" \
        QT_QPA_PLATFORM=offscreen "${run[@]}" 2>&1)
    if ! grep -q -i 'skip' <<<"$output"; then
        echo "FAIL: $name did not skip without root:"
        echo "$output" | tail -n 20
        failures=$((failures + 1))
    elif [ ! -e "$cwd/marker" ]; then
        echo "FAIL: $name removed the folder it was started in"
        failures=$((failures + 1))
    else
        echo "ok: $name skipped and left its folder as it was"
    fi
done
exit $((failures > 0))
