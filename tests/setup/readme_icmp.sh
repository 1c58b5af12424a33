#!/usr/bin/env bash
# Each of the README's ways to allow ICMP for every group (through sudo, and
# through su on a Debian without sudo) sets the kernel's range now and writes
# it where the next boot reads it. Run as root, each in a network namespace of
# its own (the setting is per namespace) over a scratch /etc/sysctl.d, so
# that this machine's setting and files stay as they are.
# Usage: readme_icmp.sh SOURCE_DIR
set -uo pipefail
. "$(dirname "$0")/../../testbed/skip.sh"
[ "$(id -u)" -eq 0 ] || skip root "needs root for its own network and mount namespaces"
unshare --net --mount true 2>/dev/null ||
    skip root "cannot make a network and mount namespace here"

# The README's indented command blocks that write the setting's file, one a
# line with the block's lines joined by newlines escaped as \n.
blocks=$(awk '
    /^    / { block = block (block == "" ? "" : "\\n") substr($0, 5); next }
    { if (block ~ /60-ping-group\.conf/) print block; block = "" }
    END { if (block ~ /60-ping-group\.conf/) print block }' "$1/README.md")
own=$(cat /proc/sys/net/ipv4/ping_group_range)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ "$(wc -l <<<"$blocks")" -eq 2 ] || fail "wanted the sudo and the su block, found: $blocks"

while IFS= read -r block; do
    # CI and a root shell have no sudo: root runs the lines without it.
    commands=$(printf '%b' "$block" | sed 's/^sudo //; s/| sudo /| /')
    result=$(unshare --net --mount bash -c '
        mount -t tmpfs none /etc/sysctl.d || exit 1
        bash -e -c "$1" >/dev/null || { echo "the lines failed"; exit 0; }
        echo "$(cat /proc/sys/net/ipv4/ping_group_range | tr "\t" " ") / $(cat /etc/sysctl.d/60-ping-group.conf)"
    ' - "$commands" 2>&1)
    [ "$result" = "0 2147483647 / net.ipv4.ping_group_range = 0 2147483647" ] ||
        fail "the README's lines
$commands
gave: $result"
done <<<"$blocks"
[ "$(cat /proc/sys/net/ipv4/ping_group_range)" = "$own" ] || fail "this machine's own range changed"
[ $failures -eq 0 ] && echo "all checks passed"
exit $((failures != 0))
