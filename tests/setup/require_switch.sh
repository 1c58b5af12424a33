#!/usr/bin/env bash
# PELNOR_REQUIRE against a test that cannot run: it skips unless its group is
# required, and then fails with its reason; a test declared with NEEDS
# (PELNOR_NEEDS) that skips for a group it does not name fails too; a case
# that this run does not ask for skips whatever is required. For GoogleTest,
# Qt Test and the scripts' skip. Usage: require_switch.sh SOURCE_DIR STANDIN
set -uo pipefail
source_dir=$1
standin=$2
failures=0

# required groups | the test's NEEDS (- for none declared) | the group it skips for | outcome
cases='
|-|lab|skip
root|-|lab|skip
lab|-|lab|fail
root,lab|-|lab|fail
wine,x|-|x|fail
all|-|wine|fail
labs|-|lab|skip
,lab,|-|lab|fail
|lab,root|root|skip
root|lab,root|root|fail
|lab|root|undeclared
all|lab|root|undeclared
||lab|undeclared
|labs|lab|undeclared
|all|lab|undeclared'

outcome() {
    local status=$1 output=$2
    if [ "$status" -ne 0 ]; then
        if grep -q "which the test's NEEDS (PELNOR_NEEDS) does not name: the stand-in" <<<"$output"; then
            echo undeclared
        elif grep -q "must run here (PELNOR_REQUIRE), but: the stand-in" <<<"$output"; then
            echo fail
        else
            echo "broken($status)"
        fi
    elif grep -q -E '\[  SKIPPED \] StandIn.CannotRun|^SKIP   : .*cannotRun' <<<"$output"; then
        echo skip
    else
        echo "ran"
    fi
}

while IFS='|' read -r required needs group want; do
    [ -n "$group" ] || continue
    declared=(-u PELNOR_NEEDS)
    [ "$needs" = - ] || declared=("PELNOR_NEEDS=$needs")
    for kind in gtest qt shell; do
        if [ "$kind" = shell ]; then
            output=$(env "${declared[@]}" PELNOR_REQUIRE="$required" \
                bash -c '. "$1"; skip "$2" "the stand-in cannot run here"' \
                - "$source_dir/testbed/skip.sh" "$group" 2>&1)
            status=$?
            if [ "$status" -eq 77 ]; then
                got=skip
            else
                got=$(outcome "$status" "$output")
            fi
        else
            output=$(env "${declared[@]}" PELNOR_REQUIRE="$required" QT_QPA_PLATFORM=offscreen \
                "$standin" "$kind" "$group" 2>&1)
            got=$(outcome $? "$output")
            # The case that another run covers never fails.
            grep -q -E 'NotAskedForInThisRun|notAskedForInThisRun' <<<"$output" &&
                grep -q -E '\[  SKIPPED \] StandIn.NotAskedForInThisRun|^SKIP   : .*notAskedForInThisRun' <<<"$output" ||
                got="$got, and the case another run covers did not skip"
        fi
        if [ "$got" = "$want" ]; then
            echo "ok: PELNOR_REQUIRE='$required', NEEDS '$needs', $kind test skipping for $group: $got"
        else
            echo "FAIL: PELNOR_REQUIRE='$required', NEEDS '$needs', $kind test skipping for $group: wanted $want, got $got"
            echo "$output" | tail -n 8
            failures=$((failures + 1))
        fi
    done
done <<<"$cases"
exit $((failures > 0))
