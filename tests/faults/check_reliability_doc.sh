#!/usr/bin/env bash
# Every test that docs/reliability.md names exists in tests/faults/, and every
# fuzz target it names in tests/fuzz/. Usage: check_reliability_doc.sh SOURCE_DIR
set -euo pipefail
root="$1"
doc="$root/docs/reliability.md"
missing=0
names=$(grep -o '`faults\.[A-Za-z]*\.[A-Za-z]*`' "$doc" | tr -d '`' | sort -u)
if [ -z "$names" ]; then
  echo "no test named in $doc"
  exit 1
fi
for name in $names; do
  suite=$(echo "$name" | cut -d. -f2)
  test=$(echo "$name" | cut -d. -f3)
  if ! grep -qE "TEST(_F|_P)?\(\s*$suite,\s*$test\s*\)" "$root"/tests/faults/*.cpp; then
    echo "missing test: $name"
    missing=1
  fi
done
for target in $(grep -o '`fuzz_[a-z_]*`' "$doc" | tr -d '`' | sort -u); do
  if [ ! -f "$root/tests/fuzz/$target.cpp" ]; then
    echo "missing fuzz target: $target"
    missing=1
  fi
done
exit "$missing"
