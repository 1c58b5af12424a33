#!/usr/bin/env bash
# Builds the release of the checked-out commit into dist/: the Debian package,
# the Windows zip and installer, and SHA256SUMS over them. The commit is built
# twice, in two folders one after the other, and any difference between the
# two builds stops the release. Usage: scripts/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."

changes=$(git status --porcelain)
if [ -n "$changes" ]; then
  echo "release.sh: the tree has uncommitted changes; commit or stash them first:" >&2
  echo "$changes" >&2
  exit 1
fi
scripts/deps.sh run package windows-build

# Every time that the packages hold is the commit's. cpack gives the .deb's
# members the modes that the umask leaves.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
umask 022
work=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Builds the packages of the commit, exported to $1/pelnor, into $1/dist, in
# time zone $2; only the program and the packages, no tests.
build() {
  local tree=$1/pelnor out=$1/dist
  mkdir -p "$tree" "$out"
  git archive HEAD | tar -x -C "$tree"
  echo "building in $tree"
  (
    cd "$tree"
    export TZ=$2
    cmake --preset app >/dev/null
    cmake --build --preset app -j "$(nproc)" >/dev/null
    cpack --config build-app/CPackConfig.cmake -G DEB -B build-app/cpack >/dev/null
    cmake --preset windows -DPELNOR_BUILD_TESTS=OFF >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target windows_packages >/dev/null
  )
  local version arch windows
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/build-app/CMakeCache.txt")
  arch=$(dpkg --print-architecture)
  windows=$("$tree/scripts/windows-build-dir.sh")/packaging/windows
  cp "$tree/build-app/cpack/pelnor_${version}_$arch.deb" \
    "$windows/pelnor-$version-win64.zip" "$windows/pelnor-$version-win64-installer.exe" "$out"
  (cd "$out" && sha256sum -- * >SHA256SUMS)
}

# Folder names of different lengths, so that a path that slips into a
# package moves the bytes after it too; time zones eight hours apart.
build "$work/a" UTC0
build "$work/second" CST-8

same=yes
for file in "$work"/a/dist/*; do
  name=${file##*/}
  # The sums follow from the packages.
  [ "$name" = SHA256SUMS ] && continue
  other=$work/second/dist/$name
  if ! cmp "$file" "$other"; then
    same=no
    echo "release.sh: $name differs between two builds of one commit (sizes $(stat -c %s "$file") and $(stat -c %s "$other"))" >&2
    if [[ $name = *.deb ]]; then
      # Member times, owners and order, as dpkg-deb lists them.
      diff <(dpkg-deb -c "$file") <(dpkg-deb -c "$other") >&2 || true
    fi
  fi
done
[ "$same" = yes ] || exit 1

rm -rf dist
cp -r "$work/a/dist" dist
echo "dist/, the same in both builds, checked as the README tells users to:"
(cd dist && ls -l && sha256sum -c SHA256SUMS)
