#!/usr/bin/env bash
# Runs a command of the Windows tests in a mount namespace of its own, in which
# FOLDER/ro is mounted read-only and FOLDER/full is a full 64 KiB tmpfs, with
# PELNOR_FAILING_FOLDER=FOLDER. The prefix's wineserver, which opens the
# files, starts in there too (scripts/wine-server.sh ends the one that runs
# before and everything of the prefix after).
# Usage: in_own_mounts.sh PREFIX COMMAND [ARGS...]
set -euo pipefail
. "$(dirname "$0")/../../testbed/skip.sh"

if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
  skip root "a mount namespace of its own needs root"
fi
wine_server=$(cd "$(dirname "$0")/../../scripts" && pwd)/wine-server.sh
prefix=$1
shift
folder=$(mktemp -d /tmp/pelnor-failing-XXXXXX)
trap 'rm -rf "$folder"' EXIT
status=0
PELNOR_FAILING_FOLDER=$folder unshare -m --propagation private bash -c '
  set -e
  mkdir "$1/ro" "$1/full"
  mount --bind "$1/ro" "$1/ro"
  mount -o remount,bind,ro "$1/ro"
  mount -t tmpfs -o size=64k tmpfs "$1/full"
  head -c 1M /dev/zero >"$1/full/filler" 2>/dev/null || true
  shift
  exec "$@"
' _ "$folder" "$wine_server" "$prefix" run "$@" || status=$?
exit $status
