#!/usr/bin/env bash
# Installs the Debian packages that building and testing Pelnor need, skipping
# those already there. Usage: scripts/deps.sh [extra packages...]
set -euo pipefail

packages=(
  cmake g++ make pkg-config git file
  libgtest-dev libgmock-dev
  qt6-base-dev libgl-dev
  libcap-dev libcap2-bin
  iproute2 procps util-linux
  desktop-file-utils appstream dpkg-dev
  clang clang-format
  fonts-wqy-zenhei
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
