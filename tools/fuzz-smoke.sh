#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each over its seed corpus for a bounded time, two at a time.
#   tools/fuzz-smoke.sh             30 s per target
#   QUILLBAY_FUZZ_SECONDS=600 tools/fuzz-smoke.sh   a longer run
# A crash stops the run with a non-zero status; the input that caused it is left
# under build/fuzz/fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${QUILLBAY_FUZZ_SECONDS:-30}"
cmake --preset fuzz -DQUILLBAY_FUZZ_SECONDS="$seconds" >/dev/null
cmake --build --preset fuzz
ctest --test-dir build/fuzz/fuzz --output-on-failure --parallel 2
