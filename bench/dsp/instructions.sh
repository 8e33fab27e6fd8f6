#!/usr/bin/env bash
# Counts the instructions processBlock executes per stereo frame, with callgrind: a
# figure that, unlike time, does not move with the machine's load, for comparing two
# builds of the signal path. Usage:
#   bench/dsp/instructions.sh [benchmark binary] [default|worst] [64|256|512]
# The benchmark renders its two-second programme once to warm up and forty times to
# measure, in whole blocks; every frame of those goes through processBlock.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
binary=${1:-"$root/build/bench/dsp/ferrovex_bench_dsp"}
case_name=${2:-default}
block_size=${3:-256}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='qlon::FerrovexAudioProcessor::processBlock*' \
    "$binary" "$case_name" "$block_size" >/dev/null 2>&1
instructions=$(awk '/^summary:/ { print $2 }' "$out")
frames=$(( 41 * (96000 / block_size) * block_size ))
awk -v n="$instructions" -v f="$frames" -v c="$case_name" -v b="$block_size" \
    'BEGIN { printf "%s block %d: %.1f instructions per stereo frame\n", c, b, n / f }'
