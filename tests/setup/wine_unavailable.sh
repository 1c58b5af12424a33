#!/usr/bin/env bash
# scripts/test.sh where wine cannot run: with --require wine it fails and says
# why; without it the Windows suite is listed among the skipped tests with its
# reason, and the run passes. The scripts run in a stand-in checkout (the
# project's scripts and harness, a CMake project of one passing test for both
# presets, no package installs), so that nothing is built for Windows; wine is
# off PATH and its programs' folder is empty in a mount namespace of the
# test's own.
# Usage: wine_unavailable.sh SOURCE_DIR
set -uo pipefail
. "$1/testbed/skip.sh"

if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
  skip root "a mount namespace of its own needs root"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-nowine.XXXXXX") || exit 1
trap 'rm -rf -- "$scratch"' EXIT
failures=0

tree=$scratch/tree
mkdir -p "$tree/scripts" "$tree/testbed" "$scratch/bin" "$scratch/tmp"
cp "$1"/scripts/*.sh "$tree/scripts/"
cp "$1"/testbed/*.sh "$1"/testbed/wine_flakes.txt "$tree/testbed/"
printf '#!/usr/bin/env bash\n# Installs nothing here.\n' >"$tree/scripts/deps.sh"
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(StandIn NONE)
# Set by the presets, as the project's are.
set(windows_build "${PELNOR_WINDOWS_BUILD_DIR}")
enable_testing()
add_test(NAME standin.passes COMMAND true)
CMAKE
cat >"$tree/CMakePresets.json" <<'PRESETS'
{
  "version": 6,
  "configurePresets": [
    {
      "name": "folders",
      "hidden": true,
      "cacheVariables": { "PELNOR_WINDOWS_BUILD_DIR": "${sourceDir}/build-windows" }
    },
    { "name": "default", "inherits": "folders", "binaryDir": "${sourceDir}/build" },
    { "name": "windows", "inherits": "folders", "binaryDir": "${sourceDir}/build-windows" }
  ],
  "buildPresets": [
    { "name": "default", "configurePreset": "default" },
    { "name": "windows", "configurePreset": "windows" }
  ],
  "testPresets": [
    { "name": "default", "configurePreset": "default" },
    { "name": "windows", "configurePreset": "windows" }
  ]
}
PRESETS

# PATH without wine: every other command of PATH, the first of each name.
declare -A seen=()
commands=()
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  for command in "$dir"/*; do
    name=${command##*/}
    case $name in wine*) continue ;; esac
    if [ -z "${seen[$name]+set}" ] && [ -x "$command" ] && [ ! -d "$command" ]; then
      seen[$name]=1
      commands+=("$command")
    fi
  done
done
ln -s -t "$scratch/bin" -- "${commands[@]}"

# Runs scripts/test.sh ARGS... of the stand-in without wine; its output goes
# to $scratch/out, its status to $status. Neither the switch nor a
# declaration of this test reaches it: it runs as a user runs it.
run() {
  status=0
  # shellcheck disable=SC2016 # expanded by the inner shell
  env -u PELNOR_REQUIRE -u PELNOR_NEEDS -u PELNOR_TEST PATH="$scratch/bin" \
    TMPDIR="$scratch/tmp" unshare -m --propagation private bash -c '
    set -e
    [ ! -d /usr/lib/wine ] || mount -t tmpfs -o size=64k,mode=755 tmpfs /usr/lib/wine
    ! command -v wine >/dev/null
    cd "$1"
    shift
    exec scripts/test.sh "$@"
  ' _ "$tree" "$@" >"$scratch/out" 2>&1 || status=$?
}

# expect WHAT CONDITION...: a check of the last run, its output shown on failure.
expect() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what; the run said:"
    sed 's/^/    /' "$scratch/out"
    failures=$((failures + 1))
  fi
}
said() { grep -q -- "$1" "$scratch/out"; }
not_said() { ! said "$1"; }

reason='the Windows tests: wine cannot run here: '
run --require wine
expect "--require wine fails" test "$status" -ne 0
expect "--require wine says why" said "FAIL: the group 'wine' must run here (PELNOR_REQUIRE), but: $reason."
expect "--require wine still runs the Linux tests" said 'standin.passes .*Passed'

rm -rf -- "$tree/build" "$tree/build-windows"
run
expect "without --require the run passes" test "$status" -eq 0
expect "without --require the Windows suite is listed as skipped with its reason, on one line" \
  said "^  $reason.*wineserver: command not found\$"
expect "without --require the list holds the suite alone" said '^1 test(s) skipped:$'
expect "without --require nothing fails for it" not_said 'FAIL'
exit $((failures > 0))
