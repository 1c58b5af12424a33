#!/usr/bin/env bash
# What the tests, the benchmarks and the scripts share, for shell scripts and
# for programs that start one:
#   harness.sh screen [--own-network] WxHxD COMMAND...
#                                       runs COMMAND on a virtual X screen of
#                                       its own (DISPLAY), which ends with it
#   harness.sh prefix PREFIX [--fonts]  makes the wine prefix once and marks
#                                       it; --fonts then gives it the fonts and
#                                       frames of a Chinese Windows (every time:
#                                       wine rewrites them under another code page)
#   harness.sh flake WHAT FILE          the entry of wine_flakes.txt that lets
#                                       test $PELNOR_TEST retry WHAT, whose
#                                       failed output is FILE; exits 1 without one
# Sourced, it gives the functions start_screen and end_screen, for a script
# whose screen lasts as long as it does.
# A failure is tried again only where wine_flakes.txt names the test and the
# symptom, at most once, and the retry is told on standard error, so that it
# shows in the test's output.
harness_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
harness_flakes=${PELNOR_WINE_FLAKES:-$harness_dir/wine_flakes.txt}

# Starts Xvfb at size $1 on a display that it picks itself and tells
# (-displayfd), so that screens side by side never race for one, and exports
# DISPLAY. The caller in a network namespace of its own says so
# (--own-network first): there every server is display 0, so the sockets'
# folder and the folder of compiled keymaps are made the caller's mount
# namespace's own (so that no two servers take each other's socket or clash
# on server-0.xkm, "Failed to activate virtual core keyboard") and no lock
# file is written. The server is no process of a wine prefix, which
# scripts/wine-server.sh would end with the prefix.
start_screen() {
    local lock=()
    screen_dir=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-screen.XXXXXX")
    if [ "$1" = --own-network ]; then
        shift
        mkdir -p /tmp/.X11-unix /var/lib/xkb
        mount -t tmpfs -o mode=1777 pelnor-x11 /tmp/.X11-unix
        mount -t tmpfs pelnor-xkb /var/lib/xkb
        lock=(-nolock)
    fi
    env -u WINEPREFIX Xvfb -displayfd 3 "${lock[@]}" -screen 0 "$1" -nolisten tcp \
        3>"$screen_dir/display" >"$screen_dir/xvfb.log" 2>&1 </dev/null &
    screen_pid=$!
    local _
    for _ in $(seq 200); do
        [ -s "$screen_dir/display" ] && break
        kill -0 "$screen_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$screen_dir/display" ]; then
        echo "harness: Xvfb did not start: $(cat "$screen_dir/xvfb.log")" >&2
        end_screen
        return 1
    fi
    DISPLAY=:$(head -n1 "$screen_dir/display")
    export DISPLAY
}

# What the screen's server said, once it has exited.
screen_state() {
    kill -0 "$screen_pid" 2>/dev/null || echo "Xvfb has exited: $(cat "$screen_dir/xvfb.log")"
}

end_screen() {
    [ -n "${screen_pid:-}" ] || return 0
    kill "$screen_pid" 2>/dev/null || true
    wait "$screen_pid" 2>/dev/null || true
    rm -rf -- "$screen_dir"
    screen_pid=
}

# The first entry for $PELNOR_TEST, WHAT ($1) and a symptom in file $2, as
# "symptom | last seen | evidence".
flake() {
    local test=${PELNOR_TEST:-} what=$1 output=$2 name step symptom seen evidence
    [ -n "$test" ] || return 1
    while IFS='|' read -r name step symptom seen evidence; do
        name=$(trim "$name") step=$(trim "$step") symptom=$(trim "$symptom")
        case $name in "" | "#"*) continue ;; esac
        # shellcheck disable=SC2053 # the entry's name is a pattern
        if [[ $test == $name ]] && [ "$step" = "$what" ] && grep -q -E -e "$symptom" "$output"; then
            echo "$symptom | $(trim "$seen") | $(trim "$evidence")"
            return 0
        fi
    done <"$harness_flakes"
    return 1
}

trim() {
    local text=$1
    text=${text#"${text%%[![:space:]]*}"}
    echo "${text%"${text##*[![:space:]]}"}"
}

# One wineboot --init of the prefix under a server of its own, its output and
# how it ended in file $2. PELNOR_HARNESS_BOOT stands in for it in the
# harness's own test.
boot() {
    local prefix=$1 log=$2 start=$SECONDS status=0
    if [ -n "${PELNOR_HARNESS_BOOT:-}" ]; then
        "$PELNOR_HARNESS_BOOT" "$prefix" >"$log.out" 2>&1 || status=$?
    else
        "$harness_dir/../scripts/wine-server.sh" "$prefix" run wine wineboot --init \
            >"$log.out" 2>&1 || status=$?
    fi
    {
        echo "wineboot --init: exit status $status after $((SECONDS - start)) s"
        cat "$log.out"
    } >"$log"
    rm -f -- "$log.out"
    return "$status"
}

# A prefix that this harness began is marked .pelnor-making until its first
# boot has ended well, then .pelnor-made: one left half made is removed and
# made anew. A prefix with neither mark was made otherwise: it is booted where
# it is and never removed.
make_prefix() {
    local prefix=$1 log entry
    if [ -e "$prefix/.pelnor-made" ]; then
        return 0
    fi
    if [ -e "$prefix/.pelnor-making" ]; then
        rm -rf -- "$prefix"
    fi
    # An empty folder is one that a caller made for it (scripts/wine-env.sh).
    if [ ! -e "$prefix" ] || [ -z "$(ls -A -- "$prefix")" ]; then
        mkdir -p -- "$prefix"
        : >"$prefix/.pelnor-making"
    fi
    log=$(mktemp "${TMPDIR:-/tmp}/pelnor-wineboot.XXXXXX")
    if ! boot "$prefix" "$log"; then
        if [ -e "$prefix/.pelnor-making" ] && entry=$(flake wineboot "$log"); then
            echo "harness: retrying wineboot --init of $prefix once for ${PELNOR_TEST}:" \
                "a known wine flake ($entry); the first try said: $(head -c 2000 "$log")" >&2
            rm -rf -- "$prefix"
            mkdir -p -- "$prefix"
            : >"$prefix/.pelnor-making"
            boot "$prefix" "$log" || {
                echo "wineboot --init of $prefix failed twice: $(cat "$log")" >&2
                rm -f -- "$log"
                return 1
            }
        else
            echo "wineboot --init of $prefix failed (no entry of $harness_flakes retries it" \
                "for ${PELNOR_TEST:-this run}): $(cat "$log")" >&2
            rm -f -- "$log"
            return 1
        fi
    fi
    rm -f -- "$log"
    : >"$prefix/.pelnor-made"
    rm -f -- "$prefix/.pelnor-making"
}

[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
set -euo pipefail
case ${1:-} in
screen)
    shift
    if [ "$1" = --own-network ]; then
        start_screen "$1" "$2"
        shift 2
    else
        start_screen "$1"
        shift
    fi
    status=0
    "$@" || status=$?
    end_screen
    exit "$status"
    ;;
prefix)
    make_prefix "$2"
    if [ "${3:-}" = --fonts ]; then
        # Its wineserver stays for the programs: it gets none of the caller's
        # output, which a test's reader waits on.
        log=$(mktemp "${TMPDIR:-/tmp}/pelnor-fonts.XXXXXX")
        "$harness_dir/prefix_fonts.sh" "$2" </dev/null >"$log" 2>&1 || {
            echo "the fonts of $2 could not be set: $(cat "$log")" >&2
            rm -f -- "$log"
            exit 1
        }
        rm -f -- "$log"
    fi
    ;;
flake)
    flake "$2" "$3"
    ;;
*)
    echo "usage: harness.sh screen WxHxD COMMAND... | prefix PREFIX [--fonts] | flake WHAT FILE" >&2
    exit 2
    ;;
esac
