#!/bin/sh
# SPDX-License-Identifier: MIT
# test-man-tree.sh TREE_MAN_DIR MADE_DIR: each page of the source tree
# (man/NAME.1) is the one made from man/NAME.1.in for the default prefix
# (MADE_DIR/NAME.1), and it renders with man -l from the tree.
set -eu
tree=$1 made=$2
status=0
for page in velto-view.1 velto-querymodules.1; do
    if ! cmp -s "$tree/$page" "$made/$page"; then
        echo "FAIL: man/$page is not the page man/$page.in makes; after editing the .in file:"
        echo "  cp $made/$page $tree/$page"
        diff "$made/$page" "$tree/$page" | head -20
        status=1
    fi
    (cd "$tree/.." && MANWIDTH=80 MAN_DISABLE_SECCOMP=1 man -l "man/$page" >/dev/null 2>&1) ||
        { echo "FAIL: man -l man/$page"; status=1; }
done
[ $status = 0 ] && echo "ok"
exit $status
