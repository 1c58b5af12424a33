#!/usr/bin/env bash
# Whether the CTest arguments given can select a test that runs the Windows
# build: the windows preset's own and the Linux tests named below. Exits 0 if
# they can, 1 if they cannot. Only a name selection (-R) whose regex is
# anchored at the start (^) and spells the start of the names rules them out;
# labels, test numbers, a rerun or no selection at all may take them in.
# Usage: needs-windows.sh [ctest arguments...]
set -euo pipefail

uses=(windows. ui.wine. probe.wine. packaging.windows_)

# The literal start that a regex anchored with ^ asks of a name, or nothing.
literal_start() {
    local regex=$1 start="" char
    [ "${regex:0:1}" = "^" ] || return 0
    case $regex in *"|"*) return 0 ;; esac
    regex=${regex:1}
    while [ -n "$regex" ]; do
        char=${regex:0:1}
        if [ "$char" = "\\" ] && [ "${regex:1:1}" = . ]; then
            char=. regex=${regex:2}
        elif [[ $char == [A-Za-z0-9_-] ]]; then
            regex=${regex:1}
        else
            # What follows may make the last letter optional or repeated.
            case $char in [*?\{]) start=${start%?} ;; esac
            break
        fi
        start+=$char
    done
    echo "$start"
}

# Whether a name that starts with $1 can be one of those that use the build.
may_use() {
    local start=$1 use
    [ -n "$start" ] || return 0
    for use in "${uses[@]}"; do
        case $use in "$start"*) return 0 ;; esac
        case $start in "$use"*) return 0 ;; esac
    done
    return 1
}

# Each name selection must rule them out; exclusions only take tests away.
selected=0
while [ $# -gt 0 ]; do
    regex=
    case $1 in
    -R | --tests-regex) regex=${2:-} && shift ;;
    -R?*) regex=${1#-R} ;;
    --tests-regex=*) regex=${1#*=} ;;
    -E | --exclude-regex | -LE | --label-exclude) shift ;;
    -LE?* | --exclude-regex=* | --label-exclude=*) ;;
    -L* | --label-regex* | -I* | --tests-information* | -U | --union | --rerun-failed) exit 0 ;;
    esac
    if [ -n "$regex" ]; then
        may_use "$(literal_start "$regex")" && exit 0
        selected=1
    fi
    shift
done
[ "$selected" -eq 0 ]
