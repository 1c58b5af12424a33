#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own prefix.
# Usage: scripts/wine-run.sh PREFIX PROGRAM.exe [arguments...]
set -euo pipefail

source "$(dirname "$0")/wine-env.sh" "$1"
shift
exec wine "$@"
