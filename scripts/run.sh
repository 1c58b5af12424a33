#!/usr/bin/env bash
# Builds Pelnor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target pelnor
exec build/ui/pelnor
