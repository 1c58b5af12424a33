#!/usr/bin/env bash
# Builds the Debian package from the program alone (build-app/), as
# build-app/pelnor_VERSION_ARCH.deb. Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run package
cmake --preset app >/dev/null
cmake --build --preset app -j "$(nproc)"
cd build-app
cpack -G DEB
