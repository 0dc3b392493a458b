#!/usr/bin/env bash
# Installs what the tests need (tools/deps.sh --test), builds Lumivar with its
# tests and benchmarks in build, and runs every test. With --sanitize, builds
# in build-asan with AddressSanitizer and UndefinedBehaviorSanitizer instead,
# without the benchmarks.
#
# Tests of the SDL backend need an X display: without DISPLAY they run on an
# Xvfb of their own (tools/xvfb-run-tests.sh). The xscreensaver and Wayland
# tests start their own servers; they leave no user, package or process behind.
# A compiler launcher such as ccache is taken from CMAKE_CXX_COMPILER_LAUNCHER.
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=0
case "${1:-}" in
  "") ;;
  --sanitize) sanitize=1 ;;
  *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
esac

bash tools/deps.sh --test

dir=build
flags=(-DLUMIVAR_TESTS=ON -DLUMIVAR_BENCH=ON)
if [ $sanitize -eq 1 ]; then
  dir=build-asan
  flags=(-DLUMIVAR_TESTS=ON -DLUMIVAR_SANITIZE=ON -DLUMIVAR_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS=suppressions=$PWD/tools/lsan-suppressions.txt:print_suppressions=0
fi
jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
run=()
if [ -z "${DISPLAY:-}" ]; then run=(tools/xvfb-run-tests.sh); fi
"${run[@]}" ctest --test-dir "$dir" --output-on-failure -j"$jobs"
# Each benchmark also runs once, briefly, as a ctest entry labelled bench, so
# that none can rot; `ctest --test-dir build -L bench` runs only those.
