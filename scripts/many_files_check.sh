#!/usr/bin/env bash
# Runs of many files under a low limit of open files give what the loop of
# single runs gives: -j 1024 over 2,000 files under ulimit -n 1024, and -j 64
# over 64 files under ulimit -n 32; the same standard output, the single
# runs' standard error before the summary, the same status and outputs.
#
#   scripts/many_files_check.sh [PROGRAM]   (default: build-dev/quolvex)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build-dev/quolvex}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FILES inputs in FOLDER: a header of 99 bytes (its word 0) and LINES
# message lines of 1,000 letters each.
make_inputs() {
  python3 - "$@" <<'PY'
import os, sys
folder, files, lines = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(folder, exist_ok=True)
for k in range(files):
    line = b"\xfe" + bytes([0x61 + k % 26]) * 1000 + b"\x00"
    with open(os.path.join(folder, "s%04d.TXT" % k), "wb") as out:
        out.write(bytes(99) + line * (lines + k % 7) + b"\x00")
PY
}

# check NAME LIMIT JOBS FILES LINES: the batch against the single runs.
check() {
  local name=$1 limit=$2 jobs=$3 files=$4 lines=$5
  local single=$work/$name/single batch=$work/$name/batch
  make_inputs "$single" "$files" "$lines"
  make_inputs "$batch" "$files" "$lines"
  local status=0 expected=0
  (
    cd "$single"
    ulimit -n "$limit"
    for f in s*.TXT; do
      s=0
      "$program" "$f" >>../single.out 2>>../single.err || s=$?
      if ((s > expected)); then expected=$s; fi
    done
    echo "$expected" >../single.status
  )
  (cd "$batch" && ulimit -n "$limit" && "$program" -j "$jobs" s*.TXT >../batch.out 2>../batch.err) ||
    status=$?
  expected=$(cat "$work/$name/single.status")
  local failed=0
  cmp -s "$work/$name/single.out" "$work/$name/batch.out" || { echo "$name: standard output differs"; failed=1; }
  local size
  size=$(stat -c %s "$work/$name/single.err")
  cmp -s -n "$size" "$work/$name/single.err" "$work/$name/batch.err" ||
    { echo "$name: standard error differs"; failed=1; }
  [ "$status" = "$expected" ] || { echo "$name: status $status, single runs $expected"; failed=1; }
  diff -r "$single" "$batch" >/dev/null || { echo "$name: outputs differ"; failed=1; }
  echo "$name: -j $jobs over $files files under ulimit -n $limit: $(tail -n 1 "$work/$name/batch.err")"
  return "$failed"
}

result=0
check wide 1024 1024 2000 120 || result=1
check narrow 32 64 64 100 || result=1
exit "$result"
