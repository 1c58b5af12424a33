#!/usr/bin/env bash
# Builds Pelnor and runs every test. Usage: scripts/test.sh [--sanitize] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
build=build
if [ "${1:-}" = "--sanitize" ]; then
  preset=asan
  build=build-asan
  shift
fi

scripts/deps.sh run test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
junit="$PWD/$build/Testing/results.xml"
status=0
ctest --preset "$preset" -j "$(nproc)" --output-junit "$junit" "$@" || status=$?
scripts/skipped_tests.sh "$junit"
exit "$status"
