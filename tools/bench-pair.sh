#!/usr/bin/env bash
# Sets two quillbay binaries side by side on the 256 MiB logs that tools/bench.sh
# generates: each round runs the pipeline of tools/bench.sh (on one processor
# bench/reference_scan.cpp instead), then BEFORE, then AFTER, one after the
# other, so that a burst of other work on the machine falls on all three; on
# every processor, on two (taskset -c $TWO, 0,1 by default) and on one
# (taskset -c $ONE, 0 by default). Prints the medians, each binary's ratio to
# the pipeline (or the reference) and its spread, (slowest - fastest) / median.
#
#   tools/bench-pair.sh BEFORE AFTER     RUNS=9 by default; QUILLBAY_BENCH_DIR as
#                                        for tools/bench.sh, whose logs it needs
#
# Build BEFORE from an earlier commit in a worktree of its own
# (cmake --preset release && cmake --build --preset release there).
set -euo pipefail

if [[ $# -ne 2 ]]; then
  echo "usage: tools/bench-pair.sh BEFORE AFTER" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/bench-lib.sh"
before=$(realpath "$1")
after=$(realpath "$2")
runs=${RUNS:-9}
scratch=${QUILLBAY_BENCH_DIR:-/tmp/quillbay-bench}
measure=$root/build/bench/bench/measure
reference=$root/build/bench/bench/reference_scan
mixes=(stamped mixed markers heavy long)
pipeline="grep -a '^      \\* File \\[' \"\$1\" | grep -av UPLOADED | cut -d[ -f2 | cut -d] -f1"

for mix in "${mixes[@]}"; do
  if [[ ! -s $scratch/activity-$mix-256M.log || ! -d $scratch/board-$mix-256M ]]; then
    echo "bench-pair: no $mix log in $scratch: run tools/bench.sh first" >&2
    exit 1
  fi
done

# seconds EXPECTED-STATUS COMMAND...: one run in the current directory.
seconds() {
  local expected=$1 s status
  shift
  read -r s _ status < <("$measure" -o "$scratch/stdout" -- "$@" 2>"$scratch/stderr")
  if [[ $status != "$expected" ]]; then
    echo "bench-pair: '$*' ended with status $status, expected $expected" >&2
    exit 1
  fi
  echo "$s"
}

for cpus in "" "${TWO:-0,1}" "${ONE:-0}"; do
  prefix=()
  [[ -n $cpus ]] && prefix=(taskset -c "$cpus")
  against=pipeline
  [[ $cpus == "${ONE:-0}" ]] && against=reference
  where="every processor"
  [[ -n $cpus ]] && where="taskset -c $cpus"
  echo "== $where, median of $runs rounds (seconds)"
  printf '%-8s %9s %8s %8s %8s %8s %9s %9s\n' mix "$against" before x after x 'spread b' 'spread a'
  for mix in "${mixes[@]}"; do
    file=$scratch/activity-$mix-256M.log
    cd "$scratch/board-$mix-256M"
    cat "$file" >/dev/null
    againstT=() beforeT=() afterT=()
    for ((i = 0; i < runs; i++)); do
      if [[ $against == reference ]]; then
        againstT+=("$(seconds 0 "${prefix[@]}" "$reference" "$file")")
      else
        againstT+=("$(seconds 0 "${prefix[@]}" bash -c "$pipeline" pipeline "$file")")
      fi
      beforeT+=("$(seconds 1 "${prefix[@]}" "$before")")
      afterT+=("$(seconds 1 "${prefix[@]}" "$after")")
    done
    a=$(median "${againstT[@]}")
    b=$(median "${beforeT[@]}")
    c=$(median "${afterT[@]}")
    printf '%-8s %9.3f %8.3f %8s %8.3f %8s %9s %9s\n' "$mix" "$a" "$b" "$(ratio "$b" "$a")" "$c" \
      "$(ratio "$c" "$a")" "$(spread "${beforeT[@]}")" "$(spread "${afterT[@]}")"
  done
done
