#!/usr/bin/env bash
# One style (clang-format) and a clean clang-tidy run over the converter's
# own code. Installs the tools when missing; exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh

need=()
command -v clang-format >/dev/null || need+=(clang-format)
command -v clang-tidy >/dev/null || need+=(clang-tidy)
install_missing "${need[@]}"

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${sources[@]}"

build=build-tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DQUOLVEX_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
mapfile -t core < <(git ls-files '*.cpp' | grep -v -E '^(tests|fuzz|bench)/')
clang-tidy -p "$build" --quiet --warnings-as-errors='*' "${core[@]}" 2> >(grep -v 'warnings generated' >&2)
echo "lint: clang-format and clang-tidy clean (${#sources[@]} files formatted, ${#core[@]} checked)"
