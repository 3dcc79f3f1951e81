#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs every benchmark program of the build, then the whole-process
# comparisons: instruction counts (needs valgrind) and wall times (needs
# hyperfine).
set -e
BUILD=${1:-build}
export FONTCONFIG_FILE="$(pwd)/tests/fonts.conf"
for b in "$BUILD"/bin/bench-*; do
    [ -x "$b" ] || continue
    # The soak runs for minutes: alone, by hand (bench/README.md).
    [ "$(basename "$b")" = bench-soak ] && continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
done
if command -v valgrind >/dev/null; then
    echo "== instructions.sh"
    sh "$(dirname "$0")/instructions.sh" "$BUILD"
fi
if command -v hyperfine >/dev/null; then
    echo "== compare.sh"
    sh "$(dirname "$0")/compare.sh" "$BUILD"
fi
