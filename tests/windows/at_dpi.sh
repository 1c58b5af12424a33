#!/usr/bin/env bash
# Runs a Windows test program under wine in a prefix with the window tests'
# fonts (testbed/harness.sh prefix --fonts) and the screen at DPI dots per inch, then
# ends every process of the prefix. Run it on a screen and a session bus of
# its own (testbed/harness.sh screen, dbus-run-session). Usage: at_dpi.sh PREFIX DPI PROGRAM [arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
run=$root/scripts/wine-run.sh
prefix=$1
dpi=$2
shift 2

end() { "$root/scripts/wine-server.sh" "$prefix" end || true; }
trap end EXIT
"$root/testbed/harness.sh" prefix "$prefix" --fonts >/dev/null
"$run" "$prefix" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  >/dev/null 2>&1
PELNOR_DPI=$dpi "$run" "$prefix" "$@"
