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
# Wine gives the program the user's UI language from LC_MESSAGES, and the
# window speaks it: Chinese here unless the caller names another. glibc takes
# only a generated locale, and a fresh machine has none: the prefix keeps
# zh_CN.UTF-8 and en_US.UTF-8 of its own, made once. LANG, and with it the
# code page, stays as the caller has it.
if [ -z "${LC_ALL:-}" ]; then
  if [ ! -d "$WINEPREFIX/locales" ]; then
    # Made aside and moved in whole, as tests start wine side by side.
    made=$(mktemp -d "$WINEPREFIX/locales.XXXXXX")
    if localedef -c -i zh_CN -f UTF-8 "$made/zh_CN.UTF-8" >/dev/null 2>&1 &&
      localedef -c -i en_US -f UTF-8 "$made/en_US.UTF-8" >/dev/null 2>&1; then
      mv -T "$made" "$WINEPREFIX/locales" 2>/dev/null || rm -rf "$made"
    else
      rm -rf "$made"
    fi
  fi
  export LOCPATH=$WINEPREFIX/locales:/usr/lib/locale
  # The shell itself takes no locale from LOCPATH: its warning is no fault.
  { export LC_MESSAGES=${LC_MESSAGES:-zh_CN.UTF-8}; } 2>/dev/null
fi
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
