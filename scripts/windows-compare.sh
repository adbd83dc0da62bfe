#!/usr/bin/env bash
# Runs a set of scenarios through the Linux build and the 32-bit Windows
# build (under Wine) and checks that both give the same output files, the
# same standard output and standard error, and the same exit status.
#
#   scripts/windows-compare.sh [--linux BIN] [--exe EXE] [--random N] [--keep]
#
# Without --linux/--exe both programs are built first, with the release
# preset (build-release/quolvex) and the windows-i686 preset
# (build-win32/quolvex.exe). The cases come from
# scripts/make_compare_cases.py, plus samples/demo.txt when it exists.
#
# What is compared, case by case, each program run in its own copy of the
# case's folder:
#  - every file in the folder afterwards (names and bytes), so the output
#    script, where it was created, and what was left alone;
#  - standard output and standard error. The Windows program writes them in
#    text mode, so its "\r\n" is turned into "\n" first; nothing else is
#    normalised. Paths reach both streams as UTF-8 bytes (the Windows
#    program writes UTF-8 to a file or pipe, and characters to a console).
#  - the exit status.
# Cases marked '\' give the Windows program its path with '\' separators;
# its messages are then expected to show '\' where the Linux ones show '/'.
# Cases marked '*' hold wildcards, which the Windows program expands
# itself; the Linux program gets the names that it should expand them to
# (expand_as_windows).
# Cases marked '.' name a file whose name ends in '.': Windows drops that
# '.', so the Windows copy holds the file under its name without it (and
# gets it back before the folders are compared).
# The wildcard cases come after them: the Windows program's own expansion
# against the Linux program given the names that it should expand to (long
# names matched ignoring case, in case-insensitive name order), and the
# refusals of a pattern (no match, a wildcard in a folder part, a pattern
# without -j) against the texts expected. Then a folder walked (-r) and the
# script on standard output (-o -), whose bytes must be the Linux ones.
# One more case runs the Windows program on a console (a pseudo-terminal
# made by script(1)) and checks that the banner shows a Japanese path.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

linux_bin=""
windows_exe=""
random_cases=40
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --linux) linux_bin=$2; shift 2 ;;
    --exe) windows_exe=$2; shift 2 ;;
    --random) random_cases=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--linux BIN] [--exe EXE] [--random N] [--keep]" >&2; exit 2 ;;
  esac
done

wine=${WINE:-wine}

if [ -z "$linux_bin" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release >/dev/null ||
    { echo "Linux build failed" >&2; exit 1; }
  linux_bin=build-release/quolvex
fi
if [ -z "$windows_exe" ]; then
  cmake --preset windows-i686 >/dev/null && cmake --build --preset windows-i686 >/dev/null ||
    { echo "Windows build failed" >&2; exit 1; }
  windows_exe=build-win32/quolvex.exe
fi
linux_bin=$(realpath "$linux_bin")
windows_exe=$(realpath "$windows_exe")

# A Wine prefix of our own, made once; its server stays up for the run.
export WINEPREFIX=${WINEPREFIX:-$root/build-win32/wine-prefix}
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p 2>/dev/null
"$wine" wineboot --init >/dev/null 2>&1

work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null
  if [ "$keep" = 1 ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

demo=()
[ -f samples/demo.txt ] && demo=(--demo samples/demo.txt)
python3 scripts/make_compare_cases.py "$work/cases" --random "$random_cases" "${demo[@]}" || exit 1

crlf_to_lf() { perl -0777 -pe 's/\r\n/\n/g' "$1"; }
slashes_to_backslashes() { perl -0777 -pe 's{/}{\\}g' "$1"; }

# The names that the Windows program expands a FILE to: those of the files
# (not folders) of its folder that match its file name's '*' and '?',
# ignoring the case of A to Z, a hidden name only for a pattern that begins
# with '.', in case-insensitive name order; nothing when none matches. A
# FILE without a wildcard stands as it is.
expand_as_windows() {
  python3 -c '
import os, re, sys
folder, slash, pattern = os.fsencode(sys.argv[1]).rpartition(b"/")
if not re.search(rb"[*?]", pattern):
    print(sys.argv[1]); sys.exit()
regex = re.compile(b"".join(b".*" if c == b"*" else b"." if c == b"?" else re.escape(c)
                            for c in (pattern[k:k + 1] for k in range(len(pattern)))),
                   re.IGNORECASE | re.DOTALL)
names = [n for n in os.listdir(folder or b".")
         if regex.fullmatch(n) and os.path.isfile(os.path.join(folder or b".", n))
         and (not n.startswith(b".") or pattern.startswith(b"."))]
for n in sorted(names, key=lambda n: (n.lower(), n)):
    sys.stdout.buffer.write(folder + slash + n + b"\n")
' "$1"
}

passed=0
failed=0
# name, the standard output and error expected of the Windows program: the
# run's exit statuses, streams ($out) and folders ($lin, $win) compared.
report_compared() {
  local problems=""
  [ "$lin_status" = "$win_status" ] || problems+=" exit status $lin_status vs $win_status"
  cmp -s "$2" "$out/windows.out" || problems+=" stdout differs"
  cmp -s "$3" "$out/windows.err" || problems+=" stderr differs"
  diff -r "$lin" "$win" >"$out/files.diff" 2>&1 || problems+=" files differ ($(head -c 200 "$out/files.diff" | tr '\n' ' '))"
  report "$1 (exit $lin_status)" "$problems"
}
report() {  # name, problems
  if [ -z "$2" ]; then
    passed=$((passed + 1))
    printf 'PASS %s\n' "$1"
  else
    failed=$((failed + 1))
    printf 'FAIL %s:%s\n' "$1" "$2"
  fi
}

started=$(date +%s)
while IFS=$'\t' read -r name arguments windows; do
  args=()
  [ -n "$arguments" ] && IFS='|' read -r -a args <<< "$arguments"
  win_args=("${args[@]}")
  lin_args=("${args[@]}")
  if [ "$windows" = '*' ]; then
    lin_args=()
    for a in "${args[@]}"; do
      mapfile -t matched < <(cd "$work/cases/$name" && expand_as_windows "$a")
      if [ "${#matched[@]}" = 0 ]; then lin_args+=("$a"); else lin_args+=("${matched[@]}"); fi
    done
  fi
  if [ "$windows" = '\' ]; then
    win_args=()
    for a in "${args[@]}"; do win_args+=("${a//\//\\}"); done
  fi
  lin=$work/linux/$name
  win=$work/windows/$name
  out=$work/streams/$name
  mkdir -p "$work/linux" "$work/windows" "$out"
  cp -a "$work/cases/$name" "$lin"
  cp -a "$work/cases/$name" "$win"
  if [ "$windows" = . ]; then
    for f in "$win"/*.; do mv "$f" "${f%.}"; done
  fi

  (cd "$lin" && timeout 60 "$linux_bin" "${lin_args[@]}" >"$out/linux.out" 2>"$out/linux.err")
  lin_status=$?
  (cd "$win" && timeout 120 "$wine" "$windows_exe" "${win_args[@]}" >"$out/windows.raw.out" 2>"$out/windows.raw.err")
  win_status=$?
  if [ "$windows" = . ]; then
    for f in "${args[@]}"; do [ -e "$win/${f%.}" ] && mv "$win/${f%.}" "$win/$f"; done
  fi

  crlf_to_lf "$out/windows.raw.out" >"$out/windows.out"
  crlf_to_lf "$out/windows.raw.err" >"$out/windows.err"
  if [ "$windows" = '\' ]; then
    slashes_to_backslashes "$out/linux.out" >"$out/expected.out"
    slashes_to_backslashes "$out/linux.err" >"$out/expected.err"
  else
    cp "$out/linux.out" "$out/expected.out"
    cp "$out/linux.err" "$out/expected.err"
  fi

  report_compared "$name" "$out/expected.out" "$out/expected.err"
done < "$work/cases/cases.tsv"

# The wildcard cases, in a folder of scenarios whose names differ in case,
# and one, scene.txtold, whose short name (SCENE~1.TXT) alone matches *.txt.
wild=$work/cases/wildcards
mkdir -p "$wild/sub"
# A message of one hiragana, a jump back to it and the end; its hiragana the
# n-th one.
scene() { python3 -c 'import sys; sys.stdout.buffer.write(bytes(99) + bytes([0xfe, 0x82, 0x9e + 2 * int(sys.argv[1]), 0, 0x1c, 0, 0, 0, 0, 0]))' "$1"; }
n=0
for f in SEEN0001.TXT seen0002.txt Seen0003.Txt scene.txtold sub/x.txt; do
  n=$((n + 1)); scene "$n" >"$wild/$f"
done

# Runs both programs in copies of the wildcard folder: name, the Windows
# program's arguments, the Linux program's ('|' between arguments).
wildcard_run() {
  local name=$1 win_args lin_args
  IFS='|' read -r -a win_args <<< "$2"
  IFS='|' read -r -a lin_args <<< "$3"
  lin=$work/linux/$name
  win=$work/windows/$name
  out=$work/streams/$name
  mkdir -p "$out"
  cp -a "$wild" "$lin"
  cp -a "$wild" "$win"
  (cd "$lin" && timeout 60 "$linux_bin" "${lin_args[@]}" >"$out/linux.out" 2>"$out/linux.err")
  lin_status=$?
  (cd "$win" && timeout 120 "$wine" "$windows_exe" "${win_args[@]}" >"$out/windows.raw.out" 2>"$out/windows.raw.err")
  win_status=$?
  crlf_to_lf "$out/windows.raw.out" >"$out/windows.out"
  crlf_to_lf "$out/windows.raw.err" >"$out/windows.err"
}

# name, Windows arguments, Linux arguments: both give the same.
wildcard_same() {
  wildcard_run "$1" "$2" "$3"
  report_compared "$1" "$out/linux.out" "$out/linux.err"
}

# name, Windows arguments, the reason expected after "PATTERN: cannot read: "
# (a grep -E pattern): a refused pattern, nothing converted.
wildcard_refused() {
  local pattern=${2##*|}
  wildcard_run "$1" "$2" "--version"
  problems=""
  [ "$win_status" = 1 ] || problems+=" exit status $win_status"
  [ "$(cat "$out/windows.out")" = "err openname" ] || problems+=" stdout: $(head -c 200 "$out/windows.out")"
  local escaped
  escaped=$(printf '%s' "$pattern" | sed 's/[][\\.*^$?+(){}|]/\\&/g')
  grep -qxE "quolvex: $escaped: cannot read: $3" "$out/windows.err" && [ "$(wc -l <"$out/windows.err")" = 1 ] ||
    problems+=" stderr: $(head -c 300 "$out/windows.err")"
  diff -r "$wild" "$win" >"$out/files.diff" 2>&1 || problems+=" files were made"
  report "$1 (exit $win_status)" "$problems"
}

all_three='SEEN0001.TXT|seen0002.txt|Seen0003.Txt'
wildcard_same wildcard_lower '-j|1|*.txt' "-j|1|$all_three"
wildcard_same wildcard_upper '-j|2|*.TXT' "-j|2|$all_three"
wildcard_same wildcard_mixed '-j|1|sEeN*.tXt' "-j|1|$all_three"
wildcard_same wildcard_in_folder '-j|1|sub/*.TXT|SEEN000?.txt' "-j|1|sub/x.txt|$all_three"
wildcard_refused wildcard_short_name_only '-j|1|SCENE~?.*' 'no file matches'
wildcard_refused wildcard_no_match '-j|1|none*.txt' 'no file matches'
wildcard_refused wildcard_folder_part '-j|1|s*\x.txt' 'wildcards are expanded in the file name only'
wildcard_refused wildcard_without_jobs '*.txt' '.+ \(to convert several files: quolvex -j N \*\.txt\)'

# A folder walked: the Windows program names the files below with '\'.
wildcard_run recursive '-r|--iglob|*.txt|-d|out|.' '-r|--iglob|*.txt|-d|out|.'
slashes_to_backslashes "$out/linux.out" >"$out/expected.out"
slashes_to_backslashes "$out/linux.err" >"$out/expected.err"
report_compared recursive "$out/expected.out" "$out/expected.err"

# The script on standard output: its bytes as they are, no "\r\n".
wildcard_run standard_output '-o|-|sub/x.txt' '-o|-|sub/x.txt'
problems=""
[ "$lin_status" = "$win_status" ] || problems+=" exit status $lin_status vs $win_status"
cmp -s "$out/linux.out" "$out/windows.raw.out" || problems+=" stdout differs"
cmp -s "$out/linux.err" "$out/windows.err" || problems+=" stderr differs"
report "standard_output (exit $lin_status)" "$problems"

# The console: the banner must show the Japanese path as characters.
if command -v script >/dev/null; then
  name=console_japanese
  con=$work/windows/$name
  cp -a "$work/cases/japanese" "$con"
  expected="quolvex ... シナリオ/第一話.txt"
  (cd "$con" && LANG=C.UTF-8 timeout 120 script -qec "\"$wine\" \"$windows_exe\" シナリオ/第一話.txt" /dev/null \
    >"$work/console.raw" 2>&1)
  # Drop the terminal's control sequences and carriage returns.
  python3 -c 'import re,sys; t=open(sys.argv[1],"rb").read().decode("utf-8","replace"); t=re.sub(r"\x1b\][^\x07]*\x07|\x1b\[[0-9;?]*[A-Za-z]|\r","",t); sys.stdout.write(t)' \
    "$work/console.raw" >"$work/console.txt"
  problems=""
  grep -qxF "$expected" "$work/console.txt" || problems=" the console showed: $(head -c 200 "$work/console.txt")"
  cmp -s "$work/linux/japanese/シナリオ/第一話.dat" "$con/シナリオ/第一話.dat" || problems+=" output differs"
  report "$name" "$problems"
else
  echo "SKIP console_japanese: script(1) is missing"
fi

echo "$passed passed, $failed failed ($(($(date +%s) - started)) s)"
[ "$failed" = 0 ]
