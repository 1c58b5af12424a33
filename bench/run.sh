#!/usr/bin/env bash
# Builds and runs Pelnor's benchmarks and writes docs/benchmarks.md from that
# one run. Needs root (network namespaces); installs iputils-ping, fping and
# strace when they are missing. Usage: bench/run.sh [build directory]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-bench}"
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

if [ "$(id -u)" -ne 0 ]; then
  echo "bench/run.sh: needs root for its network namespaces (try sudo)" >&2
  exit 1
fi
"$root/scripts/deps.sh" run test bench

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPELNOR_BUILD_BENCH=ON \
  -DPELNOR_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"$jobs" --target pelnor_bench

"$build/bench/pelnor_bench" --out "$root/docs/benchmarks.md" >/dev/null
echo "bench/run.sh: wrote $root/docs/benchmarks.md"
