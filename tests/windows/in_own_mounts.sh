#!/usr/bin/env bash
# Runs a command of the Windows tests in a mount namespace of its own, in which
# FOLDER/ro is mounted read-only and FOLDER/full is a full 64 KiB tmpfs, with
# PELNOR_FAILING_FOLDER=FOLDER. The prefix's wineserver, which opens the
# files, starts in there too and is ended afterwards, with all it started.
# Usage: in_own_mounts.sh PREFIX COMMAND [ARGS...]
set -euo pipefail

if [ "$(id -u)" != 0 ] || ! unshare -m true 2>/dev/null; then
  echo "SKIPPED: a mount namespace of its own needs root"
  exit 77
fi
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
shift
folder=$(mktemp -d /tmp/pelnor-failing-XXXXXX)
stop_server() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; WINEPREFIX=$prefix wineserver -w 2>/dev/null || true; }
trap 'stop_server; rm -rf "$folder"' EXIT
# A server started outside would open the files outside the namespace.
stop_server
status=0
PELNOR_FAILING_FOLDER=$folder unshare -m --propagation private bash -c '
  set -e
  mkdir "$1/ro" "$1/full"
  mount --bind "$1/ro" "$1/ro"
  mount -o remount,bind,ro "$1/ro"
  mount -t tmpfs -o size=64k tmpfs "$1/full"
  head -c 1M /dev/zero >"$1/full/filler" 2>/dev/null || true
  shift
  "$@"
  status=$?
  WINEPREFIX='"$prefix"' wineserver -k >/dev/null 2>&1 || true
  exit $status
' _ "$folder" "$@" || status=$?
exit $status
