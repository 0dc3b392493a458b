#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs one of them for
# a bounded time, starting from its seed corpus.
#
#   tools/fuzz.sh TARGET SECONDS     e.g. tools/fuzz.sh dib_file_fuzz 60
#
# TARGET is the name of a fuzz/*_fuzz.cpp file without its extension. The run's
# growing corpus stays in build-fuzz/corpus/TARGET; a crashing input is written
# to build-fuzz/artifacts/TARGET/ and the script exits non-zero. Keep such an
# input under fuzz/regressions/TARGET/ once it is fixed, named NAME.refused or
# NAME.loaded for what the reader must now make of it: the test suite replays
# every file there and checks that outcome and that nothing is left allocated.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 TARGET SECONDS" >&2
    exit 2
fi
target=$1
seconds=$2
case $seconds in
    '' | *[!0-9]*) echo "$0: SECONDS must be a whole number" >&2; exit 2 ;;
esac

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
if [ ! -f "$root/fuzz/$target.cpp" ]; then
    echo "$0: no fuzz target fuzz/$target.cpp" >&2
    exit 2
fi

jobs=${FUZZ_BUILD_JOBS:-2}
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DLUMIVAR_FUZZ=ON -DLUMIVAR_TESTS=OFF -DLUMIVAR_BENCH=OFF >/dev/null
cmake --build "$build" --target "$target" -j "$jobs"

corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts"
seeds=()
[ -d "$root/fuzz/corpus/$target" ] && seeds+=("$root/fuzz/corpus/$target")
[ -d "$root/fuzz/regressions/$target" ] && seeds+=("$root/fuzz/regressions/$target")

# Undefined behaviour counts as a crash; leaks are reported at the end of a run.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}

exec "$build/$target" "$corpus" ${seeds[@]+"${seeds[@]}"} \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=262144 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
