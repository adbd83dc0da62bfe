#!/usr/bin/env bash
# One style (clang-format) and a clean clang-tidy run over the converter's
# own code (the tidy preset: every source of the program is checked as it
# is compiled). Installs the tools when missing; exits non-zero on any
# finding.
set -euo pipefail
cd "$(dirname "$0")/.."

. .ci/install.sh
need_build_tools
need clang-format clang-format
need clang-tidy clang-tidy
install_needed

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
clang-format --dry-run --Werror "${sources[@]}"

cmake --preset tidy >/dev/null
cmake --build --preset tidy
echo "lint: clang-format and clang-tidy clean (${#sources[@]} files formatted)"
