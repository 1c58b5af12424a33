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
# No Mono or Gecko download offer on the prefix's first start, and no menu
# entries or desktop files of the prefix's programs in the user's home.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}mscoree,mshtml=,winemenubuilder.exe=d
# The server's folder (wine-XXXXXX, which wine never removes) beside the
# prefix, not in /tmp; every start of the prefix comes here, so each finds it.
export TMPDIR=$WINEPREFIX.tmp
mkdir -p "$TMPDIR"
# No session bus: without an address libdbus in a wine process that has a
# display autolaunches one, which outlives the wineserver (and the test).
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus
