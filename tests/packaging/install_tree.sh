#!/usr/bin/env bash
# `cmake --install` lays out the program, its desktop entry, icons and
# metadata, with no privileges on any file, and leaves the record of the
# user's own install alone. Usage: install_tree.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"
scratch_dir
remember_manifest "$1"

# The one component that every install rule falls in; naming it keeps the
# manifest this writes apart from install_manifest.txt.
DESTDIR="$scratch/root" cmake --install "$1" --prefix /usr --component Unspecified \
    >"$scratch/install.log" 2>&1 || {
    cat "$scratch/install.log" >&2
    echo "FAIL: cmake --install failed (is the pelnor target built?)" >&2
    exit 1
}
check_tree "$scratch/root/usr" "$2"

# The tree as a whole: metadata, its desktop entry and its icons together.
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate-tree --no-net "$scratch/root" ||
        fail "appstreamcli validate-tree rejects the installed tree"
else
    echo "note: appstreamcli missing (package appstream), tree not validated"
fi
manifest_unchanged
finish
