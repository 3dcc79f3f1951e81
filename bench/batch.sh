#!/bin/sh
# SPDX-License-Identifier: MIT
# Labels in bulk, whole commands timed side by side by farm-bench (paired
# runs, medians): velto-view --batch --jobs 8 against xargs -P 8 with one
# velto-view per label, and --jobs 1 against one velto-view per label run
# one after another; then the resident memory of a 100,000-job batch at
# 1,000, 10,000 and 100,000 jobs.  The outputs go to a tmpfs folder
# (/dev/shm) unless BATCH_BENCH_DIR names another.
#   bench/batch.sh [BUILD_DIR] [LABELS] [SEQUENTIAL_LABELS] [MEMORY_JOBS]
set -e
BUILD=$(cd "${1:-build}" && pwd)
LABELS=${2:-10000}
SEQUENTIAL=${3:-1000}
MEMORY_JOBS=${4:-100000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export FONTCONFIG_FILE="$ROOT/tests/fonts.conf"
VIEW="$BUILD/bin/velto-view"
BASE=${BATCH_BENCH_DIR:-/dev/shm}
[ -d "$BASE" ] || BASE=${TMPDIR:-/tmp}
OUT=$(mktemp -d "$BASE/velto-batch-bench.XXXXXX")
trap 'rm -rf "$OUT"' EXIT
mkdir "$OUT/b" "$OUT/x" "$OUT/b1" "$OUT/x1"
JOBS=/usr/bin/python3
$JOBS "$ROOT/bench/batch-jobs.py" "$LABELS" "$OUT/jobs.jsonl" "$OUT/args.bin" "$OUT/b" "$OUT/x"
$JOBS "$ROOT/bench/batch-jobs.py" "$SEQUENTIAL" "$OUT/jobs1.jsonl" "$OUT/args1.bin" "$OUT/b1" "$OUT/x1"
echo "cores: $(nproc); load: $(cut -d' ' -f1-3 /proc/loadavg); outputs in $BASE"

echo "== $LABELS labels: velto-view --batch --jobs 8 (A) vs xargs -P 8, one velto-view per label (B)"
farm-bench -n 3 --timeout 900 \
    --vs "sh -c 'xargs -0 -n 6 -P 8 $VIEW < $OUT/args.bin'" \
    -- sh -c "exec '$VIEW' --batch '$OUT/jobs.jsonl' --jobs 8 -q > /dev/null"

echo "== $SEQUENTIAL labels: velto-view --batch --jobs 1 (A) vs one velto-view per label in turn (B)"
farm-bench -n 3 --timeout 900 \
    --vs "sh -c 'xargs -0 -n 6 -P 1 $VIEW < $OUT/args1.bin'" \
    -- sh -c "exec '$VIEW' --batch '$OUT/jobs1.jsonl' --jobs 1 -q > /dev/null"

echo "== resident memory of one batch of $MEMORY_JOBS jobs (--jobs 8, 1,000 output names)"
mkdir "$OUT/m"
$JOBS "$ROOT/bench/batch-jobs.py" "$MEMORY_JOBS" "$OUT/jobsm.jsonl" /dev/null "$OUT/m" "$OUT/m" 1000
$JOBS "$ROOT/bench/batch-memory.py" "$VIEW" "$OUT/jobsm.jsonl" 1000 10000 "$MEMORY_JOBS"
