#!/usr/bin/env bash
# Builds everything with sanitizers and runs the whole test suite under them.
#
#   scripts/test-sanitizers.sh [address|thread] [ctest arguments...]
#
# address (the default): AddressSanitizer with its leak checker and
#   UndefinedBehaviorSanitizer, in build-asan/
# thread: ThreadSanitizer, in build-tsan/
# The first error of any kind stops its test with a report, which fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

kind=${1:-address}
shift || true
case "$kind" in
  address) build_dir="$root/build-asan" ;;
  thread) build_dir="$root/build-tsan" ;;
  *) echo "usage: $0 [address|thread] [ctest arguments...]" >&2; exit 2 ;;
esac

# Built at -O1, as the sanitizers' own documentation advises: with them, that takes well
# under two thirds of the time -O3 does, and keeps their reports close to the source. The
# framework adds -O3 to Release builds, hence a build type of our own.
"$root/scripts/configure.sh" "$build_dir" -DFERROVEX_SANITIZE="$kind" -DCMAKE_BUILD_TYPE=Sanitize \
  -DCMAKE_CXX_FLAGS_SANITIZE="-O1" -DCMAKE_C_FLAGS_SANITIZE="-O1"
cmake --build "$build_dir" --parallel "$(nproc)"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
"$root/scripts/with-display.sh" ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
