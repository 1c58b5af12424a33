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
  # The server picks a free display itself and tells its number, so that
  # tests that run side by side never race for one.
  displays=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displays" 2>/dev/null &
  server=$!
  trap 'kill $server 2>/dev/null || true; rm -f "$displays"' EXIT
  for _ in $(seq 100); do
    [ -s "$displays" ] && break
    kill -0 $server 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$displays")" dbus-run-session -- "$0" --inside "$@"
  exit
fi
shift
# Qt notices the bus when it appears, so the command need not wait for it.
"$launcher" --launch-immediately >/dev/null 2>&1 &
trap 'kill $! 2>/dev/null || true' EXIT
"$@"
