#!/usr/bin/env bash
# scripts/skipped_tests.sh finds each skipped test's reason in the ways that
# GoogleTest, Qt Test and the scripts give one, in a report of CTest's.
# Usage: skipped_summary.sh SOURCE_DIR
set -euo pipefail
report=$(mktemp "${TMPDIR:-/tmp}/pelnor-junit.XXXXXX")
trap 'rm -f "$report"' EXIT
cat >"$report" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="x" tests="7" failures="1" skipped="5">
	<testcase name="probe.Lab.Sends" classname="probe.Lab.Sends" time="0.1" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>Running main() from gtest_main.cc
[ RUN      ] Lab.Sends
/src/tests/lab_test.cpp:12: Skipped
needs root for &lt;namespaces&gt; &amp; veth

[  SKIPPED ] Lab.Sends (0 ms)
</system-out>
	</testcase>
	<testcase name="probe.Lab.Quiet" classname="probe.Lab.Quiet" time="0.1" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>[ RUN      ] Lab.Quiet
/src/tests/lab_test.cpp:20: Skipped

[  SKIPPED ] Lab.Quiet (0 ms)
</system-out>
	</testcase>
	<testcase name="ui.lab" classname="ui.lab" time="0.1" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>********* Start testing of LabTest *********
SKIP   : LabTest::initTestCase() no lab network: needs root
   Loc: [/src/tests/ui/lab_test.cpp(52)]
</system-out>
	</testcase>
	<testcase name="format" classname="format" time="0.1" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>SKIPPED: clang-format not found (package clang-format)
</system-out>
	</testcase>
	<testcase name="packaging.odd" classname="packaging.odd" time="0.1" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>nothing to do here
</system-out>
	</testcase>
	<testcase name="core.passes" classname="core.passes" time="0.1" status="run">
		<system-out>SKIPPED: words in a passing test's output
</system-out>
	</testcase>
	<testcase name="core.fails" classname="core.fails" time="0.1" status="fail">
		<failure message="Failed"/>
		<system-out>boom
</system-out>
	</testcase>
</testsuite>
XML
expected='5 test(s) skipped:
  probe.Lab.Sends: needs root for <namespaces> & veth
  probe.Lab.Quiet: no reason given
  ui.lab: no lab network: needs root
  format: clang-format not found (package clang-format)
  packaging.odd: SKIP_RETURN_CODE=77: nothing to do here'
check() {
  local expected=$1 actual
  shift
  actual=$(bash "$source_dir/scripts/skipped_tests.sh" "$@")
  if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") || true
    echo "FAIL: the summary of $* differs (expected <, got >)"
    exit 1
  fi
}
source_dir=$1
check "$expected" "$report"
# A suite that could not start comes first, also when nothing else skipped.
check "6 test(s) skipped:
  the Windows tests: wine cannot run here: no display
${expected#*$'\n'}" --suite="the Windows tests: wine cannot run here: no display" "$report"
check "1 test(s) skipped:
  the Windows tests: wine is missing" --suite="the Windows tests: wine is missing"
echo "summary as expected"
