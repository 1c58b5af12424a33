#!/usr/bin/env bash
# Runs the fault tests, the fuzzers and the endurance run, and writes
# docs/reliability.md from what they gave.
# Usage: scripts/reliability.sh [fuzz seconds per target, default 30]
# BUILD_DIR (default build) is the CMake build to use; it is configured and
# the fault test targets are built when needed. Needs root for the lab tests
# (they skip, and the table says so, elsewhere).
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds="${1:-30}"
build="${BUILD_DIR:-build}"
doc=docs/reliability.md

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target pelnor_responder faults_probe_test \
  faults_scan_test faults_scan_driver faults_privilege_test faults_window_driver \
  faults_window_test >/dev/null

# Test results, one "name status" a line.
results="$build/reliability-results.txt"
ctest_log="$build/reliability-ctest.log"
ctest --test-dir "$build" -R '^faults\.' -E '^faults\.reliability_doc$' --output-on-failure \
  >"$ctest_log" 2>&1 || true
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*[ *]\(Passed\|Failed\|Skipped\|Not Run\).*/\1 \2/p' \
  "$ctest_log" >"$results"

# The endurance figures.
endurance=$("$build/tests/faults/faults_scan_test" --gtest_filter='Endurance.*' 2>&1 |
  sed -n 's/^ENDURANCE //p' || true)
field() { echo "$endurance" | tr ' ' '\n' | sed -n "s/^$1=//p"; }

# The figures of the flood, PID namespace and capability cases, and the packet
# table, one "FIGURE name key=value..." or "PACKET case path result" a line.
figures=$(
  {
    "$build/tests/faults/faults_probe_test" \
      --gtest_filter='*FloodAsFast*:*DrainableFlood*:*TwoPidNamespaces*:*PacketModes*' 2>&1 || true
    QT_QPA_PLATFORM=offscreen "$build/tests/faults/faults_privilege_test" \
      --gtest_filter='*EffectiveFileCapability*:*RootKeepsTheRest*' 2>&1 || true
  } | grep -E '^(FIGURE|PACKET) ' || true
)
# One value of a figure line: figure NAME KEY.
figure() {
  echo "$figures" | sed -n "s/^FIGURE $1 //p" | tr ' ' '\n' | sed -n "s/^$2=//p" | head -n 1
}
packet() { echo "$figures" | awk -v c="$1" -v p="$2" '$1 == "PACKET" && $2 == c && $3 == p { print $4 }'; }

scripts/fuzz.sh "$fuzz_seconds" >/dev/null

# One test's outcome: every CTest case of it passed, one failed, or all skipped.
outcome() {
  local suite="${1%%.*}" test="${1#*.}"
  local lines
  lines=$(grep -E "^faults\.([A-Za-z]+/)?$suite\.$test(/[A-Za-z0-9_]+)? " "$results" || true)
  if [ -z "$lines" ]; then
    echo "not run"
  elif echo "$lines" | grep -qv -E ' (Passed|Skipped)$'; then
    echo "**FAILED**"
  elif echo "$lines" | grep -q ' Skipped$'; then
    echo "skipped (no lab here)"
  else
    echo "passed"
  fi
}

# fault | what Pelnor does | test (suite.test in tests/faults/)
rows=$(
  cat <<'EOF'
Echo reply after a delay|its time (>= the delay)|ProbeUnderFaults.HostileAnswers
Reply sent twice, the copy landing during the next probe|first copy taken; the next probe takes its own answer|ProbeUnderFaults.HostileAnswers
Reply with IP options|its time|ProbeUnderFaults.HostileAnswers
Destination unreachable quoting the request|counts as the answer, with its time|ProbeUnderFaults.HostileAnswers
Destination unreachable with IP options in the outer header|counts as the answer|ProbeUnderFaults.HostileAnswers
Reply with another identifier|ignored; -1 after the timeout|ProbeUnderFaults.HostileAnswers
Reply with another sequence number|ignored; -1 after the timeout|ProbeUnderFaults.HostileAnswers
Reply from another address of the target's host|ignored; -1 after the timeout|ProbeUnderFaults.HostileAnswers
Reply with a bad checksum|ignored; -1 after the timeout|ProbeUnderFaults.HostileAnswers
Reply cut to 4 bytes|ignored; -1 after the timeout|ProbeUnderFaults.HostileAnswers
Unreachable quoting another sequence number|ignored; -1 after the timeout|ProbeUnderFaults.HostileAnswers
Unreachable whose quoted header claims 60 bytes and carries 20|ignored, nothing read past the packet|ProbeUnderFaults.HostileAnswers
Unreachable quoting only half of the echo header|ignored; -1 after the timeout|ProbeUnderFaults.HostileAnswers
No answer at all|-1 after the timeout, not before|ProbeUnderFaults.HostileAnswers
Reply (or error) later than the timeout|not credited to the next probe|ProbeUnderFaults.LateAnswerGoesToNobody
Single-thread flood of strays (other id / other seq)|the wait neither ends early nor overruns its deadline; the real answer still taken|ProbeUnderFaults.FloodOfStrays
Wrong-sequence replies (normal queue) or errors quoting a wrong sequence (error queue) from 4 threads as fast as the machine sends, true reply at 3 x the timeout|-1 by the deadline plus 50 ms (200 ms under ASan); nothing late credited (figures below)|ProbeUnderFaults.FloodAsFastAsTheMachineSends
Flood the probe can drain (50,000 strays a second), true reply inside the timeout|the reply's time|ProbeUnderFaults.DrainableFloodStillFindsTheReply
Two probers, each pid 1 of its own PID namespace, one network; only first copies answered|each gets all its own answers, none shared (random identifier and starting sequence)|ProbeUnderFaults.TwoPidNamespacesTakeOnlyTheirOwnAnswers
The packet modes below, each on both sockets|the same result on both paths (table below)|ProbeUnderFaults.PacketModesJudgedAlikeOnBothPaths
IP_RECVERR, ICMP_FILTER or IP_PKTINFO refused (seccomp); ppoll failing|-1 for that call at once, not a quiet change of what counts nor a spin to the deadline|ProbeUnderFaults.FailingCallsGiveMinusOne
SO_TIMESTAMPNS refused|the answer still counts, timed by its read|ProbeUnderFaults.FailingCallsGiveMinusOne
Unreachable, prohibit and blackhole routes; throw route; no route|-1 at once (EHOSTUNREACH, EACCES, EINVAL, ENETUNREACH)|ScanUnderFaults.FailedSendsGiveMinusOneAtOnce
Link broadcast and 255.255.255.255|-1 at once (EACCES / ENETUNREACH)|ScanUnderFaults.FailedSendsGiveMinusOneAtOnce
Route over a link that was set down|-1 at once (the route goes with the link)|ScanUnderFaults.FailedSendsGiveMinusOneAtOnce
Link without carrier; neighbour that never answers ARP|-1 after the timeout (the send itself succeeds)|ScanUnderFaults.FailedSendsGiveMinusOneAtOnce
Neighbour given up by ARP while a long wait runs (about 3 s)|the kernel's own "host unreachable" quotes the request and counts as an answer of about 3000 ms|ScanUnderFaults.NeighbourGivenUpByArpAnswersWithAnError
Failed sends in the middle of a sweep|a row with -1 for that address alone, at once; the sweep goes on to its summary|ScanUnderFaults.SweepGoesOnPastFailedSends
Only a file capability (cap_net_raw+p), ping sockets refused|sweep works; CapEff is 0 between probes (raised only to open the raw socket)|Privilege.FileCapabilityRaisedOnlyToOpenTheRawSocket
Driver and window started as nobody with cap_net_raw+ep|CapEff of every thread 0 after start-up and while probes wait; sweep works|Privilege.EffectiveFileCapabilityClearedAtStart
Driver and window run as root|only CAP_NET_RAW leaves the effective set; the window starts, the sweep works|Privilege.RootKeepsTheRestAndStillSweeps
Ping sockets allowed|no raw socket is opened, with or without the capability|Privilege.PingSocketPreferredWhereAllowed
Neither ping sockets nor CAP_NET_RAW|sweep and series end with "无法Ping：本程序无权使用ICMP。"|Privilege.NeitherSocketSaysSo
Main window closed during a sweep|the probe under way is the last; the process ends cleanly|WindowUnderFaults.ClosedDuringSweep
Main window closed during a ping series|the request under way is the last; the process ends cleanly|WindowUnderFaults.ClosedDuringPingSeries
Main window closed while the About window is open during a sweep|no probe while it is open; both windows go, the sweep ends, the process ends cleanly|WindowUnderFaults.ClosedWithAboutWindowOpen
About window opened and closed during a sweep|no probe while it is open; then the sweep goes on to its summary|WindowUnderFaults.AboutWindowDuringSweep
搜索 and 停止搜索 pressed by turns every 3 ms|each sweep stops after its current probe; the buttons end idle|WindowUnderFaults.SearchAndStopByTurns
20 sweeps of 255 addresses and a 500-request series|open descriptors and resident memory do not grow|Endurance.SweepsAndSeriesLeakNothing
EOF
)

{
  echo "# Reliability"
  echo
  echo "What Pelnor does under faults, bad input and hostile packets, and the test"
  echo "that shows it. Written by \`scripts/reliability.sh\` from a run on $(date -u +%Y-%m-%d)"
  echo "($(nproc) cores); \`faults.reliability_doc\` checks that every test named here exists."
  echo
  echo "The hostile packets come from \`testbed/responder.cpp\`, run in the lab's"
  echo "hosts namespace with the kernel's own echo answers switched off. Each probe case"
  echo "runs on the ping socket and on the raw socket. The window scenarios run the"
  echo "program's window in a driver process in the lab under a time limit (60 s), so a"
  echo "crash, a hang or a sanitizer's report fails them; CI runs them in the ASan build too."
  echo
  echo "| fault | outcome | test | result |"
  echo "| --- | --- | --- | --- |"
  while IFS='|' read -r fault what test; do
    echo "| $fault | $what | \`faults.$test\` | $(outcome "$test") |"
  done <<<"$rows"
  echo
  echo "## Floods, PID namespaces and capabilities"
  echo
  if [ -n "$figures" ]; then
    echo "| case | figures |"
    echo "| --- | --- |"
    for kind in replies errors; do
      for path in ping raw; do
        echo "| 4-thread flood of wrong-sequence $kind, $path socket, timeout 200 ms | $(figure "flood_fast_${kind}_$path" pps) strays/s reached; slowest probe returned -1 after $(figure "flood_fast_${kind}_$path" worst_ms) ms |"
      done
    done
    for path in ping raw; do
      echo "| 50,000 strays/s, $path socket, reply at 100 ms | $(figure "flood_drainable_$path" pps) strays/s; replies read as up to $(figure "flood_drainable_$path" worst_ms) ms |"
    done
    for path in ping raw; do
      echo "| two PID namespaces, $path socket | 2 x $(figure "pid_namespaces_$path" requests) requests, $(figure "pid_namespaces_$path" distinct_answered) distinct ones answered, every one received by its sender |"
    done
    echo "| cap_net_raw+ep as nobody | driver CapEff after start-up $(figure ep_nobody driver_cap_eff_start), while probes wait $(figure ep_nobody driver_cap_eff_waiting), $(figure ep_nobody driver_answered) of 2 answered; window CapEff $(figure ep_nobody window_cap_eff) over $(figure ep_nobody window_threads) threads |"
    echo "| root | driver CapEff after start-up $(figure root driver_cap_eff_start), $(figure root driver_answered) of 2 answered; window CapEff $(figure root window_cap_eff) over $(figure root window_threads) threads |"
    echo
    echo "## Packet modes on both sockets"
    echo
    echo "What one probe (timeout 300 ms, answer sent after 30 ms) gives on each socket;"
    echo "the rules are written down in \`probe/icmp_reply.h\`. -1 is no answer."
    echo
    echo "| packet | ping socket | raw socket |"
    echo "| --- | --- | --- |"
    while IFS='|' read -r name what; do
      echo "| $what | $(packet "$name" ping) | $(packet "$name" raw) |"
    done <<'MODES'
reply|echo reply
source-quench|source quench quoting the request
unreachable-15|destination unreachable, code 15, quoting the request
unreachable-16|destination unreachable, code 16, quoting the request
time-exceeded|time exceeded in transit quoting the request
reassembly|time exceeded, code 1 (reassembly), quoting the request
parameter-problem|parameter problem quoting the request
redirect|redirect quoting the request
unreachable-small-total|unreachable whose quoted total length (20) is smaller than what is quoted
reply-broadcast|echo reply sent to 255.255.255.255
reply-subnet-broadcast|echo reply sent to the subnet's .255
reply-multicast|echo reply sent to 224.0.0.1
reply-4080|echo reply with 4080 data bytes
reply-4089|echo reply with 4089 data bytes
reply-65507|echo reply with 65507 data bytes (the largest)
MODES
  else
    echo "Not run here (the lab needs root)."
  fi
  echo
  echo "## Fuzzing"
  echo
  echo "libFuzzer with ASan and UBSan (\`scripts/fuzz.sh\`), seeds in \`tests/fuzz/corpus/\`."
  echo
  echo "| target | checks | seconds | executions |"
  echo "| --- | --- | --- | --- |"
  while read -r target seconds runs; do
    case "$target" in
      icmp_reply) checks="no read past the packet; a Reply is from the target with our id and seq; a built reply is taken, with another seq it is not" ;;
      text_to_int) checks="IntToText reads back; a non-digit after the number changes nothing" ;;
      split_text) checks="never more parts than the maximum; the parts joined are the text's beginning" ;;
      address_fields) checks="all four fields or none, each 0-255; write then read round-trips; the sweep's split gives 0 or 4 parts" ;;
      *) checks="" ;;
    esac
    echo "| \`fuzz_$target\` | $checks | $seconds | $runs |"
  done <build-fuzz/summary.txt
  echo
  echo "## Endurance"
  echo
  if [ -n "$endurance" ]; then
    echo "$(field sweeps) sweeps of 10.77.0.1 to 10.77.0.255 with delay 20 ms ($(field answered) of 255"
    echo "answering; .255 is the hosts link's broadcast), then one ping series of 500 requests:"
    echo
    echo "| after | open descriptors | resident memory (kB) |"
    echo "| --- | --- | --- |"
    echo "| first sweep | $(field fds_first) | $(field rss_first_kb) |"
    echo "| last sweep | $(field fds_sweeps) | $(field rss_sweeps_kb) |"
    echo "| ping series | $(field fds_series) | $(field rss_series_kb) |"
  else
    echo "Not run here (the lab needs root)."
  fi
} >"$doc"
echo "reliability.sh: wrote $doc"
bash tests/faults/check_reliability_doc.sh .
if grep -q 'FAILED' "$doc"; then
  exit 1
fi
