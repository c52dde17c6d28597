#!/usr/bin/env bash
# Measures what an incremental run costs when a big log has grown a little: a
# run with --incremental over a 512 MiB log that gained 1 MiB since the last
# incremental run, against a plain run of a board whose one log is 1 MiB. Both
# finish (no terminal, so no holds). Builds the Release binaries first; the
# logs are generated once into the scratch directory and reused.
#
#   tools/bench-incremental.sh    RUNS=7 by default; QUILLBAY_BENCH_DIR=/tmp/quillbay-bench
#
# Prints the median wall time of each and their ratio; the incremental run is
# expected to take at most twice the plain one, since it reads only the new
# mebibyte and 8 KiB of fingerprints of the old part.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-7}
scratch=${QUILLBAY_BENCH_DIR:-/tmp/quillbay-bench}

echo "== building (Release)"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
quillbay=$root/build/release/quillbay
make_log=$root/build/bench/bench/make_log
measure=$root/build/bench/bench/measure

mkdir -p "$scratch"
# log SIZE SEED: the generated log (the mixed lines) of that size, made once.
log() {
  local file=$scratch/activity-mixed-$1-$2.log
  [[ -s $file ]] || { "$make_log" "$1" "$file.part" "$2" mixed >/dev/null && mv "$file.part" "$file"; }
  echo "$file"
}

echo "== boards in $scratch"
small=$scratch/board-plain-1M
grown=$scratch/board-incremental-512M
mkdir -p "$small" "$grown"
printf 'DAILYDL\r\n001\r\n' >"$small/QUILLBAY.DAT"
printf 'DAILYDL\r\n001\r\n' >"$grown/QUILLBAY.DAT"
cp "$(log 1M 2)" "$small/ACTIVITY.001"
# The big log is read once by an incremental run, then gains another mebibyte.
cp "$(log 512M 1)" "$grown/ACTIVITY.001"
rm -f "$grown/QUILLBAY.POS"
(cd "$grown" && "$quillbay" --incremental >/dev/null)
cp "$grown/QUILLBAY.POS" "$scratch/recorded.POS"
cat "$(log 1M 2)" >>"$grown/ACTIVITY.001"

# timed DIR PROGRAM ARGUMENT...: one finished run in DIR; prints its seconds.
timed() {
  local dir=$1 seconds kib status
  shift
  read -r seconds kib status < <(cd "$dir" && "$measure" -- "$@")
  [[ $status == 0 ]] || { echo "bench: '$*' in $dir ended with status $status" >&2; exit 1; }
  echo "$seconds"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

plain=()
incremental=()
whole=()
for ((i = 0; i < runs; ++i)); do
  plain+=("$(timed "$small" "$quillbay")")
  cp "$scratch/recorded.POS" "$grown/QUILLBAY.POS"
  incremental+=("$(timed "$grown" "$quillbay" --incremental)")
done
# Last, as a plain run leaves a report of every download of the big log.
for ((i = 0; i < runs; ++i)); do
  whole+=("$(timed "$grown" "$quillbay")")
done
p=$(median "${plain[@]}")
n=$(median "${incremental[@]}")
echo "plain run, 1 MiB board:                          $p s"
echo "incremental run, 512 MiB log that gained 1 MiB:  $n s"
echo "plain run of that 513 MiB log, for comparison:   $(median "${whole[@]}") s"
awk -v a="$n" -v b="$p" 'BEGIN { printf "ratio: %.2f (at most 2 expected)\n", a / b }'
