#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz/) and runs each one on a copy of its
# seed corpus, both at once, with HOME in a temporary folder.
#
#   scripts/fuzz.sh [seconds per target, default 60] [--update-corpus]
#
# --update-corpus merges the inputs that reached new code back into fuzz/corpus/;
# without it the repository's corpus is never touched. Prints the executions of every
# target and exits non-zero when one crashed or failed a check; the input that did it
# is kept in build-fuzz/findings/ and can be replayed with
#   build-fuzz/fuzz/fuzz_state build-fuzz/findings/<file>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$root/build-fuzz"
targets=(state preset)

seconds=60
update_corpus=false
for arg in "$@"; do
  case "$arg" in
    --update-corpus) update_corpus=true ;;
    *[!0-9]* | '') echo "usage: $0 [seconds per target] [--update-corpus]" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done

"$root/scripts/setup.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFERROVEX_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
unset XDG_CONFIG_HOME
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

findings="$build_dir/findings"
mkdir -p "$findings"

run_target() {
  local target=$1
  cp -R "$root/fuzz/corpus/$target" "$work/corpus-$target"
  "$build_dir/fuzz/fuzz_$target" "$work/corpus-$target" \
    -dict="$root/fuzz/ferrovex.dict" -max_total_time="$seconds" -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" >"$work/$target.log" 2>&1
}

declare -A pids
for target in "${targets[@]}"; do
  run_target "$target" &
  pids[$target]=$!
done

passed=0
failed=0
for target in "${targets[@]}"; do
  status=0
  wait "${pids[$target]}" || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
  if ((status == 0)); then
    passed=$((passed + 1))
    echo "fuzz_$target: ${executions:-?} executions in $seconds s, no failure"
    if $update_corpus; then
      "$build_dir/fuzz/fuzz_$target" -merge=1 "$root/fuzz/corpus/$target" "$work/corpus-$target" \
        >"$work/$target-merge.log" 2>&1
    fi
  else
    failed=$((failed + 1))
    tail -n 80 "$work/$target.log" >&2
    echo "fuzz_$target: FAILED after ${executions:-?} executions (exit $status); input kept in $findings/" >&2
  fi
done

# The closing line in the form test runners use.
echo "fuzz: $passed passed, $failed failed"
((failed == 0))
