#!/usr/bin/env bash
# Builds Lumivar and runs every test. With --sanitize, builds in build-asan
# with AddressSanitizer and UndefinedBehaviorSanitizer instead.
# Tests of the SDL backend need an X display: without DISPLAY they run on an
# Xvfb of their own (tools/xvfb-run-tests.sh), and are skipped when there is
# no Xvfb either.
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=()
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags=(-DLUMIVAR_SANITIZE=ON -DLUMIVAR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tools/lsan-suppressions.txt:print_suppressions=0
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$(nproc)"
run=()
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then run=(tools/xvfb-run-tests.sh); fi
"${run[@]}" ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
