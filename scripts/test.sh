#!/usr/bin/env bash
# Installs what the tests need, builds everything once and runs the whole test suite
# (unit, editor and host-level tests) on a virtual X display; then runs the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer, and fuzzes the saved-state
# and preset parsers for a minute each. Arguments go to CTest (both suite runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build"

"$root/scripts/configure.sh" "$build_dir"
cmake --build "$build_dir" --parallel "$(nproc)"
"$root/scripts/with-display.sh" ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"

"$root/scripts/test-sanitizers.sh" address "$@"
"$root/scripts/fuzz.sh" 60
