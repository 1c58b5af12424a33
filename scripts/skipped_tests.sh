#!/usr/bin/env bash
# Lists the tests that CTest skipped, each with the reason that its output
# gives, from CTest's JUnit reports, after the suites that could not start.
# Usage: scripts/skipped_tests.sh [--suite=WHAT: WHY]... REPORT.xml...
set -euo pipefail

reports=()
suites=""
for report in "$@"; do
  case $report in
  --suite=*) suites+="${report#--suite=}"$'\n' ;;
  *) [ -f "$report" ] && reports+=("$report") ;;
  esac
done
[ ${#reports[@]} -gt 0 ] || [ -n "$suites" ] || exit 0
[ ${#reports[@]} -gt 0 ] || reports=(/dev/null)
awk -v suites="$suites" '
  BEGIN {
    n = split(suites, lines, "\n")
    for (i = 1; i <= n; ++i) if (lines[i] != "") list[++count] = "  " lines[i]
  }
  function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
    gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s)
    return s
  }
  function add(why) {
    if (why != "" && index(reason "; ", why "; ") == 0) reason = reason == "" ? why : reason "; " why
  }
  /<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name); name = unescape(name)
    skipped = $0 ~ /status="notrun"/; reason = ""; last = ""; afterGtest = 0
  }
  /<skipped message="/ { fallback = $0; sub(/.*message="/, "", fallback); sub(/".*/, "", fallback); fallback = unescape(fallback) }
  /<system-out>/ { inside = 1; sub(/.*<system-out>/, "") }
  inside {
    done = sub(/<\/system-out>.*/, "")
    line = unescape($0)
    if (afterGtest && line != "") {
      # GoogleTest: the message follows "file:line: Skipped".
      afterGtest = 0
      add(line ~ /^\[  SKIPPED \]/ ? "no reason given" : line)
    } else if (line ~ /: Skipped$/) {
      afterGtest = 1
    } else if (match(line, /SKIPPED: /)) {
      add(substr(line, RSTART + RLENGTH))
    } else if (line ~ /^SKIP   : /) {
      # Qt Test: "SKIP   : Class::function(tag) reason".
      sub(/^SKIP   : [^ ]*\) /, "", line); add(line)
    }
    if (line != "") last = line
    if (done) inside = 0
  }
  /<\/testcase>/ && skipped {
    if (reason == "") reason = fallback (last != "" ? ": " last : "")
    list[++count] = "  " name ": " reason
  }
  END {
    if (count == 0) { print "No test was skipped."; exit }
    print count " test(s) skipped:"
    for (i = 1; i <= count; ++i) print list[i]
  }
' "${reports[@]}"
