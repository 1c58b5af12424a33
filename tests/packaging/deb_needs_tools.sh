#!/usr/bin/env bash
# Without a tool that works out the Debian package's dependencies, `cpack -G
# DEB` stops, naming the Debian package to install, and makes no package
# (CPack alone would only warn and make one that lacks its dependencies).
# Usage: deb_needs_tools.sh BUILD_DIR
source "$(dirname "$0")/common.sh"

build=$1
need_tool cpack cmake
need_tool dpkg-shlibdeps dpkg-dev
need_tool file file
scratch_dir

# Each case: the tool taken away, the package that the failure must name.
while read -r tool package; do
    # A PATH of links to every command on this one, less the tool.
    bin=$scratch/$tool/bin
    mkdir -p "$bin"
    IFS=: read -ra dirs <<<"$PATH"
    for dir in "${dirs[@]}"; do
        for command in "$dir"/*; do
            name=${command##*/}
            if [ -x "$command" ] && [ "$name" != "$tool" ] && [ ! -e "$bin/$name" ]; then
                ln -s "$command" "$bin/$name"
            fi
        done
    done
    out=$scratch/$tool/out
    if PATH=$bin cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$scratch/$tool.log" 2>&1; then
        fail "without $tool, cpack -G DEB succeeded"
    fi
    # CMake wraps the message's lines.
    said=$(tr -s ' \n' '  ' <"$scratch/$tool.log")
    case $said in
    *"$tool is not found"*"Install the Debian package $package "*) ;;
    *) fail "without $tool, cpack does not name the package $package: $said" ;;
    esac
    made=$(find "$out" -name '*.deb' 2>/dev/null || true)
    [ -z "$made" ] || fail "without $tool, cpack still made $made"
done <<CASES
dpkg-shlibdeps dpkg-dev
file file
CASES
finish
