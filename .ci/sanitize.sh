#!/usr/bin/env bash
# Builds the whole test suite with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build directory and runs it.
# Installs what it needs when missing; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v clang++ >/dev/null || need+=(clang)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
clang_links 'int main() { return 0; }' -fsanitize=address,undefined || need+=(libclang-rt-14-dev)
install_missing "${need[@]}"

build=build-asan
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DQUOLVEX_WERROR=ON -DQUOLVEX_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

# Every conversion reserves a large address map; these settings make the
# sanitizer's shadow bookkeeping for it cheaper without weakening any check.
export ASAN_OPTIONS=no_huge_pages_for_shadow=0:clear_shadow_mmap_threshold=1000000000:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
