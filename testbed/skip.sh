# Sourced by the tests' shell scripts: skip GROUP REASON... exits 77 (CTest's
# skip code), or fails with the reason where PELNOR_REQUIRE names the group
# (or all), or where the test's declaration (PELNOR_NEEDS, from pelnor_test's
# NEEDS) does not: see testbed/require.h.
skip() {
    local group=$1
    shift
    if [ -n "${PELNOR_NEEDS+set}" ]; then
        case ",$PELNOR_NEEDS," in
        *",$group,"*) ;;
        *)
            echo "FAIL: skips for the group '$group', which the test's NEEDS (PELNOR_NEEDS) does not name: $*" >&2
            exit 1
            ;;
        esac
    fi
    case ",${PELNOR_REQUIRE:-}," in
    *",$group,"* | *",all,"*)
        echo "FAIL: the group '$group' must run here (PELNOR_REQUIRE), but: $*" >&2
        exit 1
        ;;
    esac
    echo "SKIPPED: $*"
    exit 77
}
