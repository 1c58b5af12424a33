#!/usr/bin/env bash
# Installs the Debian packages of the named groups, skipping those already
# there. Usage: scripts/deps.sh GROUP...
set -euo pipefail

# One entry per need; a script names the groups it needs. A new group is one
# more entry, a new package one more word.
declare -A groups=(
  # Building and running the program. libxkbcommon-dev only quiets Qt's
  # search for it ("Could NOT find XKB") when CMake configures; ieee-data
  # gives the table of network card makers, libmnl-dev the netlink requests,
  # libidn2-dev the international form of host names.
  [run]="cmake g++ make qt6-base-dev libxkbcommon-dev fonts-wqy-zenhei qt6-translations-l10n ieee-data libmnl-dev libidn2-dev"
  # Building and running every test, the fuzzers and the reliability run.
  [test]="libgtest-dev libgmock-dev libcap-dev libcap2-bin
          iproute2 procps util-linux git file
          desktop-file-utils appstream dpkg-dev
          clang clang-format
          xvfb xauth dbus at-spi2-core xdotool"
  # Making the Debian package: dpkg-shlibdeps finds its dependencies, with
  # file telling the programs among its files.
  [package]="dpkg-dev file"
  # Cross-building the Windows program and its packages.
  # g++ and ieee-data build the maker table on this machine.
  [windows-build]="cmake make g++ g++-mingw-w64-x86-64-posix googletest imagemagick nsis ieee-data"
  # Running the Windows tests under wine. locales has the sources from which
  # each prefix builds its zh_CN and en_US locales (a minimal Debian 12 lacks
  # them, and localedef then fails).
  [windows]="wine wine64 xvfb xauth fonts-wine unzip locales"
  [screenshots]="pkg-config xvfb xauth xdotool imagemagick"
  [bench]="iputils-ping fping strace"
)

packages=()
for group in "$@"; do
  if [ -z "${groups[$group]+set}" ]; then
    echo "deps.sh: no group '$group' (groups: ${!groups[*]})" >&2
    exit 2
  fi
  # shellcheck disable=SC2206 # package names: split on blanks, never globbed
  packages+=(${groups[$group]})
done

missing=()
declare -A seen=()
for package in "${packages[@]}"; do
  # Groups share packages (xvfb, xauth): name each once.
  [ -n "${seen[$package]+set}" ] && continue
  seen[$package]=1
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing Debian packages and no sudo: as root run 'apt-get install --no-install-recommends ${missing[*]}', then this command again" >&2
    exit 1
  fi
  sudo=(sudo)
fi

log=$(mktemp "${TMPDIR:-/tmp}/pelnor-apt.XXXXXX.log")
echo "Missing ${#missing[@]} Debian packages: ${missing[*]}; apt-get's output goes to $log"
apt() {
  if ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "$@" >>"$log" 2>&1; then
    echo "apt-get $1 failed; its last lines (all in $log):" >&2
    tail -n 15 "$log" >&2
    exit 1
  fi
}
echo "  updating the package lists"
apt update
echo "  installing ${#missing[@]} packages"
apt install -y --no-install-recommends "${missing[@]}"
