#!/usr/bin/env bash
# A whole game in one run against a shell loop of single runs and against
# cat, on 4 cores:
#
#   bench/batch.sh [BUILD_DIR] [ROUNDS]
#
# Without BUILD_DIR it builds the bench preset first; ROUNDS is 11 unless
# given.
#
# The game is the benchmark's 500 scenario files of 20 to 300 KB. Each
# round times, on CPUs 0-3 (taskset), a shell loop of single runs, the
# batch with -j 1 and with -j 4, cat of the files into one file, and the
# copy floor (bench/game_copy.cpp: one process copying the files through
# temporary files and renames on 4 threads), in one order on even rounds
# and in the reverse order on odd ones. It prints the median of each
# command and the median, over the rounds, of each ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-}
pairs=${2:-11}
if [ -z "$build" ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench >/dev/null
  build=build-bench
fi
quolvex=$(realpath "$build/quolvex")
copy=$(realpath "$build/bench/game_copy")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/quolvex_bench" game "$work/game"
cd "$work"
on4() { taskset -c 0-3 "$@"; }

run_loop() { on4 bash -c 'for f in game/*.TXT; do "$0" "$f" >/dev/null || exit 1; done' "$quolvex"; }
run_j1() { on4 "$quolvex" -j 1 game/*.TXT >/dev/null 2>&1; }
run_j4() { on4 "$quolvex" -j 4 game/*.TXT >/dev/null 2>&1; }
run_cat() { on4 cat game/*.TXT >all.bin; }
run_copy() { on4 "$copy" 4 game/*.TXT; }
commands=(loop j1 j4 cat copy)

declare -A times
time_one() {  # command round
  local start end
  start=$(date +%s%N)
  "run_$1"
  end=$(date +%s%N)
  times[$1,$2]=$(((end - start) / 1000))  # microseconds
}

for c in "${commands[@]}"; do "run_$c"; done  # the page cache and the outputs
for ((round = 0; round < pairs; ++round)); do
  if ((round % 2 == 0)); then
    order=("${commands[@]}")
  else
    order=()
    for ((k = ${#commands[@]} - 1; k >= 0; --k)); do order+=("${commands[k]}"); done
  fi
  for c in "${order[@]}"; do time_one "$c" "$round"; done
done

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo "game: $(ls game/*.TXT | wc -l) files, $(cat game/*.TXT | wc -c | awk '{printf "%.1f", $1 / 1e6}') MB; $pairs rounds on CPUs 0-3"
for c in "${commands[@]}"; do
  m=$(for ((r = 0; r < pairs; ++r)); do echo "${times[$c,$r]}"; done | median)
  printf '  %-5s median %8.1f ms\n' "$c" "$(echo "$m / 1000" | bc -l)"
done
ratio() {  # a b
  for ((r = 0; r < pairs; ++r)); do echo "${times[$1,$r]} / ${times[$2,$r]}" | bc -l; done | median
}
printf '  -j 1 / loop  %.3f\n' "$(ratio j1 loop)"
printf '  -j 4 / loop  %.3f\n' "$(ratio j4 loop)"
printf '  -j 4 / cat   %.2f\n' "$(ratio j4 cat)"
printf '  copy / loop  %.3f   (the floor: 4 threads, temporary files and renames)\n' "$(ratio copy loop)"
printf '  copy / cat   %.2f\n' "$(ratio copy cat)"
