#!/usr/bin/env bash
# Runs the whole benchmark.
#
#   bench/run.sh [BUILD_DIR]
#
# Without BUILD_DIR it builds the bench preset first (build-bench: a Release
# build of the default program, the benchmark and the copy program) and
# measures that. BUILD_DIR names another build tree configured with
# QUOLVEX_BENCH=ON, e.g. the program with the C library shared:
#   cmake --preset bench -B build-bench-shared -DQUOLVEX_STATIC=OFF
#   cmake --build build-bench-shared && bench/run.sh build-bench-shared
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
if [ -z "$build" ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench
  build=build-bench
fi
bench="$build/bench/quolvex_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== scenarios"
"$bench" generate "$work"
echo "== in-process"
"$bench" inprocess
echo "== through the binary"
"$bench" process "$build/quolvex" "$build/bench/copy_baseline" "$work"
