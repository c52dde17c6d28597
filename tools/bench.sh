#!/usr/bin/env bash
# Measures a whole log scan by the real quillbay binary against what a sysop
# would run instead to get the names (the pipeline below), grep -c and wc -l over
# the same generated activity log, for each of five mixes of lines: on every
# processor, on two (taskset -c $TWO, 0,1 by default), and on one (taskset -c
# $ONE, 0 by default) against bench/reference_scan.cpp, a plain single-threaded
# scan of the same rules. Then what reading the same logs costs before any line
# is examined, the cost of a terminal, the peak resident size for a small and a
# large log on every processor and on two, a finished run of the example board
# and an incremental run. Builds the Release binaries first; the logs are
# generated once into the scratch directory and reused. Each round runs the
# commands one after the other, so that a burst of other work on the machine
# falls on all of them; the tables give medians, and "spread" is quillbay's
# (slowest - fastest) / median over the rounds.
#
#   tools/bench.sh            RUNS=7 by default; QUILLBAY_BENCH_DIR=/tmp/quillbay-bench
#
# The mixes (bench/LogGenerator.h): stamped, mostly time-stamped lines and few
# that begin with blanks; mixed, two thirds caller's doings that begin
# "      * "; markers, nine lines in ten begin "      * " and most of those
# "      * File", but few are downloads; heavy, few lines begin with blanks but
# one in twenty is a download; long, lines of up to two thousand bytes with
# TABs and lone LFs inside, ended by a CR alone or CR LF, and few downloads.
#
# The run scans slot 1 (the big log) and then fails to find slot 2, so it ends
# through the error route (exit status 1) right after the scan, without the five
# seconds of holds of a finished run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/bench-lib.sh"
runs=${RUNS:-7}
scratch=${QUILLBAY_BENCH_DIR:-/tmp/quillbay-bench}
mixes=(stamped mixed markers heavy long)

echo "== building (Release)"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench >/dev/null)
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
quillbay=$root/build/release/quillbay
make_log=$root/build/bench/bench/make_log
measure=$root/build/bench/bench/measure
floor=$root/build/bench/bench/scan_floor
reference=$root/build/bench/bench/reference_scan
one=${ONE:-0}
two=${TWO:-0,1}

mkdir -p "$scratch"

# log SIZE MIX: the path of the generated log of that size and mix, made once.
log() {
  local file=$scratch/activity-$2-$1.log
  if [[ ! -s $file ]]; then
    "$make_log" "$1" "$file.part" 1 "$2" >"$scratch/activity-$2-$1.counts"
    mv "$file.part" "$file"
  fi
  echo "$file"
}

# board SIZE MIX: a board directory whose slot 1 is the log of that size and mix
# and whose slot 2 names a log that does not exist.
board() {
  local dir=$scratch/board-$2-$1
  mkdir -p "$dir"
  printf 'DAILYDL\r\n001\r\n002\r\n' >"$dir/QUILLBAY.DAT"
  ln -sf "$(log "$1" "$2")" "$dir/ACTIVITY.001"
  rm -f "$dir/ACTIVITY.002"
  echo "$dir"
}

# timed DIR EXPECTED-STATUS PROGRAM ARGUMENT...: one run in DIR, its report and
# error log removed first, standard output into $scratch/stdout (a file: grep
# stops at the first match when its output is /dev/null) and standard error into
# $scratch/stderr (the error route's cause line); prints "seconds peak-KiB".
timed() {
  local dir=$1 expected=$2
  shift 2
  rm -f "$dir/QUILLBAY.ERR" "$dir/DAILYDL.BBS"
  local seconds kib status
  read -r seconds kib status < <(cd "$dir" && "$measure" -o "$scratch/stdout" -- "$@" 2>"$scratch/stderr")
  if [[ $status != "$expected" ]]; then
    echo "bench: '$*' ended with status $status, expected $expected" >&2
    exit 1
  fi
  echo "$seconds $kib"
}

pattern='^      \* File \['
# What a sysop would write to list the names a log's downloads.
pipeline="grep -a '$pattern' \"\$1\" | grep -av UPLOADED | cut -d[ -f2 | cut -d] -f1"

# scans PREFIX...: for each mix, RUNS rounds of the pipeline and quillbay, each
# run under PREFIX (a taskset, or nothing); prints the medians and their ratio.
scans() {
  printf '%-8s %9s %9s %13s %7s\n' mix pipeline quillbay 'x pipeline' spread
  for mix in "${mixes[@]}"; do
    dir=$(board 256M "$mix")
    file=$(log 256M "$mix")
    cat "$file" >/dev/null
    timed "$dir" 1 "$@" "$quillbay" >/dev/null
    pipeT=() scanT=()
    for ((i = 0; i < runs; i++)); do
      read -r s _ < <(timed "$dir" 0 "$@" bash -c "$pipeline" pipeline "$file"); pipeT+=("$s")
      read -r s _ < <(timed "$dir" 1 "$@" "$quillbay"); scanT+=("$s")
    done
    pipeM=$(median "${pipeT[@]}")
    scanM=$(median "${scanT[@]}")
    printf '%-8s %9.3f %9.3f %13s %7s\n' "$mix" "$pipeM" "$scanM" "$(ratio "$scanM" "$pipeM")" \
      "$(spread "${scanT[@]}")"
  done
}

echo "== generating logs in $scratch (once)"
for mix in "${mixes[@]}"; do
  board 256M "$mix" >/dev/null
  read -r _ bytes _ lines _ downloads _ uploads <"$scratch/activity-$mix-256M.counts"
  printf '%-8s 256 MiB log: %s bytes, %s lines, %s downloads, %s uploads\n' "$mix" "$bytes" \
    "$lines" "$downloads" "$uploads"
done

echo
echo "== scan of each 256 MiB log on every processor, median of $runs runs (seconds)"
printf '%-8s %8s %8s %9s %9s %11s %10s %8s %7s\n' mix 'grep -c' 'wc -l' pipeline quillbay \
  'x pipeline' 'x grep -c' 'x wc -l' spread
for mix in "${mixes[@]}"; do
  dir=$(board 256M "$mix")
  file=$(log 256M "$mix")
  read -r _ _ _ _ _ downloads _ uploads <"$scratch/activity-$mix-256M.counts"
  # One untimed round puts the log in the page cache.
  cat "$file" >/dev/null
  timed "$dir" 1 "$quillbay" >/dev/null
  timed "$dir" 0 grep -c "$pattern" "$file" >/dev/null
  if [[ $(cat "$scratch/stdout") != $((downloads + uploads)) ]]; then
    echo "bench: grep -c counted $(cat "$scratch/stdout") lines, the log holds $((downloads + uploads)) entries" >&2
    exit 1
  fi
  grepT=() wcT=() pipeT=() scanT=()
  for ((i = 0; i < runs; i++)); do
    read -r s _ < <(timed "$dir" 0 grep -c "$pattern" "$file"); grepT+=("$s")
    read -r s _ < <(timed "$dir" 0 wc -l "$file"); wcT+=("$s")
    read -r s _ < <(timed "$dir" 0 bash -c "$pipeline" pipeline "$file"); pipeT+=("$s")
    read -r s _ < <(timed "$dir" 1 "$quillbay"); scanT+=("$s")
  done
  grepM=$(median "${grepT[@]}")
  wcM=$(median "${wcT[@]}")
  pipeM=$(median "${pipeT[@]}")
  scanM=$(median "${scanT[@]}")
  printf '%-8s %8.3f %8.3f %9.3f %9.3f %11s %10s %8s %7s\n' "$mix" "$grepM" "$wcM" "$pipeM" \
    "$scanM" "$(ratio "$scanM" "$pipeM")" "$(ratio "$scanM" "$grepM")" "$(ratio "$scanM" "$wcM")" \
    "$(spread "${scanT[@]}")"
done

echo
echo "== the same on two processors (taskset -c $two), median of $runs runs (seconds)"
scans taskset -c "$two"

echo
echo "== one processor (taskset -c $one): quillbay against bench/reference_scan.cpp,"
echo "   median of $runs runs (seconds); both give the generator's counts"
printf '%-8s %10s %9s %14s %7s\n' mix reference quillbay 'x reference' spread
for mix in "${mixes[@]}"; do
  dir=$(board 256M "$mix")
  file=$(log 256M "$mix")
  read -r _ _ _ lines _ downloads _ uploads <"$scratch/activity-$mix-256M.counts"
  cat "$file" >/dev/null
  timed "$dir" 0 taskset -c "$one" "$reference" "$file" >/dev/null
  if [[ $(cat "$scratch/stdout") != "lines $lines downloads $downloads uploads $uploads" ]]; then
    echo "bench: reference_scan counted '$(cat "$scratch/stdout")', the log holds $lines lines, $downloads downloads, $uploads uploads" >&2
    exit 1
  fi
  refT=() scanT=()
  for ((i = 0; i < runs; i++)); do
    read -r s _ < <(timed "$dir" 0 taskset -c "$one" "$reference" "$file"); refT+=("$s")
    read -r s _ < <(timed "$dir" 1 taskset -c "$one" "$quillbay"); scanT+=("$s")
  done
  refM=$(median "${refT[@]}")
  scanM=$(median "${scanT[@]}")
  printf '%-8s %10.3f %9.3f %14s %7s\n' "$mix" "$refM" "$scanM" "$(ratio "$scanM" "$refM")" \
    "$(spread "${scanT[@]}")"
done

echo
echo "== what reading each 256 MiB log costs before a line is examined, median of $runs runs"
echo "   (seconds; bench/scan_floor.cpp): read, the file read in 64 KiB blocks; lines, and"
echo "   its CRs counted; rules, and its NUL, Ctrl-Z and lone LF bytes looked for too"
printf '%-8s %8s %8s %8s %8s %13s\n' mix 'wc -l' read lines rules 'rules x wc -l'
for mix in "${mixes[@]}"; do
  dir=$(board 256M "$mix")
  file=$(log 256M "$mix")
  cat "$file" >/dev/null
  wcT=() readT=() linesT=() rulesT=()
  for ((i = 0; i < runs; i++)); do
    read -r s _ < <(timed "$dir" 0 wc -l "$file"); wcT+=("$s")
    read -r s _ < <(timed "$dir" 0 "$floor" read "$file"); readT+=("$s")
    read -r s _ < <(timed "$dir" 0 "$floor" lines "$file"); linesT+=("$s")
    read -r s _ < <(timed "$dir" 0 "$floor" rules "$file"); rulesT+=("$s")
  done
  wcM=$(median "${wcT[@]}")
  rulesM=$(median "${rulesT[@]}")
  printf '%-8s %8.3f %8.3f %8.3f %8.3f %13s\n' "$mix" "$wcM" "$(median "${readT[@]}")" \
    "$(median "${linesT[@]}")" "$rulesM" "$(ratio "$rulesM" "$wcM")"
done

echo
echo "== each 256 MiB log on a pseudo-terminal, median of $runs runs (seconds)"
echo "   script -qefc 'quillbay' (standard output the pty) against"
echo "   script -qefc 'quillbay >/dev/null' (the same run without a terminal)"
printf '%-8s %10s %10s %8s\n' mix 'no screen' 'pty' 'x'
for mix in "${mixes[@]}"; do
  dir=$(board 256M "$mix")
  cat "$(log 256M "$mix")" >/dev/null
  ptyT=() ptyPlainT=()
  for ((i = 0; i < runs; i++)); do
    read -r s _ < <(timed "$dir" 1 script -qefc "exec $quillbay" /dev/null); ptyT+=("$s")
    read -r s _ < <(timed "$dir" 1 script -qefc "exec $quillbay >/dev/null" /dev/null)
    ptyPlainT+=("$s")
  done
  ptyM=$(median "${ptyT[@]}")
  ptyPlainM=$(median "${ptyPlainT[@]}")
  printf '%-8s %10.3f %10.3f %8s\n' "$mix" "$ptyPlainM" "$ptyM" "$(ratio "$ptyM" "$ptyPlainM")"
done

echo
echo "== peak resident size (KiB), stdout not a terminal"
small=$(board 1M mixed)
large=$(board 1G mixed)
cat "$(log 1G mixed)" >/dev/null
read -r _ smallK < <(timed "$small" 1 "$quillbay")
read -r largeS largeK < <(timed "$large" 1 "$quillbay")
read -r largeTwoS largeTwoK < <(timed "$large" 1 taskset -c "$two" "$quillbay")
printf '%-44s %8d\n' "1 MiB log" "$smallK"
printf '%-44s %8d   (scan %.3f s)\n' "1 GiB log" "$largeK" "$largeS"
printf '%-44s %8d   (scan %.3f s)\n' "1 GiB log, taskset -c $two" "$largeTwoK" "$largeTwoS"
printf '%-44s %8d\n' "difference (every processor)" "$((largeK - smallK))"

echo "== finished run of the example board (standard output not a terminal: no holds)"
tiny=$scratch/tiny
rm -rf "$tiny"
cp -r "$root/examples" "$tiny"
tinyT=()
for ((i = 0; i < 3; i++)); do
  read -r s _ < <(timed "$tiny" 0 "$quillbay"); tinyT+=("$s")
done
tinyM=$(median "${tinyT[@]}")
printf '%-44s %8.3f\n' "median of 3 runs" "$tinyM"

echo
echo "== incremental run over a 512 MiB log that gained 1 MiB, against a plain run"
echo "   of a 1 MiB board, both finished (no holds), median of $runs runs (seconds)"
grown=$scratch/board-incremental-512M
mkdir -p "$grown"
printf 'DAILYDL\r\n001\r\n' >"$grown/QUILLBAY.DAT"
small=$scratch/board-plain-1M
mkdir -p "$small"
printf 'DAILYDL\r\n001\r\n' >"$small/QUILLBAY.DAT"
ln -sf "$(log 1M mixed)" "$small/ACTIVITY.001"
# The big log is read once by an incremental run, then gains a mebibyte; each
# timed run starts from the positions of that first run.
cp "$(log 512M mixed)" "$grown/ACTIVITY.001"
rm -f "$grown/QUILLBAY.POS" "$grown/QUILLBAY.HIS"
timed "$grown" 0 "$quillbay" --incremental >/dev/null
cp "$grown/QUILLBAY.POS" "$scratch/recorded.POS"
cp "$grown/QUILLBAY.HIS" "$scratch/recorded.HIS"
cat "$(log 1M mixed)" >>"$grown/ACTIVITY.001"
# Each timed run starts from the first run's positions and history: with the
# history it records the same second night every time.
plainT=() incrementalT=() bareT=()
for ((i = 0; i < runs; i++)); do
  read -r s _ < <(timed "$small" 0 "$quillbay"); plainT+=("$s")
  cp "$scratch/recorded.POS" "$grown/QUILLBAY.POS"
  cp "$scratch/recorded.HIS" "$grown/QUILLBAY.HIS"
  read -r s _ < <(timed "$grown" 0 "$quillbay" --incremental); incrementalT+=("$s")
  cp "$scratch/recorded.POS" "$grown/QUILLBAY.POS"
  read -r s _ < <(timed "$grown" 0 "$quillbay" --incremental --no-history); bareT+=("$s")
done
plainM=$(median "${plainT[@]}")
incrementalM=$(median "${incrementalT[@]}")
bareM=$(median "${bareT[@]}")
read -r wholeS _ < <(timed "$grown" 0 "$quillbay")
printf '%-44s %8.4f\n' "plain run, 1 MiB board" "$plainM"
printf '%-44s %8.4f   (%s x the plain run)\n' "incremental run, 512 MiB + 1 MiB log" \
  "$incrementalM" "$(ratio "$incrementalM" "$plainM")"
printf '%-44s %8.4f   (%s x the plain run)\n' "the same with --no-history" \
  "$bareM" "$(ratio "$bareM" "$plainM")"
printf '%-44s %8.4f\n' "plain run of the whole 513 MiB log, once" "$wholeS"
rm -f "$grown/ACTIVITY.001"

echo
echo "cores (nproc): $(nproc)"
