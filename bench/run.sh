#!/bin/sh
# Runs every benchmark program of the build.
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
