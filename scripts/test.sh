#!/usr/bin/env bash
# Builds Pelnor and runs every test. Usage: scripts/test.sh [--sanitize] [ctest arguments...]
# Without --sanitize it also cross-builds the Windows preset and runs its tests
# under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
build=build
if [ "${1:-}" = "--sanitize" ]; then
  preset=asan
  build=build-asan
  shift
fi

windows=()
[ "$preset" = default ] && windows=(windows)

if [ ${#windows[@]} -gt 0 ]; then
  scripts/deps.sh run test windows-build windows
else
  scripts/deps.sh run test
fi
for preset_built in "${windows[@]}" "$preset"; do
  cmake --preset "$preset_built" >/dev/null
  cmake --build --preset "$preset_built" -j "$(nproc)"
done

status=0
reports=()
if [ ${#windows[@]} -gt 0 ]; then
  windows_build=$(scripts/windows-build-dir.sh)
  # One start makes the prefix, so that the tests do not race to create it.
  if why=$(scripts/wine-run.sh "$windows_build/wine-prefix" wineboot --init 2>&1); then
    reports+=("$windows_build/Testing/results.xml")
    ctest --preset windows -j "$(nproc)" --output-junit "${reports[-1]}" "$@" || status=$?
  else
    echo "SKIPPED: the Windows tests: wine cannot run here: $why"
  fi
fi
reports+=("$PWD/$build/Testing/results.xml")
ctest --preset "$preset" -j "$(nproc)" --output-junit "${reports[-1]}" "$@" || status=$?
scripts/skipped_tests.sh "${reports[@]}"
exit "$status"
