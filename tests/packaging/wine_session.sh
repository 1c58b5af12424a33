# Helpers for the tests of the Windows packages; sourced after common.sh.
# Each test runs in a network namespace of its own (so that nothing started
# under wine can reach the machine's network: the program's default range
# under wine is the machine's real subnet), on an Xvfb server of its own, with
# a fresh wine prefix and HOME in its scratch folder.
#
# The namespace comes with a mount namespace in which the X sockets' folder
# and the folder of compiled keymaps are empty and its own: X servers in
# different network namespaces do not see each other's sockets, so without it
# parallel tests could take the same display and remove each other's files
# (testbed/harness.sh, start_screen --own-network).

wine_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
# shellcheck source=../../testbed/harness.sh
source "$wine_scripts/../testbed/harness.sh"

# Re-runs the calling script inside new network and mount namespaces, with
# only loopback, then makes the session. Call it first, with the script's
# arguments.
wine_session() {
    [ "$(id -u)" -eq 0 ] || skip root "needs root for a network namespace of its own"
    need_tool wine wine
    need_tool Xvfb xvfb
    need_tool unshare util-linux
    need_tool ip iproute2
    if [ -z "${PELNOR_TEST_NETNS:-}" ]; then
        unshare --net --mount true 2>/dev/null || skip root "no network namespace can be made here"
        PELNOR_TEST_NETNS=1 exec unshare --net --mount -- bash "$0" "$@"
    fi
    ip link set lo up
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelnor-wine.XXXXXX")
    export HOME=$scratch/home WINEDEBUG=-all
    # No menu entries on the Linux side for the Start-menu shortcuts.
    export WINEDLLOVERRIDES="winemenubuilder.exe=d"
    source "$wine_scripts/wine-env.sh" "$scratch/prefix"
    trap end_wine_session EXIT
    mkdir "$scratch/home"
    # Every session's server is display 0 in its own network namespace.
    start_screen --own-network 1280x1024x24 || exit 1
    # Made, and retried where testbed/wine_flakes.txt says so, by the harness.
    "$wine_scripts/../testbed/harness.sh" prefix "$WINEPREFIX" || {
        echo "FAIL: no wine prefix could be made" >&2
        exit 1
    }
    drive_c=$WINEPREFIX/drive_c
    profile=$drive_c/users/$(id -un)
}

# What the session's X server said, once it has exited.
x_server_state() { screen_state; }

end_wine_session() {
    "$wine_scripts/wine-server.sh" "$WINEPREFIX" end || true
    [ -z "${lab_host:-}" ] || kill "$lab_host" 2>/dev/null || true
    end_screen
    rm -rf "$scratch"
}

# A lab host, 10.77.0.1, in a network namespace of its own behind a veth
# link from this one (10.77.0.254). Sets lab_host to the id of the process
# that holds the host's namespace.
add_lab_host() {
    # Not of the prefix: the checks of where its processes live pass it by.
    env -u WINEPREFIX unshare --net sleep infinity &
    lab_host=$!
    local own
    own=$(readlink /proc/self/ns/net)
    for _ in $(seq 100); do
        [ "$(readlink "/proc/$lab_host/ns/net" 2>/dev/null)" = "$own" ] || break
        sleep 0.05
    done
    ip link add lab0 type veth peer name lab1 netns "$lab_host"
    ip addr add 10.77.0.254/24 dev lab0
    ip link set lab0 up
    in_lab_host ip link set lo up
    in_lab_host ip addr add 10.77.0.1/24 dev lab1
    in_lab_host ip link set lab1 up
}

in_lab_host() { nsenter --net="/proc/$lab_host/ns/net" "$@"; }

# The echo requests that the lab host has answered so far.
lab_host_echoes() {
    in_lab_host awk '$1 == "Icmp:" && !names { for (i = 2; i <= NF; i++) at[$i] = i; names = 1; next }
                     $1 == "Icmp:" { print $at["InEchos"] }' /proc/net/snmp
}

# The Windows path of a Unix path, through wine's drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }

# Runs the package tests' probe program (package_probe.exe) under wine.
probe() { wine "$(windows_path "$probe_exe")" "$@" 2>/dev/null | tr -d '\r'; }

# The value of "key<TAB>value" in the probe's answer $1.
answer_value() { sed -n "s/^$2\t//p" <<<"$1"; }

# What the prefix holds that a program or package could have written: every
# file (with its size) and folder of drive_c, and every key and value below
# Software of both registry hives, less what wine itself keeps up to date (the
# keys' timestamps, the network cards it lists on each start). Call it when
# the programs under test have ended: it ends the prefix's wineserver and the
# services it keeps (which may stay), which saves the registry.
snapshot() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w
    (cd "$WINEPREFIX" && find drive_c \( -type f -printf 'f %s %p\n' \) -o -printf '%y %p\n' |
        LC_ALL=C sort)
    local hive
    for hive in system.reg user.reg; do
        awk -v hive="$hive" '
            /^\[/ {
                key = $0
                sub(/\] [0-9]+$/, "]", key)
                keep = key ~ /^\[Software\\\\/ &&
                       key !~ /^\[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion\\\\NetworkCards/
                if (keep) print hive " " key
                next
            }
            /^#time=/ { next }
            keep && NF { print hive " " key " " $0 }
        ' "$WINEPREFIX/$hive"
    done
}

# Fails, listing the lines, where snapshots $1 and $2 differ in more than
# the lines that $3 (an extended regular expression, may be empty) matches.
compare_snapshots() {
    local changes
    changes=$(diff <(echo "$1") <(echo "$2") | grep '^[<>]' || true)
    [ -z "$3" ] || changes=$(grep -Ev "^[<>] ($3)" <<<"$changes" || true)
    [ -z "$changes" ] || fail "$4:"$'\n'"$changes"
}

# The ids of the prefix's processes whose command line holds $1.
prefix_processes() {
    local pid
    for pid in /proc/[0-9]*; do
        tr '\0' '\n' 2>/dev/null <"$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        tr '\0' ' ' 2>/dev/null <"$pid/cmdline" | grep -qF -- "$1" && echo "${pid#/proc/}"
    done
    return 0
}

# Waits up to 60 s until no process of the prefix runs $1.
wait_until_ended() {
    for _ in $(seq 600); do
        [ -n "$(prefix_processes "$1")" ] || return 0
        sleep 0.1
    done
    fail "$1 still runs after 60 s"
}

# Every process of the prefix (wineserver, its services, the program) lives in
# this script's network namespace.
check_wine_inside() {
    local own pid found=0
    own=$(readlink /proc/self/ns/net)
    for pid in /proc/[0-9]*; do
        tr '\0' '\n' 2>/dev/null <"$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        local net
        net=$(readlink "$pid/ns/net" 2>/dev/null) || continue
        [ "$net" = "$own" ] ||
            fail "wine process outside the namespace: $(tr '\0' ' ' <"$pid/cmdline")"
        found=$((found + 1))
    done
    [ "$found" -gt 0 ] || fail "no wine process of the prefix found"
}

# Starts the Windows program $1 (a Unix path inside drive_c) from its own
# folder, checks that its window opens inside this namespace, and closes it.
run_program() {
    local folder=${1%/*} program=${1##*/} shown
    (cd "$folder" && exec wine "$program" >"$scratch/program.log" 2>&1) &
    local started=$!
    shown=$(probe window "$program" 60) ||
        fail "no window of $program opened: $shown $(cat "$scratch/program.log") $(x_server_state)"
    echo "$program: $(tr '\n\t' '  ' <<<"$shown")"
    check_wine_inside
    local closed
    closed=$(probe close "$program" 20) || fail "$program did not end when closed: $closed"
    wait "$started" || true
}
