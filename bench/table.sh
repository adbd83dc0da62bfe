#!/usr/bin/env bash
# The performance table in one command: this build against a baseline build.
#
#   bench/table.sh BASELINE_BUILD [PAIRS [INSTRUCTIONS_BUILD [BUILD]]]
#
# BASELINE_BUILD and BUILD are bench build trees (QUOLVEX_BENCH=ON: the
# program and bench/quolvex_bench); without BUILD it builds the bench preset
# and measures build-bench. PAIRS is 15 unless given. The instruction rows
# compare with INSTRUCTIONS_BUILD (a build of an older commit, say), which is
# BASELINE_BUILD unless given; only its program is used. WORK=DIR puts the
# scenarios and outputs in DIR rather than a fresh temporary folder, for
# measuring another file system.
#
# Every timed row runs, in each round, this program, the baseline, the
# reference (cat, where the row has one) and this program once more (the
# A/A control), in one order on even rounds and in the reverse order on odd
# ones, all on CPUs 0-3. It prints each command's median and, over the
# rounds, the median of each ratio with its quartiles and its extremes. The
# A/A control is this program against itself in the same rounds: the noise
# of the session, which a ratio must clear before it says anything.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# < 1)); then
  echo "usage: bench/table.sh BASELINE_BUILD [PAIRS [INSTRUCTIONS_BUILD [BUILD]]]" >&2
  exit 1
fi
base_build=$(realpath "$1")
pairs=${2:-15}
instr_build=$(realpath "${3:-$1}")
build=${4:-}
if [ -z "$build" ]; then
  cmake --preset bench >/dev/null
  cmake --build --preset bench >/dev/null
  build=build-bench
fi
build=$(realpath "$build")
new=$build/quolvex
base=$base_build/quolvex
instr_base=$instr_build/quolvex
for program in "$new" "$base" "$instr_base" "$build/bench/quolvex_bench" \
  "$base_build/bench/quolvex_bench"; do
  [ -x "$program" ] || { echo "bench/table.sh: no $program" >&2; exit 1; }
done

if [ -n "${WORK:-}" ]; then
  work=$(mktemp -d "$WORK/quolvex-table.XXXXXX")
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/quolvex_bench" generate . >/dev/null
"$build/bench/quolvex_bench" game game >/dev/null
mkdir -p out
on4() { taskset -c 0-3 "$@"; }

echo "this build:     $build ($(git -C "$build/.." log --oneline -1 2>/dev/null || echo '?'))"
echo "baseline:       $base_build"
echo "instructions:   $instr_build"
echo "work folder:    $(findmnt -n -o FSTYPE,OPTIONS -T "$work" | cut -c1-60); $(nproc) processors, runs on 0-3"
echo "game:           $(ls game/*.TXT | wc -l) files, $(cat game/*.TXT | wc -c | awk '{printf "%.1f", $1 / 1e6}') MB"
echo "rounds:         $pairs, each in both orders"

# The program of each side: new and aa are this build, base the baseline.
program_of() { if [ "$1" = base ]; then echo "$base"; else echo "$new"; fi; }
bench_of() {
  if [ "$1" = base ]; then echo "$base_build/bench/quolvex_bench"; else echo "$build/bench/quolvex_bench"; fi
}

# Each row: prep_ROW SIDE (untimed) and run_ROW SIDE. A run that measures
# itself sets `measured` (microseconds); otherwise its wall time counts.
measured=
prep_memory() { :; }
run_memory() {
  local ms
  ms=$(on4 "$(bench_of "$1")" inprocess | awk '/^  time/ {print $2; exit}')
  measured=$(echo "$ms * 1000" | bc -l)
}
prep_mix_new() { rm -rf "out/$1"; mkdir -p "out/$1"; }
run_mix_new() {
  if [ "$1" = cat ]; then on4 cat mix.scn >out/cat/mix.dat; else on4 "$(program_of "$1")" -d "out/$1" mix.scn >/dev/null; fi
}
prep_mix_over() { mkdir -p "out/$1"; [ -e "out/$1/mix.dat" ] || run_mix_new "$1"; }
run_mix_over() { run_mix_new "$1"; }
prep_game_new() { rm -rf "out/$1"; mkdir -p "out/$1"; }
run_game_new() {
  if [ "$1" = cat ]; then on4 cat game/*.TXT >out/cat/all.bin; else on4 "$(program_of "$1")" -j 4 -d "out/$1" game/*.TXT >/dev/null 2>&1; fi
}
prep_game_over() {
  if [ "$1" = cat ]; then prep_game_new cat; else mkdir -p "out/$1"; [ -e "out/$1/SEEN0000.dat" ] || run_game_new "$1"; fi
}
run_game_over() { run_game_new "$1"; }

declare -A times
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
# median (first quartile to third, lowest to highest) of a column of numbers
spread() {
  sort -g | awk '{v[NR] = $1}
    function at(q,  i) { i = 1 + q * (NR - 1); return v[int(i)] + (i - int(i)) * (v[int(i) + 1] - v[int(i)]) }
    END {printf "%.3f (%.3f-%.3f, %.3f-%.3f)", at(0.5), at(0.25), at(0.75), v[1], v[NR]}'
}
ratios() {  # a b
  for ((r = 0; r < pairs; ++r)); do echo "${times[$1,$r]} / ${times[$2,$r]}" | bc -l; done | spread
}

time_row() {  # row side...
  local row=$1 c r start end
  shift
  local sides=("$@") order
  for c in "${sides[@]}"; do "prep_$row" "$c"; "run_$row" "$c"; done  # the page cache and the outputs
  for ((r = 0; r < pairs; ++r)); do
    order=("${sides[@]}")
    if ((r % 2)); then
      order=()
      for ((k = ${#sides[@]} - 1; k >= 0; --k)); do order+=("${sides[k]}"); done
    fi
    for c in "${order[@]}"; do
      "prep_$row" "$c"
      measured=
      start=$(date +%s%N)
      "run_$row" "$c"
      end=$(date +%s%N)
      times[$c,$r]=${measured:-$(((end - start) / 1000))}
    done
  done
  printf '%s\n' "$title"
  for c in "${sides[@]}"; do
    printf '    %-4s median %9.1f ms\n' "$c" "$(for ((r = 0; r < pairs; ++r)); do echo "${times[$c,$r]}"; done | median | awk '{print $1 / 1000}')"
  done
  if [[ " ${sides[*]} " == *" cat "* ]]; then
    printf '    this / cat      %s   target %s\n' "$(ratios new cat)" "$target"
    printf '    baseline / cat  %s\n' "$(ratios base cat)"
  fi
  printf '    this / baseline %s%s\n' "$(ratios new base)" "$([[ " ${sides[*]} " == *" cat "* ]] || echo "   target $target")"
  printf '    A/A this / this %s\n' "$(ratios new aa)"
}

echo
echo "Times: median of the rounds' ratios (quartiles, extremes)"
title="1. the mix converted in memory (quolvex_bench inprocess, best of 5 a run)" target="<= 0.75"
time_row memory new base aa
title="2. the mix into a new output, against cat into a new file" target="<= 3.5"
time_row mix_new new base cat aa
title="3. the mix over its existing output, against cat over an existing file" target="<= 2.8"
time_row mix_over new base cat aa
title="4. the game, -j 4, into a fresh -d folder, against cat of its files into one new file" target="<= 1.05"
time_row game_new new base cat aa
title="5. the game, -j 4, over its existing outputs, against the same cat" target="<= 1.40"
time_row game_over new base cat aa

instructions() {  # program file
  valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$1" "$2" 2>&1 >/dev/null |
    awk '/I +refs:/ {gsub(",", "", $NF); print $NF}'
}
syscalls() {  # program file
  strace -f -c -o out/strace.txt "$1" "$2" >/dev/null
  awk '$NF == "total" {print $4}' out/strace.txt
}
peak() {  # program args...: the largest of three runs' peak resident size, MiB
  local k
  for k in 1 2 3; do
    /usr/bin/time -f %M -o out/time.txt "$@" >/dev/null
    cat out/time.txt
  done | sort -g | tail -1 | awk '{printf "%.1f", $1 / 1024}'
}
mkdir -p out/instr
echo
echo "Counts (one run each; valgrind --tool=cachegrind --cache-sim=no, strace -f -c)"
for scenario in mix tiny; do
  a=$(instructions "$new" $scenario.scn)
  b=$(instructions "$instr_base" $scenario.scn)
  printf '  %s, instructions: this %d, instructions build %d, ratio %.3f   target %s\n' \
    "$scenario" "$a" "$b" "$(echo "$a / $b" | bc -l)" "$([ $scenario = mix ] && echo '<= 0.95' || echo '<= 1.12')"
done
cp tiny.scn out/instr/
printf '  tiny, system calls: this %d, baseline %d, instructions build %d   target <= 65\n' \
  "$(syscalls "$new" out/instr/tiny.scn)" "$(syscalls "$base" out/instr/tiny.scn)" \
  "$(syscalls "$instr_base" out/instr/tiny.scn)"

echo
echo "Peak memory, MiB (/usr/bin/time -f %M, the largest of three runs; target: within 1 MiB of the baseline)"
for side in new base; do
  program=$(program_of $side)
  rm -rf out/peak && mkdir -p out/peak
  printf '  %-4s mix %6s   game -j 4 %6s   blowup %6s\n' "$side" \
    "$(peak "$program" -d out/peak mix.scn)" \
    "$(peak "$program" -j 4 -d out/peak game/*.TXT 2>/dev/null)" \
    "$(peak "$program" -d out/peak blowup.scn)"
  rm -rf out/peak
done
