#!/usr/bin/env bash
# Runs a Windows unit test program under wine, as CTest's emulator for them.
# Usage: unit_test_run.sh PREFIX PROGRAM.exe [arguments...]
# Now and then wine ends with a failure before the program has printed a
# byte, and says nothing. A GoogleTest program always prints first, so only
# such a start is tried once more, where testbed/wine_flakes.txt lists it for
# the test; a test that ran and failed keeps its result.
set -uo pipefail
here=$(dirname "$0")
output=$(mktemp) || exit 1
trap 'rm -f "$output" "$output.said"' EXIT
# CTest lists the tests (discovery) before any test has its name.
export PELNOR_TEST=${PELNOR_TEST:-windows.discovery}
for attempt in 1 2; do
  "$here/../../scripts/wine-run.sh" "$@" >"$output" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 2 ]; then
    cat "$output"
    exit "$status"
  fi
  echo "wine: exit status $status with no output" >"$output.said"
  if ! entry=$("$here/../../testbed/harness.sh" flake start "$output.said"); then
    echo "unit_test_run.sh: wine ended with status $status before the program started" \
      "(no entry of testbed/wine_flakes.txt retries it for $PELNOR_TEST)"
    exit "$status"
  fi
  echo "unit_test_run.sh: wine ended with status $status before the program started;" \
    "starting it again for $PELNOR_TEST: a known wine flake ($entry)"
done
