#!/usr/bin/env bash
# The wineserver of one prefix. Usage:
#   scripts/wine-server.sh PREFIX hold           a server that stays until ended,
#                                                for tests that share the prefix
#   scripts/wine-server.sh PREFIX end            ends it and every process of the
#                                                prefix, and waits until they are gone
#   scripts/wine-server.sh PREFIX run COMMAND... runs COMMAND with the prefix to
#                                                itself, then ends it; COMMAND's status
# A server exits a few seconds after its last client, and a client that
# connects meanwhile fails ("recvmsg: Connection reset by peer"): tests that
# follow each other or run side by side hold one server, or end it themselves.
set -euo pipefail

source "$(dirname "$0")/wine-env.sh" "$1"
verb=$2
shift 2

# The parent of process $1 (0 when it is gone).
parent() {
  local key value
  while read -r key value; do
    [ "$key" != PPid: ] || {
      echo "$value"
      return
    }
  done 2>/dev/null <"/proc/$1/status"
  echo 0
}

# This script's callers, which may carry the prefix in their environment too.
callers=" "
for ((pid = $(parent $$); pid > 1; pid = $(parent "$pid"))); do
  callers+="$pid "
done

# Ids of the processes whose environment names this prefix, less this script,
# its callers and its own children (and what has gone meanwhile).
prefix_processes() {
  local file pid up
  for file in $(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [[ $callers != *" $pid "* ]] || continue
    for ((up = pid; up > 1 && up != $$; up = $(parent "$up"))); do :; done
    [ "$up" != 1 ] || echo "$pid"
  done
}

end() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
  # What a session started besides wine's own (a helper that escaped the
  # server) would stay forever in a finished test's namespace.
  local left
  left=$(prefix_processes)
  # shellcheck disable=SC2086 # a list of ids
  [ -z "$left" ] || kill -KILL $left 2>/dev/null || true
  for _ in $(seq 100); do
    [ -n "$(prefix_processes)" ] || return 0
    sleep 0.05
  done
  echo "wine-server.sh: processes of $WINEPREFIX still run: $(prefix_processes)" >&2
  return 1
}

case $verb in
  hold)
    # Made once, as the harness makes every prefix; then its server is held.
    "$(dirname "$0")/../testbed/harness.sh" prefix "$WINEPREFIX"
    end
    # The server and the services that the first wine start brings up stay
    # for the run: they get no output of a caller's, which CTest waits for.
    wineserver -p </dev/null >/dev/null 2>&1
    wine wineboot </dev/null >/dev/null 2>&1
    ;;
  end) end ;;
  run)
    end
    status=0
    "$@" || status=$?
    end
    exit "$status"
    ;;
  *)
    echo "usage: $0 PREFIX hold|end|run COMMAND..." >&2
    exit 2
    ;;
esac
