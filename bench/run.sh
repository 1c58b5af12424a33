#!/usr/bin/env bash
# Builds and runs Pelnor's benchmarks and writes docs/benchmarks.md from that
# one run. Needs root (network namespaces); installs iputils-ping, fping,
# strace, MinGW-w64 and wine (for the Windows program) when they are missing.
# Usage: bench/run.sh [--window-only] [build directory]
# --window-only: only the sweeps through the Qt window, told on standard
# output; the page is left as it is.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
window_only=
if [ "${1:-}" = --window-only ]; then
  window_only=1
  shift
fi
build="${1:-$root/build-bench}"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

if [ "$(id -u)" -ne 0 ]; then
  echo "bench/run.sh: needs root for its network namespaces (try sudo)" >&2
  exit 1
fi
if [ -n "$window_only" ]; then
  "$root/scripts/deps.sh" run test bench
else
  "$root/scripts/deps.sh" run test bench windows-build windows
fi

windows_build=$("$root/scripts/windows-build-dir.sh")
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELNOR_BUILD_BENCH=ON \
  -DPELNOR_BUILD_TESTS=ON -DPELNOR_WINDOWS_BUILD_DIR="$windows_build" >/dev/null
cmake --build "$build" -j"$jobs" --target pelnor_bench
if [ -z "$window_only" ]; then
  # The Windows program and the program that times its sweeps under wine,
  # where the benchmark looks for them: the windows preset's build directory.
  (cd "$root" && cmake --preset windows >/dev/null)
  cmake --build "$windows_build" -j"$jobs" --target pelnor window_sweeps
fi

# The window is also swept on an X server of the run's own, and there once
# more with an accessibility bus listening, as on a desktop with a screen
# reader. The screen is the harness's, on a free display; its sockets are
# files, so the window reaches them from inside the lab's namespace.
work="$(mktemp -d)"
pids=()
# shellcheck source=../testbed/harness.sh
source "$root/testbed/harness.sh"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  end_screen
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
await() {  # await WHAT COMMAND...: up to 10 s until the command succeeds
  local what="$1"; shift
  for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "bench/run.sh: $what did not start" >&2
  exit 1
}
start_screen 1280x1024x24
display=$DISPLAY

bus="unix:path=$work/session-bus"
dbus-daemon --session --nofork --address="$bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
await "the session bus" dbus-send --bus="$bus" --dest=org.freedesktop.DBus / org.freedesktop.DBus.Peer.Ping
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display" \
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
pids+=($!)
await "the accessibility bus" dbus-send --bus="$bus" --print-reply --dest=org.a11y.Bus \
  /org/a11y/bus org.a11y.Bus.GetAddress

if [ -n "$window_only" ]; then
  PELNOR_BENCH_DISPLAY="$display" PELNOR_BENCH_A11Y_BUS="$bus" \
    "$build/bench/pelnor_bench" --window-only
  exit 0
fi
PELNOR_BENCH_DISPLAY="$display" PELNOR_BENCH_A11Y_BUS="$bus" \
  "$build/bench/pelnor_bench" --out "$root/docs/benchmarks.md" >/dev/null
echo "bench/run.sh: wrote $root/docs/benchmarks.md"
