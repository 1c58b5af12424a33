#!/usr/bin/env bash
# `cpack -G DEB` on the existing build gives a package with the right control
# fields and dependencies, the expected files, no maintainer scripts and no
# privileges, which installs into and leaves a scratch root cleanly, and
# leaves the record of the user's own install alone.
# Usage: deb_package.sh BUILD_DIR SOURCE_DIR VERSION MAINTAINER
source "$(dirname "$0")/common.sh"
build=$1 source=$2 version=$3 maintainer=$4
need_tool dpkg-deb dpkg
need_tool dpkg-shlibdeps dpkg-dev
need_tool cpack cmake
scratch_dir
remember_manifest "$build"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
}
arch=$(dpkg --print-architecture)
deb="$scratch/out/pelnor_${version}_${arch}.deb"
[ -e "$deb" ] || {
    ls -l "$scratch/out" >&2
    echo "FAIL: $deb was not made" >&2
    exit 1
}

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
while read -r name want; do
    got=$(field "$name")
    [ "$got" = "$want" ] || fail "$name is '$got', not '$want'"
done <<FIELDS
Package pelnor
Version $version
Architecture $arch
Section net
Priority optional
Maintainer $maintainer
FIELDS
[ -n "$(field Description | sed -n 2p)" ] || fail "Description has no long text"

# Dependencies: the shared libraries found by dpkg-shlibdeps, the font and
# Qt's catalogues.
depends=$(field Depends | tr -d ' ')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libidn2-0 fonts-wqy-zenhei qt6-translations-l10n; do
    case ",$depends," in
    *",$package,"* | *",$package("*) ;;
    *) fail "Depends lacks $package: $depends" ;;
    esac
done

# Control archive: nothing runs at install time, so nothing can setcap,
# chmod or change sysctl settings.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort)
scripts_free=yes
[ "$control" = "$(printf 'control\nmd5sums')" ] || {
    scripts_free=no
    fail "control archive holds more than control and md5sums: $(echo $control)"
}

# Data archive: owned by root, no setuid, setgid or sticky bit, nothing writable
# by group or others.
while read -r mode owner _ _ _ path _; do
    [ "$owner" = root/root ] || fail "$path is owned by $owner"
    case "$mode" in
    *[sStT]*) fail "$path has mode $mode" ;;
    ?????w???? | ????????w?) [ "${mode:0:1}" = l ] || fail "$path has mode $mode" ;;
    esac
done < <(dpkg-deb -c "$deb")

# Unpacked, the tree is the one `cmake --install` gives below /usr, and the
# program finds all its libraries.
dpkg-deb -x "$deb" "$scratch/x"
check_tree "$scratch/x/usr" "$source"
[ -z "$(find "$scratch/x" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "files outside /usr"

# The licence: Debian's copyright file holds LICENSE's terms, as Expat (MIT).
copyright=$scratch/x/usr/share/doc/pelnor/copyright
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat licence"
terms=$(sed '1,/^License: Expat$/d; s/^ //; s/^\.$//' "$copyright")
[ "$terms" = "$(sed '1,/^Copyright/d' "$source/LICENSE" | sed '1{/^$/d}')" ] ||
    fail "the copyright file does not hold the terms of LICENSE"
if command -v ldd >/dev/null 2>&1; then
    missing=$(ldd "$scratch/x/usr/bin/pelnor" | grep 'not found' || true)
    [ -z "$missing" ] || fail "libraries not found: $missing"
fi

# Whatever the program links directly (libmnl for the neighbour table among
# them), the package that holds the library is a dependency.
owner_of() {  # the package of a library's file, wherever usrmerge put it
    local path
    for path in "$1" "$(realpath "$1")" "/usr${1#/usr}" "${1#/usr}"; do
        dpkg -S "$path" 2>/dev/null | sed -n '1s/[:,].*//p' | grep . && return 0
    done
    return 0
}
if command -v ldd >/dev/null 2>&1 && command -v readelf >/dev/null 2>&1; then
    program=$scratch/x/usr/bin/pelnor
    while read -r needed; do
        path=$(ldd "$program" | awk -v lib="$needed" '$1 == lib { print $3 }')
        owner=
        [ -z "$path" ] || owner=$(owner_of "$path")
        [ -n "$owner" ] || fail "no installed package holds $needed"
        case ",$depends," in
        *",$owner,"* | *",$owner("*) ;;
        *) fail "Depends lacks $owner, whose $needed the program links: $depends" ;;
        esac
    done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
fi

# Installed and removed with dpkg in a scratch root (root only: dpkg keeps
# ownership and its database there). Never with maintainer scripts: they
# would run chrooted into a root that has no shell.
if [ "$scripts_free" = no ]; then
    echo "note: maintainer scripts present, dpkg --root install not tried"
elif [ "$(id -u)" -eq 0 ]; then
    root="$scratch/root"
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
    # Dependencies live on the real system, not in the scratch root.
    dpkg --root="$root" --force-depends -i "$deb" >"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg -i into a scratch root failed: $(cat "$scratch/dpkg.log")"
    status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' pelnor 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || fail "after dpkg -i, pelnor is '$status'"
    check_tree "$root/usr" "$source"
    dpkg --root="$root" --force-depends --purge pelnor >>"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg --purge failed: $(cat "$scratch/dpkg.log")"
    left=$(find "$root/usr" -type f 2>/dev/null || true)
    [ -z "$left" ] || fail "files left after purge: $left"
else
    echo "note: not root, dpkg --root install not tried"
fi

# Every dependency is satisfied by a package installed here, a Debian system
# that builds the program: the package installs on it as it stands.
IFS=',' read -ra clauses <<<"$(field Depends)"
for clause in "${clauses[@]}"; do
    satisfied=no
    IFS='|' read -ra choices <<<"$clause"
    for choice in "${choices[@]}"; do
        read -r name op want <<<"$(echo "$choice" | tr -d '()')"
        installed=$({ dpkg-query -W -f='${Status} ${Version}\n' "$name" 2>/dev/null || true; } |
            sed -n 's/^install ok installed //p' | head -n 1)
        [ -n "$installed" ] || continue
        if [ -z "$op" ] || dpkg --compare-versions "$installed" "$op" "$want"; then
            satisfied=yes
        fi
    done
    [ "$satisfied" = yes ] || fail "dependency '$clause' is not satisfied on this system"
done
manifest_unchanged
finish
