#!/bin/sh
# SPDX-License-Identifier: MIT
# Whole-process timings of one line rendered to PNG: velto-view against
# HarfBuzz's hb-view and ImageMagick's `convert label:` with the same font
# file and size (DejaVu Sans, 12 points at 96 dpi = 16 pixels), with
# fontconfig's own start-up (fc-match) as the reference floor; then
# --version and --help against hb-view's.  Then the in-process floor of
# shaping and drawing a 10 KB paragraph against velto's per-run cost (the
# median of 7 repetitions).  Needs hyperfine.
#   bench/compare.sh [BUILD_DIR]
set -e
. "$(dirname "$0")/one-line.sh"

hyperfine --warmup 3 --min-runs 20 --export-json "$OUT/times.json" -N \
    -n velto-view "$BUILD/bin/velto-view -q --font 'DejaVu Sans 12' -o $OUT/velto.png --text '$LINE'" \
    -n hb-view "hb-view --font-size=16 --output-file=$OUT/hb.png $FONT '$LINE'" \
    -n convert "convert -font $FONT -pointsize 12 -density 96 label:'$LINE' $OUT/im.png" \
    -n fc-match "fc-match 'DejaVu Sans'" >/dev/null
hyperfine --warmup 3 --min-runs 40 --export-json "$OUT/start.json" -N \
    -n velto-version "$BUILD/bin/velto-view --version" \
    -n hb-version "hb-view --version" \
    -n velto-help "$BUILD/bin/velto-view --help" \
    -n hb-help "hb-view --help" >/dev/null

python3 - "$OUT/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
v = runs["velto-view"]
print("whole process, one line to PNG (mean seconds):")
for name, t in runs.items():
    print("  %-10s %8.4f s" % (name, t))
print("ratio velto-view / hb-view:   %.2f" % (v / runs["hb-view"]))
print("ratio velto-view / convert:   %.2f" % (v / runs["convert"]))
print("ratio velto-view / fc-match:  %.2f" % (v / runs["fc-match"]))
print("ratio velto-view / (fc-match + hb-view): %.2f" % (v / (runs["fc-match"] + runs["hb-view"])))
PY
python3 - "$OUT/start.json" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
print("start-up (mean seconds): velto-view --version %.4f, hb-view --version %.4f, ratio %.2f"
      % (runs["velto-version"], runs["hb-version"], runs["velto-version"] / runs["hb-version"]))
print("                         velto-view --help    %.4f, hb-view --help    %.4f, ratio %.2f"
      % (runs["velto-help"], runs["hb-help"], runs["velto-help"] / runs["hb-help"]))
PY

# Repetitions of the two interleaved, so that both see the same load.
"$BUILD/bin/bench-floor" --benchmark_format=json --benchmark_min_time=0.5 \
    --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true >"$OUT/floor.json" 2>/dev/null
python3 - "$OUT/floor.json" <<'PY'
import json, sys
b = {x["name"].split("/")[0]: x["real_time"] for x in json.load(open(sys.argv[1]))["benchmarks"]
     if x.get("aggregate_name") == "median"}
f, v = b["BM_FloorShapeAndDraw"], b["BM_VeltoLayoutAndDraw"]
print("per run, 10 KB wrapped paragraph: floor %.3f ms, velto %.3f ms, ratio %.2f" % (f, v, v / f))
PY
