#!/usr/bin/env bash
# Packs PNG pictures into one Windows icon file, each kept as PNG (which
# Windows reads since Vista). Usage: make_ico.sh OUT.ico PICTURE.png...
set -euo pipefail
out=$1
shift

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() {
    le16 $(($1 & 65535))
    le16 $(($1 >> 16 & 65535))
}

{
    le16 0
    le16 1 # an icon, not a cursor
    le16 $#
    offset=$((6 + 16 * $#))
    for png in "$@"; do
        read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
            awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
        size=$(stat -c %s "$png")
        # 256 pixels is written as 0.
        printf "\\x$(printf %02x $((width & 255)))\\x$(printf %02x $((height & 255)))"
        le16 0 # no palette
        le16 1 # planes
        le16 32
        le32 "$size"
        le32 "$offset"
        offset=$((offset + size))
    done
    cat "$@"
} >"$out.tmp"
mv "$out.tmp" "$out"
