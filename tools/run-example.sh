#!/usr/bin/env bash
# Builds QUILLBAY (quietly: the build's log is shown only when it fails) and
# runs it on a copy of the example board in examples/, so the checkout stays
# clean; then shows the report it wrote and says where the board is. Boards
# left by earlier runs (/tmp/quillbay-example.*, yours only) are removed first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
log="$(mktemp /tmp/quillbay-build.XXXXXX)"
echo "Building QUILLBAY (cmake --preset release; cmake --build --preset release) ..."
if ! { cmake --preset release && cmake --build --preset release; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "the build failed; its log is $log" >&2
  exit 1
fi
rm -f -- "$log"
find /tmp -maxdepth 1 -type d -name 'quillbay-example.*' -user "$(id -u)" \
  -exec rm -rf -- {} +
board="$(mktemp -d /tmp/quillbay-example.XXXXXX)"
cp "$root"/examples/QUILLBAY.DAT "$root"/examples/activity.001 "$root"/examples/ACTIVITY.00[23] "$board"/
cd "$board"
status=0
"$root/build/release/quillbay" || status=$?
ls -l "$board"
if [[ -x "$root/build/release/quillbay-view" && -f DAILYDL.BBS ]]; then
  "$root/build/release/quillbay-view" DAILYDL.BBS
fi
echo
echo "quillbay exited with status $status; the board it ran on is $board"
exit "$status"
