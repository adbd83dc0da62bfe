#!/usr/bin/env bash
# Builds the libFuzzer target and fuzzes the converter for a bounded time
# (default 120 s, or the number of seconds given as the only argument),
# starting from a copy of the committed seed corpus. A crash, leak, hang or
# broken invariant leaves its input in build-fuzz/ci-artifacts and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}

. .ci/install.sh

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v clang++ >/dev/null || need+=(clang)
target='#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }'
clang_links "$target" -fsanitize=fuzzer,address,undefined || need+=(libclang-rt-14-dev)
install_missing "${need[@]}"

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DQUOLVEX_WERROR=ON -DQUOLVEX_FUZZ=ON \
  -DQUOLVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target convert_fuzzer

# The fuzzer adds what it finds to its working corpus; the committed one
# stays as it is.
corpus="$build/ci-corpus"
artifacts="$build/ci-artifacts"
rm -rf "$corpus" "$artifacts"
mkdir -p "$corpus" "$artifacts"
cp fuzz/corpus/* "$corpus/"
cp samples/demo.txt "$corpus/sample-demo"

# These settings make the sanitizer's shadow bookkeeping for large
# allocations cheaper without weakening any check.
export ASAN_OPTIONS=no_huge_pages_for_shadow=0:clear_shadow_mmap_threshold=1000000000
"$build/fuzz/convert_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -dict=fuzz/quolvex.dict -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
