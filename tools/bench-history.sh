#!/usr/bin/env bash
# Measures what the history costs, with the Release binaries:
#   1. quillbay --rank=json over a history of 3,650 nights of 300 distinct names
#      each: its time and peak resident size, and the database's size;
#   2. an incremental run that records its night and writes the bulletin,
#      against the same run with --no-history and no bulletin, on a night of
#      1 MiB of log over that history;
#   3. the peak resident size of an incremental run (with the bulletin) whose
#      night holds 2 million distinct names.
#
#   tools/bench-history.sh     RUNS=7 by default; QUILLBAY_BENCH_DIR=/tmp/quillbay-bench
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/bench-lib.sh"
runs=${RUNS:-7}
scratch=${QUILLBAY_BENCH_DIR:-/tmp/quillbay-bench}/history

echo "== building (Release)"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
quillbay=$root/build/release/quillbay
make_log=$root/build/bench/bench/make_log
make_history=$root/build/bench/bench/make_history
measure=$root/build/bench/bench/measure
mkdir -p "$scratch"

# timed DIR PROGRAM ARGUMENT...: one finished run in DIR; prints "seconds peak-KiB".
timed() {
  local dir=$1 seconds kib status
  shift
  read -r seconds kib status < <(cd "$dir" && "$measure" -o "$scratch/stdout" -- "$@" 2>"$scratch/stderr")
  if [[ $status != 0 ]]; then
    echo "bench: '$*' ended with status $status: $(cat "$scratch/stderr")" >&2
    exit 1
  fi
  echo "$seconds $kib"
}

history=$scratch/history-3650x300.HIS
if [[ ! -s $history ]]; then
  rm -f "$history.part"
  "$make_history" "$history.part" 3650 300
  mv "$history.part" "$history"
fi

echo
echo "== quillbay --rank=json over 3,650 nights of 300 distinct names, median of $runs runs"
board=$scratch/board-rank
mkdir -p "$board"
cp "$history" "$board/QUILLBAY.HIS"
timed "$board" "$quillbay" --rank=json >/dev/null
rankT=() rankK=()
for ((i = 0; i < runs; i++)); do
  read -r s k < <(timed "$board" "$quillbay" --rank=json); rankT+=("$s"); rankK+=("$k")
done
printf '%-44s %8.4f s, peak %s KiB\n' "--rank=json" "$(median "${rankT[@]}")" "$(median "${rankK[@]}")"
printf '%-44s %8d bytes\n' "QUILLBAY.HIS" "$(stat -c %s "$history")"

echo
echo "== incremental run of a 1 MiB night over that history, median of $runs runs"
board=$scratch/board-night
mkdir -p "$board"
printf 'DAILYDL\r\n001\r\n' >"$board/QUILLBAY.DAT"
rm -f "$board"/QUILLBAY.POS "$board"/QUILLBAY.HIS "$board"/*.BBS
"$make_log" 1M "$board/ACTIVITY.001" 1 mixed >/dev/null
timed "$board" "$quillbay" --incremental --no-history >/dev/null
cp "$board/QUILLBAY.POS" "$scratch/night.POS"
"$make_log" 1M "$scratch/night.log" 2 mixed >/dev/null
cat "$scratch/night.log" >>"$board/ACTIVITY.001"
withT=() withoutT=()
for ((i = 0; i < runs; i++)); do
  cp "$scratch/night.POS" "$board/QUILLBAY.POS"
  sync "$board/QUILLBAY.POS"
  read -r s _ < <(timed "$board" "$quillbay" --incremental --no-history); withoutT+=("$s")
  cp "$scratch/night.POS" "$board/QUILLBAY.POS"
  cp "$history" "$board/QUILLBAY.HIS"
  # The copy's pages reach the disk first, so the run's flushes are its own.
  sync "$board/QUILLBAY.HIS" "$board/QUILLBAY.POS"
  read -r s _ < <(timed "$board" "$quillbay" --incremental --bulletin TOPDL); withT+=("$s")
done
withoutM=$(median "${withoutT[@]}")
withM=$(median "${withT[@]}")
printf '%-44s %8.4f\n' "--incremental --no-history" "$withoutM"
printf '%-44s %8.4f   (%s x)\n' "--incremental --bulletin TOPDL" "$withM" "$(ratio "$withM" "$withoutM")"

echo
echo "== incremental run of a night of 2 million distinct names, with the bulletin"
board=$scratch/board-millions
mkdir -p "$board"
printf 'DAILYDL\r\n001\r\n' >"$board/QUILLBAY.DAT"
rm -f "$board"/QUILLBAY.POS "$board"/QUILLBAY.HIS "$board"/*.BBS
if [[ ! -s $scratch/millions.log ]]; then
  awk 'BEGIN { for (i = 0; i < 2000000; i++) printf "      * File [N%07d.ZIP] downloaded by JOHN SMITH 19200 bps\r\n", i }' \
    >"$scratch/millions.log"
fi
cp "$scratch/millions.log" "$board/ACTIVITY.001"
# A night before it, so that this one counts in the windows and the chart.
printf '      * File [FIRST.ZIP] downloaded by JOHN SMITH 19200 bps\r\n' >"$board/ACTIVITY.001"
timed "$board" "$quillbay" --incremental >/dev/null
cat "$scratch/millions.log" >>"$board/ACTIVITY.001"
read -r s k < <(timed "$board" "$quillbay" --incremental --bulletin TOPDL)
printf '%-44s %8.2f s, peak %s KiB\n' "2,000,000 names, --incremental --bulletin" "$s" "$k"
read -r s k < <(timed "$board" "$quillbay" --rank=json)
printf '%-44s %8.2f s, peak %s KiB\n' "--rank=json over them" "$s" "$k"
printf '%-44s %8d bytes\n' "QUILLBAY.HIS" "$(stat -c %s "$board/QUILLBAY.HIS")"

echo
echo "cores (nproc): $(nproc)"
