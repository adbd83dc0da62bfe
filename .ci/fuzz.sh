#!/usr/bin/env bash
# Builds the libFuzzer target (the fuzz preset, in build-fuzz) and fuzzes
# the converter for a bounded time, starting from a copy of the committed
# seed corpus and the sample scene.
#
#   bash .ci/fuzz.sh [SECONDS [LIBFUZZER_FLAG...]]   (default 120 s)
#
# A crash, leak, hang or broken invariant leaves its input in
# build-fuzz/ci-artifacts and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
shift $(($# > 0 ? 1 : 0))

. .ci/install.sh
need_build_tools
need_clang
install_needed

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The fuzzer adds what it finds to its working corpus; the committed one
# stays as it is.
build=build-fuzz
corpus="$build/ci-corpus"
artifacts="$build/ci-artifacts"
rm -rf "$corpus" "$artifacts"
mkdir -p "$corpus" "$artifacts"
cp fuzz/corpus/* "$corpus/"
cp samples/demo.txt "$corpus/sample-demo"

"$build/fuzz/convert_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -dict=fuzz/quolvex.dict -artifact_prefix="$artifacts/" -print_final_stats=1 "$@" "$corpus"
