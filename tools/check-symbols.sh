#!/bin/sh
# SPDX-License-Identifier: MIT
# Compares what each shared library exports with its list in
# libvelto/symbols/<soname>.symbols: a symbol that disappears breaks the
# programs linked against it, and one that appears unlisted widens the
# interface by accident.  Either fails.
#
#   sh tools/check-symbols.sh BUILD_DIR [--update]
#
# --update rewrites the lists from the built libraries (for a deliberate
# addition; review the diff before committing it).
set -eu
build=$1
update=${2:-}
src=$(cd "$(dirname "$0")/.." && pwd)
lists=$src/libvelto/symbols
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velto-symbols.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
checked=0
for list in "$lists"/*.symbols; do
    soname=$(basename "$list" .symbols)
    lib=$build/lib/$soname
    [ -f "$lib" ] || { echo "FAIL: $soname is not built (no $lib)" >&2; failed=1; continue; }
    # A file left by an earlier build under an old name is not the library.
    built_soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    if [ "$built_soname" != "$soname" ]; then
        echo "FAIL: $lib has the soname '$built_soname', not $soname" >&2
        failed=1
        continue
    fi
    # The symbol and its version node, e.g. velto_layout_new@@VELTO_0.
    nm -D --defined-only --with-symbol-versions "$lib" | awk '{ print $NF }' | LC_ALL=C sort >"$tmp/built"
    grep -v '^#' "$list" | LC_ALL=C sort >"$tmp/listed"
    checked=$((checked + 1))
    if [ "$update" = --update ]; then
        { grep '^#' "$list"; cat "$tmp/built"; } >"$tmp/new" && cat "$tmp/new" >"$list"
        continue
    fi
    gone=$(LC_ALL=C comm -23 "$tmp/listed" "$tmp/built")
    new=$(LC_ALL=C comm -13 "$tmp/listed" "$tmp/built")
    if [ -n "$gone" ]; then
        echo "FAIL: $soname no longer exports:" >&2
        printf '  %s\n' $gone >&2
        failed=1
    fi
    if [ -n "$new" ]; then
        echo "FAIL: $soname exports symbols its list lacks (add them to $list," >&2
        echo "or run sh tools/check-symbols.sh $build --update):" >&2
        printf '  %s\n' $new >&2
        failed=1
    fi
done
# Every shared library of ours has a list.
for lib in "$build"/lib/lib*.so.*; do
    case ${lib##*.so.} in *.*) continue ;; esac # the soname's link, not the file
    [ -f "$lists/$(basename "$lib").symbols" ] ||
        { echo "FAIL: $(basename "$lib") has no list in libvelto/symbols" >&2; failed=1; }
done
[ "$checked" -gt 0 ] || { echo "FAIL: no lists in $lists" >&2; exit 1; }
[ "$failed" = 0 ] && echo "ok: $checked libraries export what their lists name"
exit $failed
