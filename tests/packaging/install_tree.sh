#!/usr/bin/env bash
# `cmake --install` lays out the program, its desktop entry, icons and
# metadata, with no privileges on any file. Usage: install_tree.sh BUILD_DIR SOURCE_DIR
source "$(dirname "$0")/common.sh"
scratch_dir

DESTDIR="$scratch/root" cmake --install "$1" --prefix /usr >"$scratch/install.log" 2>&1 || {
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
finish
