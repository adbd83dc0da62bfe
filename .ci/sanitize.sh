#!/usr/bin/env bash
# Builds the program and the whole test suite with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset, in
# build-asan) and runs the suite. Installs what it needs when missing;
# exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
need_build_tools
need_clang
need_file /usr/include/gtest/gtest.h libgtest-dev
install_needed

cmake --preset asan >/dev/null
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
