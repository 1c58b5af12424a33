#!/usr/bin/env bash
# Builds the Windows packages from Linux: the portable zip and the installer,
# in build-windows/packaging/windows/. Usage: scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows-build
cmake --preset windows >/dev/null
cmake --build --preset windows --target windows_packages -j "$(nproc)"
ls -l build-windows/packaging/windows/pelnor-*-win64.zip \
  build-windows/packaging/windows/pelnor-*-win64-installer.exe
