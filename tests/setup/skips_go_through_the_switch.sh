#!/usr/bin/env bash
# Every skip of a test goes through testbed/require.h or testbed/skip.sh, so
# that PELNOR_REQUIRE can make it fail. Usage: skips_go_through_the_switch.sh SOURCE_DIR
set -uo pipefail
cd "$1"
found=$(grep -rn -E '\bGTEST_SKIP\(|\bQSKIP\(|\bexit 77\b' tests testbed bench scripts \
    --include='*.cpp' --include='*.h' --include='*.sh' |
    grep -v -E '^testbed/(require\.h|skip\.sh):|^tests/setup/skips_go_through_the_switch\.sh:')
if [ -n "$found" ]; then
    echo "FAIL: skips that PELNOR_REQUIRE cannot see (use PELNOR_GTEST_SKIP, PELNOR_QSKIP or skip GROUP):"
    echo "$found"
    exit 1
fi
echo "every skip goes through the switch"
