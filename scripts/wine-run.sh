#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own prefix.
# Usage: scripts/wine-run.sh PREFIX PROGRAM.exe [arguments...]
set -euo pipefail

mkdir -p "$1"
WINEPREFIX=$(cd "$1" && pwd)
export WINEPREFIX
shift
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko download offer on the prefix's first start.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=
exec wine "$@"
