#!/bin/sh
# SPDX-License-Identifier: MIT
# Renders the sample text to demo.png with no display.
set -e
BUILD=${1:-build}
"$BUILD/bin/velto-view" --version
"$BUILD/bin/velto-view" -q --markup -o demo.png --width 400 --header \
    --text "$(cat tools/demo.txt)"
echo "Wrote demo.png"
