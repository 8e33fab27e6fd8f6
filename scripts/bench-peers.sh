#!/usr/bin/env bash
# Measures Ferrovex's processing cost beside the stereo delays that Debian packages:
# installs them, builds the plug-in and the benchmark, and prints a Markdown table.
# Extra arguments go to the benchmark, e.g. scripts/bench-peers.sh --seconds 10; the
# build folder is build/ unless FERROVEX_BUILD_DIR names another.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${FERROVEX_BUILD_DIR:-"$root/build"}

"$root/scripts/setup-bench.sh"
"$root/scripts/configure.sh" "$build_dir"
# Build messages go to stderr, so that stdout carries the table alone.
cmake --build "$build_dir" --parallel "$(nproc)" --target ferrovex-bench-peers >&2

# The plug-ins write their settings under HOME; keep the user's own out of it.
bench_home=$(mktemp -d)
trap 'rm -rf "$bench_home"' EXIT
HOME="$bench_home" "$build_dir/bench/peers/ferrovex-bench-peers" "$@"
