#!/usr/bin/env bash
# Runs the window manager's differential test over many seeds: random
# sequences of window operations, after each of which the screen must equal
# the windows painted afresh. The test suite runs a few seeds; this runs more.
#
#   tools/window-oracle.sh SEEDS [FIRST [STEPS]]    e.g. tools/window-oracle.sh 5000
#
# FIRST is the first seed (1), STEPS the operations per seed (40). A failure
# prints its seed and the shortest sequence of operations that still fails;
# save those lines to a file and run them again, with the pictures of the
# screen and of the fresh repaint written to a folder, with
#
#   LUMIVAR_ORACLE_REPLAY=FILE LUMIVAR_ORACLE_PICTURES=DIR [LUMIVAR_ORACLE_PALETTE=1] \
#       build/lumivar_tests --gtest_filter='RepaintOracle.*'
#
# (LUMIVAR_ORACLE_PALETTE=1 for a seed the report says ran in 256 colours;
# LUMIVAR_ORACLE_TRACE=1 prints the windows before and after each step). Set
# LUMIVAR_BUILD to use another build folder than build/.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 SEEDS [FIRST [STEPS]]" >&2
    exit 2
fi
for n in "$@"; do
    case $n in
        '' | *[!0-9]*) echo "$0: SEEDS, FIRST and STEPS are whole numbers" >&2; exit 2 ;;
    esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LUMIVAR_BUILD:-$root/build}
if [ ! -x "$build/lumivar_tests" ]; then
    echo "$0: no $build/lumivar_tests: build it first (cmake --build build --target lumivar_tests)" >&2
    exit 2
fi
LUMIVAR_ORACLE_SEEDS=$1 LUMIVAR_ORACLE_FIRST_SEED=${2:-1} LUMIVAR_ORACLE_STEPS=${3:-40} \
    exec "$build/lumivar_tests" --gtest_filter='RepaintOracle.*'
