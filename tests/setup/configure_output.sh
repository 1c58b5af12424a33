#!/usr/bin/env bash
# Configuring a fresh build folder, the program alone (scripts/run.sh) and
# with the tests (scripts/test.sh), prints no warning and finds every package
# it looks for. Usage: configure_output.sh SOURCE_DIR
set -euo pipefail
cd "$1"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-configure.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
for preset in app default; do
  if ! cmake --preset "$preset" -B "$scratch/$preset" >"$scratch/$preset.log" 2>&1; then
    cat "$scratch/$preset.log"
    echo "FAIL: cmake --preset $preset failed"
    failures=$((failures + 1))
    continue
  fi
  if grep -E -n 'CMake Warning|Could NOT find' "$scratch/$preset.log"; then
    echo "FAIL: cmake --preset $preset printed the lines above"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] && echo "both configurations clean"
exit "$failures"
