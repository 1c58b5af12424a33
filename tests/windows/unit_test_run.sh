#!/usr/bin/env bash
# Runs a Windows unit test program under wine, as CTest's emulator for them.
# Usage: unit_test_run.sh PREFIX PROGRAM.exe [arguments...]
# Now and then (about once in 3000 starts on a loaded machine) wine ends with
# a failure before the program has printed a byte, and says nothing. A
# GoogleTest program always prints first, so only such a start is tried once
# more; a test that ran and failed keeps its result.
set -uo pipefail
output=$(mktemp) || exit 1
trap 'rm -f "$output"' EXIT
for attempt in 1 2; do
  "$(dirname "$0")/../../scripts/wine-run.sh" "$@" >"$output" 2>&1
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$output" ] || [ "$attempt" -eq 2 ]; then
    cat "$output"
    exit "$status"
  fi
  echo "unit_test_run.sh: wine ended with status $status before the program started; starting it again"
done
