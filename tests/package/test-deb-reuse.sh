#!/bin/sh
# SPDX-License-Identifier: MIT
# test-deb-reuse.sh SOURCE_DIR OUT_DIR: after the packages of OUT_DIR were
# built from the tree as it is, tools/make-deb.sh keeps them (no new build)
# and says where they are.
set -eu
src=$1 out=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -f "$out/source.sha256" ] || fail "no packages built in $out"
before=$(ls -l --time-style=full-iso "$out"/*.deb)
said=$(cd "$src" && sh tools/make-deb.sh "$out" 2) || fail "make-deb.sh"
case $said in
    *"make-deb.sh: packages in "*"(up to date with the source tree)"*) ;;
    *) echo "$said"; fail "make-deb.sh did not keep the packages of an unchanged tree" ;;
esac
[ "$(ls -l --time-style=full-iso "$out"/*.deb)" = "$before" ] || fail "the packages were made again"
echo "ok"
