#!/usr/bin/env bash
# Prints the Windows build folder, as the presets name it in
# PELNOR_WINDOWS_BUILD_DIR. Configures nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset windows -N | sed -n 's/^  PELNOR_WINDOWS_BUILD_DIR="\(.*\)"$/\1/p'
