#!/usr/bin/env bash
# Builds the whole test suite with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build directory and runs it.
# Installs what it needs when missing; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

# Compiles and links a trivial program with the given flags.
probe() {
  local dir
  dir=$(mktemp -d)
  echo 'int main() { return 0; }' > "$dir/probe.cpp"
  clang++ "$@" "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1
  local rc=$?
  rm -rf "$dir"
  return $rc
}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v clang++ >/dev/null || need+=(clang)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
if ! command -v clang++ >/dev/null || ! probe -fsanitize=address,undefined; then
  need+=(libclang-rt-14-dev)
fi
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi

build=build-asan
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DQUOLVEX_WERROR=ON -DQUOLVEX_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"

# Every conversion reserves a large address map; these settings make the
# sanitizer's shadow bookkeeping for it cheaper without weakening any check.
export ASAN_OPTIONS=no_huge_pages_for_shadow=0:clear_shadow_mmap_threshold=1000000000:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
