#!/usr/bin/env bash
# Builds the Windows packages from Linux: the portable zip and the installer,
# in packaging/windows/ of the Windows build. Usage: scripts/package-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh windows-build
cmake --preset windows >/dev/null
cmake --build --preset windows --target windows_packages -j "$(nproc)"
packages=$(scripts/windows-build-dir.sh)/packaging/windows
ls -l "$packages"/pelnor-*-win64.zip "$packages"/pelnor-*-win64-installer.exe
