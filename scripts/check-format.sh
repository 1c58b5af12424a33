#!/usr/bin/env bash
# Fails when a C++ source of the project differs from what clang-format makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."

. testbed/skip.sh
if ! command -v clang-format >/dev/null; then
  skip tools "clang-format not found (package clang-format)"
fi
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
