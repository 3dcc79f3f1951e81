#!/bin/sh
# SPDX-License-Identifier: MIT
# Instruction counts (callgrind) of one line rendered to PNG: velto-view
# against hb-view (the same font file and size, no fontconfig) and fc-match
# (fontconfig's own start-up), and the ratio of velto-view to the two
# together.  Then --version and --help of velto-view against hb-view's.
# Unlike wall times, the counts hardly move between runs.  Needs valgrind.
#   bench/instructions.sh [BUILD_DIR]
set -e
. "$(dirname "$0")/one-line.sh"

# The total of events of one callgrind run of the command.
count() {
    valgrind --tool=callgrind --callgrind-out-file="$OUT/cg.out" "$@" >/dev/null 2>&1 ||
        { echo "failed under valgrind: $*" >&2; exit 1; }
    sed -n 's/^summary: *//p' "$OUT/cg.out"
}

velto=$(count "$BUILD/bin/velto-view" -q --font 'DejaVu Sans 12' -o "$OUT/velto.png" --text "$LINE")
hb=$(count hb-view --font-size=16 --output-file="$OUT/hb.png" "$FONT" "$LINE")
fc=$(count fc-match 'DejaVu Sans')
velto_version=$(count "$BUILD/bin/velto-view" --version)
hb_version=$(count hb-view --version)
velto_help=$(count "$BUILD/bin/velto-view" --help)
hb_help=$(count hb-view --help)

awk -v v="$velto" -v h="$hb" -v f="$fc" -v vv="$velto_version" -v hv="$hb_version" \
    -v vh="$velto_help" -v hh="$hb_help" 'BEGIN {
    printf "instructions, one line to PNG:\n"
    printf "  %-22s %12d\n", "velto-view", v
    printf "  %-22s %12d\n", "hb-view", h
    printf "  %-22s %12d\n", "fc-match", f
    printf "ratio velto-view / (fc-match + hb-view):  %.3f\n", v / (f + h)
    printf "instructions, --version and --help:\n"
    printf "  %-22s %12d\n", "velto-view --version", vv
    printf "  %-22s %12d\n", "hb-view --version", hv
    printf "  %-22s %12d\n", "velto-view --help", vh
    printf "  %-22s %12d\n", "hb-view --help", hh
    printf "ratio --version: %.2f, --help: %.2f\n", vv / hv, vh / hh
}'
