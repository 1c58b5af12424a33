#!/usr/bin/env bash
# Builds Pelnor and runs every test.
# Usage: scripts/test.sh [--sanitize] [--require GROUPS] [ctest arguments...]
# Without --sanitize it also cross-builds the Windows preset and runs its tests
# under wine, unless the CTest arguments rule them out (see below). --require makes a test of those groups (root, lab, wine, x,
# tools, or all; comma separated) fail where it would skip: PELNOR_REQUIRE.
set -euo pipefail
cd "$(dirname "$0")/.."

preset=default
build=build
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
  --sanitize) preset=asan build=build-asan ;;
  --require) export PELNOR_REQUIRE=$2 && shift ;;
  *) break ;;
  esac
  shift
done

# The Windows preset is built, and its tests run, unless the CTest arguments
# select tests by names that none of its tests and none of the Linux tests
# that run it can have (scripts/needs-windows.sh): -R '^core\.' builds no
# Windows program.
windows=()
[ "$preset" = default ] && scripts/needs-windows.sh "$@" && windows=(windows)

# Root in a checkout that another user owns (to run the tests that need root
# on one's own machine) builds in folders of its own under root's home,
# mounted over the checkout's for this run only: the owner's build folders
# stay theirs and as they were. A folder made here only to mount over is
# removed again when it is still empty.
owner=$(stat -c %u:%g .)
if [ "$(id -u)" -eq 0 ] && [ "${owner%:*}" -ne 0 ] && [ -z "${PELNOR_OWN_BUILDS:-}" ]; then
  builds=~root/.cache/pelnor$PWD
  dirs=$build
  [ ${#windows[@]} -eq 0 ] || dirs+=" $(realpath -m --relative-to=. "$(scripts/windows-build-dir.sh)")"
  made=()
  for dir in $dirs; do
    mkdir -p "$builds/$dir"
    if [ ! -e "$dir" ]; then
      install -d -o "${owner%:*}" -g "${owner#*:}" "$dir"
      made+=("$dir")
    fi
  done
  echo "as root in a checkout of user ${owner%:*}: builds in $builds (sudo rm -rf '$builds' removes them)"
  status=0
  # shellcheck disable=SC2016 # expanded by the inner shell
  env PELNOR_OWN_BUILDS="$builds" PELNOR_BUILD_DIRS="$dirs" \
    unshare --mount --propagation private -- bash -c '
    for dir in $PELNOR_BUILD_DIRS; do
      mount --bind "$PELNOR_OWN_BUILDS/$dir" "$dir"
    done
    exec "$0" "$@"' "$PWD/scripts/test.sh" "${args[@]}" || status=$?
  for dir in "${made[@]}"; do
    rmdir -- "$PWD/$dir" 2>/dev/null || true
  done
  exit "$status"
fi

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
suites_skipped=()
if [ ${#windows[@]} -gt 0 ]; then
  windows_build=$(scripts/windows-build-dir.sh)
  # One start makes the prefix, so that the tests do not race to create it.
  if why=$(PELNOR_TEST=test.sh testbed/harness.sh prefix "$windows_build/wine-prefix" 2>&1); then
    # A retry, told.
    [ -z "$why" ] || echo "$why"
    reports+=("$windows_build/Testing/results.xml")
    ctest --preset windows -j "$(nproc)" --output-junit "${reports[-1]}" "$@" || status=$?
  else
    # Listed among the skipped tests, or a failure where wine must run; on
    # one line, as the list has one line for each.
    why=${why//$'\n'/; }
    skipped=0
    (. testbed/skip.sh && skip wine "the Windows tests: wine cannot run here: $why") || skipped=$?
    if [ "$skipped" -eq 77 ]; then
      suites_skipped+=("the Windows tests: wine cannot run here: $why")
    else
      status=1
    fi
  fi
fi
reports+=("$PWD/$build/Testing/results.xml")
ctest --preset "$preset" -j "$(nproc)" --output-junit "${reports[-1]}" "$@" || status=$?
scripts/skipped_tests.sh "${suites_skipped[@]/#/--suite=}" "${reports[@]}"
exit "$status"
