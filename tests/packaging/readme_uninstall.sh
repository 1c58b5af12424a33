#!/usr/bin/env bash
# The README's uninstall lines, run on an install into a scratch prefix, remove
# every installed file and every folder that the install made, and leave the
# folders that were there before. Usage: readme_uninstall.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"
build=$1 source=$2
scratch_dir
remember_manifest "$build"

# The lines from the README: those from the rm line to the next blank line.
lines=$(awk '/^    sudo xargs .* rm -f / { take = 1 } take && /^$/ { exit } take { sub(/^    /, ""); print }' \
    "$source/README.md")
[ -n "$lines" ] || {
    echo "FAIL: no uninstall lines in $source/README.md" >&2
    exit 1
}

# Folders that a prefix already has: they must stay, empty or not.
prefix=$scratch/usr/local
mkdir -p "$prefix/bin" "$prefix/share/man/man1"
before=$(cd "$prefix" && find . | LC_ALL=C sort)
# The one component that every install rule falls in: its manifest, not the
# user's install_manifest.txt, stands in for the README's.
installed=$build/install_manifest_Unspecified.txt
cmake --install "$build" --prefix "$prefix" --component Unspecified >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    echo "FAIL: cmake --install failed (is the pelnor target built?)" >&2
    exit 1
}

# As root in the README's own prefix, here as this user in the scratch one.
commands=$(sed -e "s|build-app/install_manifest.txt|$installed|g" -e "s|/usr/local|$prefix|g" \
    -e 's/sudo //g' <<<"$lines")
bash -euo pipefail -c "$commands" || fail "the uninstall lines failed: $commands"
after=$(cd "$prefix" && find . | LC_ALL=C sort)
[ "$after" = "$before" ] || {
    fail "the uninstall lines leave the prefix otherwise than before the install:"
    diff <(echo "$before") <(echo "$after") >&2 || true
}
manifest_unchanged
finish
