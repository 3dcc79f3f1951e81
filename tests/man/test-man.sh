#!/bin/sh
# SPDX-License-Identifier: MIT
# test-man.sh MAN_DIR: each page renders with man -l and with groff, with
# every warning on and none given, and holds every option of its
# program's --help-all (in the rendered text, as a reader sees it).
set -eu
mandir=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velto-man.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
status=0
for prog in velto-view velto-querymodules; do
    page=$mandir/$prog.1
    MANWIDTH=80 MAN_DISABLE_SECCOMP=1 man --warnings=all -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err" ||
        { echo "FAIL: man -l $page"; cat "$tmp/man.err"; status=1; continue; }
    groff -k -man -Tutf8 -ww -z "$page" 2>>"$tmp/man.err"
    if [ -s "$tmp/man.err" ]; then
        echo "FAIL: $prog.1 renders with warnings:"; cat "$tmp/man.err"; status=1
    fi
    # man pipes through col; without a terminal there is no bold or
    # underline left.  Hyphens may come out as U+2010 or U+2212.
    groff -k -man -Tutf8 -P-cbou "$page" >"$tmp/page.txt" 2>/dev/null
    grep -q "NAME" "$tmp/man.txt" || { echo "FAIL: man -l $prog.1 shows no NAME section"; status=1; }
    "$VELTO_BIN/$prog" --help-all >"$tmp/help.txt" 2>/dev/null || "$VELTO_BIN/$prog" --help >"$tmp/help.txt"
    # Every option of a help line must head an entry of the page, with its
    # short form as the help shows it ("-o, --output").
    sed -n 's/^  *\(-[a-zA-Z0-9], \)\{0,1\}\(--[a-zA-Z0-9-]*\).*/\1\2/p' "$tmp/help.txt" >"$tmp/options"
    [ -s "$tmp/options" ] || { echo "FAIL: no options read from $prog --help-all"; status=1; }
    while read -r opt; do
        if ! grep -q -e "^ \{1,8\}$opt\([= ]\|$\)" "$tmp/page.txt"; then
            echo "FAIL: $prog.1 has no entry for $opt"; status=1
        fi
    done <"$tmp/options"
    # And its help text, as the page reads without line breaks or hyphens.
    groff -k -man -Tutf8 -P-cbou -rLL=2000n -rHY=0 "$page" 2>/dev/null | tr -s ' ' >"$tmp/flat.txt"
    sed -n 's/^  *-.*   *\([A-Z].*\)$/\1/p' "$tmp/help.txt" | sed 's/ *$//' >"$tmp/texts"
    while read -r text; do
        grep -q -F -e "$text" "$tmp/flat.txt" || { echo "FAIL: $prog.1 lacks the help text \"$text\""; status=1; }
    done <"$tmp/texts"
    for section in SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
        grep -q "^$section" "$tmp/page.txt" || { echo "FAIL: $prog.1 has no $section section"; status=1; }
    done
done
for word in VELTO_RC_FILE VELTO_LIBDIR XDG_CONFIG_HOME DISPLAY veltorc .svg .pdf .eps .pgm; do
    grep -q -- "$word" "$mandir/velto-view.1" || { echo "FAIL: velto-view.1 does not mention $word"; status=1; }
done
[ $status = 0 ] && echo "ok"
exit $status
