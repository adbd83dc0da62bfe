#!/usr/bin/env bash
# Runs the whole benchmark against a Release build made with
#   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUOLVEX_BENCH=ON
#   ninja -C build-bench
# Usage: bench/run.sh [BUILD_DIR]   (default build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
bench="$build/bench/quolvex_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== scenarios"
"$bench" generate "$work"
echo "== in-process"
"$bench" inprocess
echo "== through the binary"
"$bench" process "$build/quolvex" "$build/bench/copy_baseline" "$work"
