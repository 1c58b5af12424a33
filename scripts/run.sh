#!/usr/bin/env bash
# Builds Pelnor without its tests (build-app/) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
cmake --preset app >/dev/null
cmake --build --preset app -j "$(nproc)" --target pelnor
exec build-app/ui/pelnor
