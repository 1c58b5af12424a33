#!/usr/bin/env bash
# Runs COMMAND, a Windows probe test that echoes loopback, where this user may
# send ICMP, and skips it elsewhere: under wine the probe gives -1 either way.
# Root may open a raw ICMP socket, others a datagram one when one of their
# groups is in net.ipv4.ping_group_range. Usage: needs_icmp.sh COMMAND...
# perl-base is part of every Debian; without perl the test runs as it is.
. "$(dirname "$0")/../../testbed/skip.sh"
if command -v perl >/dev/null && ! perl -MSocket -e \
  'socket(my $s, AF_INET, SOCK_RAW, 1) || socket($s, AF_INET, SOCK_DGRAM, 1) || exit 1'; then
  skip root "this user may not open an ICMP socket (net.ipv4.ping_group_range is" \
    "\"$(tr '\t' ' ' </proc/sys/net/ipv4/ping_group_range)\"; see \"ICMP permission on Linux\" in the README)"
fi
exec "$@"
