# shellcheck shell=bash
# The environment of every wine start of this project, for the scripts and
# tests that start wine. Usage: source scripts/wine-env.sh PREFIX
# (PREFIX is made when missing).
mkdir -p "$1"
WINEPREFIX=$(cd "$1" && pwd)
export WINEPREFIX
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# Wine names Unix files in the locale's character set, so in the C locale no
# name beyond ASCII can be made: where no locale is set, take C.UTF-8.
[ -n "${LC_ALL:-}${LC_CTYPE:-}${LANG:-}" ] || export LC_CTYPE=C.UTF-8
# No Mono or Gecko download offer on the prefix's first start.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=
# No session bus: without an address libdbus in a wine process that has a
# display autolaunches one, which outlives the wineserver (and the test).
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus
