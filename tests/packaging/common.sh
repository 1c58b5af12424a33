# Helpers for the packaging tests; sourced, not run.
set -euo pipefail

readonly AppId=io.github.pelnor.Pelnor
failures=0

# shellcheck source=../../testbed/skip.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../testbed/skip.sh"

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

need_tool() {
    command -v "$1" >/dev/null 2>&1 || skip tools "$1 is not installed (package $2)"
}

# The record of the user's own `cmake --install` in build folder $1, which the
# tests install around: remembered here, compared by manifest_unchanged.
remember_manifest() {
    manifest="$1/install_manifest.txt"
    manifest_sum=$(cksum <"$manifest" 2>/dev/null || echo absent)
}

manifest_unchanged() {
    [ "$(cksum <"$manifest" 2>/dev/null || echo absent)" = "$manifest_sum" ] ||
        fail "$manifest was rewritten: the README's uninstall line would remove other files"
}

# A scratch folder below the build tree, removed on exit.
scratch_dir() {
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-packaging.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
}

# The icon sizes the artwork provides: 32, 48 and 128 always, 16 when drawn.
icon_sizes() {
    local sizes="32 48 128"
    [ -e "$1/ui/artwork/program_icon_16.png" ] && sizes="16 $sizes"
    echo "$sizes"
}

# The files of an installed tree below its prefix, sorted. $1 is the source tree.
expected_files() {
    {
        echo "bin/pelnor"
        echo "share/applications/$AppId.desktop"
        echo "share/doc/pelnor/copyright"
        echo "share/metainfo/$AppId.metainfo.xml"
        for size in $(icon_sizes "$1"); do
            echo "share/icons/hicolor/${size}x${size}/apps/$AppId.png"
        done
        if [ -e "$1/ui/artwork/program_icon.svg" ]; then
            echo "share/icons/hicolor/scalable/apps/$AppId.svg"
        fi
    } | LC_ALL=C sort
}

# Width and height of a PNG from its header, as "W H".
png_size() {
    local magic
    magic=$(od -An -tx1 -N8 "$1" | tr -d ' \n')
    [ "$magic" = 89504e470d0a1a0a ] || {
        echo "not-a-png"
        return
    }
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'
}

# Checks an installed tree below prefix $1 against the source tree $2: the
# exact file list, modes, icon sizes, and that nothing carries privileges.
check_tree() {
    local prefix=$1 source=$2 actual expected
    actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
    expected=$(expected_files "$source")
    if [ "$actual" != "$expected" ]; then
        fail "installed files differ from the expected list:"
        diff <(echo "$expected") <(echo "$actual") >&2 || true
    fi
    [ -x "$prefix/bin/pelnor" ] || fail "bin/pelnor is not executable"
    local privileged
    privileged=$(find "$prefix" -perm /6000 -print)
    [ -z "$privileged" ] || fail "setuid or setgid bits on: $privileged"
    local writable
    writable=$(find "$prefix" -type f -perm /022 -print)
    [ -z "$writable" ] || fail "group- or world-writable: $writable"
    if command -v getcap >/dev/null 2>&1; then
        local caps
        caps=$(getcap -r "$prefix" 2>/dev/null || true)
        [ -z "$caps" ] || fail "file capabilities set: $caps"
    else
        echo "note: getcap missing (package libcap2-bin), capabilities not checked"
    fi
    for size in $(icon_sizes "$source"); do
        local icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$AppId.png"
        [ -e "$icon" ] || continue
        local got
        got=$(png_size "$icon")
        [ "$got" = "$size $size" ] || fail "icon ${size}x${size} is $got"
    done
}
