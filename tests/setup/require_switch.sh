#!/usr/bin/env bash
# PELNOR_REQUIRE against a test that cannot run: it skips unless its group is
# required, and then fails with its reason; a case that this run does not ask
# for skips whatever is required. For GoogleTest, Qt Test and the scripts'
# skip. Usage: require_switch.sh SOURCE_DIR STANDIN
set -uo pipefail
source_dir=$1
standin=$2
failures=0

# required group | the test's group | outcome
cases='
|lab|skip
root|lab|skip
lab|lab|fail
root,lab|lab|fail
wine,x|x|fail
all|wine|fail
labs|lab|skip
,lab,|lab|fail'

outcome() {
    local status=$1 output=$2
    if [ "$status" -ne 0 ]; then
        grep -q "must run here (PELNOR_REQUIRE), but: " <<<"$output" && echo fail || echo "broken($status)"
    elif grep -q -E '\[  SKIPPED \] StandIn.CannotRun|^SKIP   : .*cannotRun' <<<"$output"; then
        echo skip
    else
        echo "ran"
    fi
}

while IFS='|' read -r required group want; do
    [ -n "$group" ] || continue
    for kind in gtest qt shell; do
        if [ "$kind" = shell ]; then
            output=$(PELNOR_REQUIRE=$required bash -c '. "$1"; skip "$2" "the stand-in cannot run here"' \
                - "$source_dir/testbed/skip.sh" "$group" 2>&1)
            status=$?
            case $status in
            77) got=skip ;;
            1) grep -q "must run here (PELNOR_REQUIRE), but: the stand-in" <<<"$output" && got=fail || got=broken ;;
            *) got="broken($status)" ;;
            esac
        else
            output=$(PELNOR_REQUIRE=$required QT_QPA_PLATFORM=offscreen "$standin" "$kind" "$group" 2>&1)
            got=$(outcome $? "$output")
            # The case that another run covers never fails.
            grep -q -E 'NotAskedForInThisRun|notAskedForInThisRun' <<<"$output" &&
                grep -q -E '\[  SKIPPED \] StandIn.NotAskedForInThisRun|^SKIP   : .*notAskedForInThisRun' <<<"$output" ||
                got="$got, and the case another run covers did not skip"
        fi
        if [ "$got" = "$want" ]; then
            echo "ok: PELNOR_REQUIRE='$required', $kind test of group $group: $got"
        else
            echo "FAIL: PELNOR_REQUIRE='$required', $kind test of group $group: wanted $want, got $got"
            echo "$output" | tail -n 8
            failures=$((failures + 1))
        fi
    done
done <<<"$cases"
exit $((failures > 0))
