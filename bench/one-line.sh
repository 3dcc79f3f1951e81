# SPDX-License-Identifier: MIT
# Set-up shared by the whole-process comparisons (sourced): the build
# directory, the test suite's fonts, the font file and the line they
# render, and a scratch folder removed at exit.
BUILD=${1:-build}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
export FONTCONFIG_FILE="$ROOT/tests/fonts.conf"
FONT=$(fc-match -f '%{file}' "DejaVu Sans")
LINE="The quick brown fox jumps over the lazy dog"
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
