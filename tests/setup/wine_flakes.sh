#!/usr/bin/env bash
# The harness retries a failure only where the list of known wine flakes
# names the test, the step and the symptom: a table of cases on a stand-in
# list, and the project's own list read as the harness reads it.
# Usage: wine_flakes.sh SOURCE_DIR
set -uo pipefail
harness=$1/testbed/harness.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-flakes.XXXXXX") || exit 1
trap 'rm -rf -- "$scratch"' EXIT
failures=0

cat >"$scratch/flakes" <<'LIST'
# a comment
probe.wine.*  | wineboot | ^wineboot --init: exit status [1-9][0-9]* after [0-2] s | 2026-12-21 | seen twice
ui.wine.Lab   | wineboot | recvmsg: Connection reset by peer                        | 2026-12-20 | seen once
probe.wine.A  | wineboot | boot [0-9] failed                                        | 2026-12-19 | the stand-in
LIST

# test | what failed | its output | retried
cases='
probe.wine.EchoLab.Sends|wineboot|wineboot --init: exit status 1 after 0 s|yes
probe.wine.EchoLab.Sends|wineboot|wineboot --init: exit status 1 after 14 s|no
probe.wine.EchoLab.Sends|wineboot|wineboot --init: exit status 0 after 1 s|no
probe.wine.EchoLab.Sends|start|wineboot --init: exit status 1 after 0 s|no
probe.Lab.Sends|wineboot|wineboot --init: exit status 1 after 0 s|no
ui.wine.Lab|wineboot|wine client error:0: recvmsg: Connection reset by peer|yes
ui.wine.Lab.Other|wineboot|wine client error:0: recvmsg: Connection reset by peer|no
ui.wine.Lab|wineboot|wineboot --init: exit status 1 after 0 s|no
|wineboot|wineboot --init: exit status 1 after 0 s|no'

while IFS='|' read -r test what output want; do
    [ -n "$want" ] || continue
    printf '%s\n' "$output" >"$scratch/output"
    if entry=$(PELNOR_TEST=$test PELNOR_WINE_FLAKES="$scratch/flakes" \
        "$harness" flake "$what" "$scratch/output"); then
        got=yes
    else
        got=no entry=
    fi
    if [ "$got" = "$want" ]; then
        echo "ok: test '$test', $what said '$output': retried $got${entry:+ ($entry)}"
    else
        echo "FAIL: test '$test', $what said '$output': wanted retried $want, got $got"
        failures=$((failures + 1))
    fi
done <<<"$cases"

# A prefix's making on a stand-in boot that fails the first N times
# (PELNOR_TEST_FAILS): state before | failures | test | status | retry told | boots | left
cat >"$scratch/boot" <<'BOOT'
#!/usr/bin/env bash
count=$(($(cat "$BOOTS" 2>/dev/null || echo 0) + 1))
echo "$count" >"$BOOTS"
[ "$count" -gt "$PELNOR_TEST_FAILS" ] || { echo "boot $count failed"; exit 1; }
touch "$1/system.reg"
BOOT
chmod +x "$scratch/boot"
making='
new|0|probe.wine.A|0|no|1|made
new|1|probe.wine.A|0|yes|2|made
new|2|probe.wine.A|1|yes|2|none
new|1|probe.Lab.A|1|no|1|none
empty|1|probe.wine.A|0|yes|2|made
made|1|probe.wine.A|0|no|0|made
foreign|1|probe.wine.A|1|no|1|foreign
half|0|probe.wine.A|0|no|1|made'
while IFS='|' read -r before fails test want_status want_told want_boots want_left; do
    [ -n "$before" ] || continue
    prefix=$scratch/prefix
    rm -rf -- "$prefix" "$scratch/boots"
    case $before in
    empty) mkdir "$prefix" ;;
    made) mkdir "$prefix" && touch "$prefix/.pelnor-made" ;;
    foreign) mkdir "$prefix" && touch "$prefix/theirs" ;;
    half) mkdir "$prefix" && touch "$prefix/.pelnor-making" "$prefix/stale" ;;
    esac
    status=0
    PELNOR_TEST=$test PELNOR_WINE_FLAKES="$scratch/flakes" PELNOR_HARNESS_BOOT="$scratch/boot" \
        BOOTS="$scratch/boots" PELNOR_TEST_FAILS=$fails \
        "$harness" prefix "$prefix" 2>"$scratch/told" || status=$?
    grep -q "^harness: retrying wineboot --init of $prefix once for $test: a known wine flake" \
        "$scratch/told" && told=yes || told=no
    boots=$(cat "$scratch/boots" 2>/dev/null || echo 0)
    if [ -e "$prefix/theirs" ]; then
        left=foreign
    elif [ -e "$prefix/.pelnor-made" ] && [ ! -e "$prefix/.pelnor-making" ] && [ ! -e "$prefix/stale" ]; then
        left=made
    else
        left=none
    fi
    got="$status|$told|$boots|$left" want="$want_status|$want_told|$want_boots|$want_left"
    if [ "$got" = "$want" ]; then
        echo "ok: a $before prefix, $fails failed boots, test $test: status|told|boots|left $got"
    else
        echo "FAIL: a $before prefix, $fails failed boots, test $test: wanted $want, got $got"
        cat "$scratch/told"
        failures=$((failures + 1))
    fi
done <<<"$making"

# Every entry of the project's list has its five fields, a known step, a
# date and evidence.
while IFS='|' read -r test step symptom seen evidence extra; do
    case $test in "" | "#"*) continue ;; esac
    seen=$(echo "$seen" | tr -d ' ')
    if [ -n "${extra:-}" ] || [ -z "$symptom" ] || [ -z "${evidence// /}" ] ||
        ! [[ $(echo "$step" | tr -d ' ') =~ ^(wineboot|start)$ ]] ||
        ! [[ $seen =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]]; then
        echo "FAIL: testbed/wine_flakes.txt: an entry lacks a field: $test|$step|$symptom|$seen|$evidence"
        failures=$((failures + 1))
    fi
done <"$1/testbed/wine_flakes.txt"
echo "wine: exit status 1 with no output" >"$scratch/output"
PELNOR_TEST=windows.core.Values.Add "$harness" flake start "$scratch/output" >/dev/null || {
    echo "FAIL: testbed/wine_flakes.txt does not retry a Windows unit test's silent start"
    failures=$((failures + 1))
}
exit $((failures > 0))
