#!/usr/bin/env bash
# Runs a command on a virtual X server with a session bus and the AT-SPI bus,
# so that Qt's accessibility bridge is active and delivers its events.
# Usage: with_accessibility_bus.sh COMMAND [ARGS...]
set -euo pipefail

launcher=/usr/libexec/at-spi-bus-launcher
for tool in xvfb-run dbus-run-session "$launcher"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (packages xvfb, xauth, dbus, at-spi2-core)"
    exit 77
  fi
done

if [ "${1:-}" != --inside ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" --inside "$@"
fi
shift
# Qt notices the bus when it appears, so the command need not wait for it.
"$launcher" --launch-immediately >/dev/null 2>&1 &
trap 'kill $! 2>/dev/null || true' EXIT
"$@"
