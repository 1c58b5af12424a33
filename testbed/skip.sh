# Sourced by the tests' shell scripts: skip GROUP REASON... exits 77 (CTest's
# skip code), or fails with the reason where PELNOR_REQUIRE names the group
# (or all): see testbed/require.h.
skip() {
    local group=$1
    shift
    case ",${PELNOR_REQUIRE:-}," in
    *",$group,"* | *",all,"*)
        echo "FAIL: the group '$group' must run here (PELNOR_REQUIRE), but: $*" >&2
        exit 1
        ;;
    esac
    echo "SKIPPED: $*"
    exit 77
}
