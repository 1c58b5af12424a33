#!/usr/bin/env bash
# The package files that the README names carry the build's version, so that
# a version change cannot leave the README's install lines behind.
# Usage: readme_version.sh SOURCE_DIR VERSION
source "$(dirname "$0")/common.sh"

readme="$1/README.md"
named=$(grep -o 'pelnor[-_][0-9][0-9.]*[0-9]' "$readme" | sort -u)
[ -n "$named" ] || fail "the README names no package file"
while read -r file; do
    [ "${file#pelnor?}" = "$2" ] || fail "the README names $file, not version $2"
done <<<"$named"
finish
