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
# The buses' and dconf's files go to a home of the run's own.
own=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-session.XXXXXX")
trap 'rm -rf -- "$own"' EXIT
export HOME=$own XDG_CACHE_HOME=$own/cache XDG_CONFIG_HOME=$own/config XDG_RUNTIME_DIR=$own/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Qt notices the bus when it appears, so the command need not wait for it.
"$launcher" --launch-immediately >/dev/null 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null || true; wait $bus 2>/dev/null || true; rm -rf -- "$own"' EXIT
"$@"
