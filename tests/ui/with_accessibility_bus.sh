#!/usr/bin/env bash
# Runs a command on a virtual X server of its own with a session bus and the
# AT-SPI bus, so that Qt's accessibility bridge is active and delivers its
# events. Usage: with_accessibility_bus.sh COMMAND [ARGS...]
set -euo pipefail

. "$(dirname "$0")/../../testbed/skip.sh"
launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-run-session "$launcher"; do
  if ! command -v "$tool" >/dev/null; then
    skip x "$tool is missing (packages xvfb, dbus, at-spi2-core)"
  fi
done

if [ "${1:-}" != --inside ]; then
  exec "$(dirname "$0")/../../testbed/harness.sh" screen 1024x768x24 \
    dbus-run-session -- "$0" --inside "$@"
fi
shift
# Qt notices the bus when it appears, so the command need not wait for it.
"$launcher" --launch-immediately >/dev/null 2>&1 &
trap 'kill $! 2>/dev/null || true' EXIT
"$@"
