#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a
# bounded time. Usage: scripts/fuzz.sh [seconds per target, default 20] [target...]
# Builds into build-fuzz/; new inputs go to build-fuzz/corpus/, the committed
# seeds in tests/fuzz/corpus/ stay as they are. Writes build-fuzz/summary.txt:
# one line "target seconds executions" per target.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(icmp_reply text_to_int split_text address_fields name_packets)
fi

cxx="${FUZZ_CXX:-}"
if [ -z "$cxx" ]; then
  for candidate in clang++ clang++-14; do
    if command -v "$candidate" >/dev/null; then
      cxx="$candidate"
      break
    fi
  done
fi
if [ -z "$cxx" ]; then
  echo "fuzz.sh: clang++ not found (package clang)" >&2
  exit 1
fi

# Each target and the few Qt-free sources it needs.
sources_of() {
  case "$1" in
    icmp_reply) echo probe/icmp_reply.cpp ;;
    name_packets) echo probe/name_packets.cpp core/text_codec_posix.cpp ;;
    text_to_int | split_text) echo core/values.cpp ;;
    address_fields) echo core/values.cpp ui/layout/control_rules.cpp ;;
    *)
      echo "fuzz.sh: unknown target $1" >&2
      exit 1
      ;;
  esac
}

out=build-fuzz
mkdir -p "$out/corpus"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer -Wall -Wextra -Wpedantic -I.)

summary="$out/summary.txt"
: >"$summary"
for target in "${targets[@]}"; do
  binary="$out/fuzz_$target"
  # shellcheck disable=SC2046
  "$cxx" "${flags[@]}" -o "$binary" "tests/fuzz/fuzz_$target.cpp" $(sources_of "$target")
  work="$out/corpus/$target"
  mkdir -p "$work"
  log="$out/fuzz_$target.log"
  echo "fuzz.sh: $target for ${seconds}s"
  # The first corpus directory takes the new inputs; the seeds are only read.
  if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$binary" -max_total_time="$seconds" -max_len=1024 -print_final_stats=1 \
    -artifact_prefix="$out/crash_${target}_" "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz.sh: $target failed; see $log" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "$target $seconds ${runs:-0}" >>"$summary"
  echo "fuzz.sh: $target: ${runs:-0} executions"
done
cat "$summary"
