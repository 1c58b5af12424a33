#!/usr/bin/env bash
# Builds Pelnor and runs every test. Usage: scripts/test.sh [--sanitize] [ctest arguments...]
# Without --sanitize it also cross-builds the Windows preset and runs its tests
# under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
if [ "${1:-}" = "--sanitize" ]; then
  preset=asan
  shift
fi

windows=()
[ "$preset" = default ] && windows=(windows)

if [ ${#windows[@]} -gt 0 ]; then
  # Xvfb, ImageMagick and wine's fonts for the window tests and the icons;
  # NSIS and unzip for the packages.
  scripts/deps.sh g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb xauth imagemagick fonts-wine nsis unzip
else
  scripts/deps.sh
fi
for build in "${windows[@]}" "$preset"; do
  cmake --preset "$build" >/dev/null
  cmake --build --preset "$build" -j "$(nproc)"
done

status=0
if [ ${#windows[@]} -gt 0 ]; then
  # One start makes the prefix, so that the tests do not race to create it.
  if why=$(scripts/wine-run.sh build-windows/wine-prefix wineboot --init 2>&1); then
    ctest --preset windows -j "$(nproc)" "$@" || status=$?
  else
    echo "SKIPPED: the Windows tests: wine cannot run here: $why"
  fi
fi
ctest --preset "$preset" -j "$(nproc)" "$@" || status=$?
exit $status
