#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian packages (libvelto1, libvelto-dev, gir1.2-velto-1.0,
# velto-tools) from a copy of the source tree:
#
#   sh tools/make-deb.sh OUT_DIR [JOBS]       (run from the source tree)
#
# OUT_DIR/velto-<version>/ holds the copy (the files git knows, as they are
# on disk, or everything but build trees outside git), built with
# dpkg-buildpackage -b -us -uc; the .deb files, .buildinfo and .changes
# land in OUT_DIR, and lintian checks the packages (an error fails).
# Packages built from the same files (OUT_DIR/source.sha256 holds their
# checksum) are kept as they are.
set -eu
out=$1
jobs=${2:-2}
[ -f debian/control ] && [ -f CMakeLists.txt ] || { echo "make-deb.sh: run from the source tree" >&2; exit 1; }
version=$(dpkg-parsechangelog -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The files the packages are built from, NUL-separated.
sources() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z --cached --others --exclude-standard |
            xargs -0 sh -c 'for f; do [ -f "$f" ] && printf "%s\0" "$f"; done; true' -
    else
        find . \( -name 'build*' -o -name .git \) -prune -o -type f -print0
    fi
}
stamp=$(sources | LC_ALL=C sort -z | xargs -0 sha256sum | sha256sum | cut -d' ' -f1)
if [ -f "$out/source.sha256" ] && [ "$(cat "$out/source.sha256")" = "$stamp" ] &&
   ls "$out"/*.deb >/dev/null 2>&1 && [ -f "$out/lintian.log" ]; then
    ls "$out"/*.deb
    echo "make-deb.sh: packages in $out (up to date with the source tree)"
    exit 0
fi

rm -rf "$out"/velto-* "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo "$out"/lintian.log \
    "$out/source.sha256"
copy=$out/velto-$version
mkdir -p "$copy"
sources | tar --null -T - -cf - | tar -xf - -C "$copy"
(cd "$copy" && DEB_BUILD_OPTIONS="parallel=$jobs nocheck" dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1 ||
    { tail -50 "$out/build.log"; echo "make-deb.sh: dpkg-buildpackage failed (see $out/build.log)" >&2; exit 1; }
ls "$out"/*.deb
# Lintian: errors fail; warnings are shown.
lintian --fail-on error "$out"/*.changes >"$out/lintian.log" 2>&1 || {
    cat "$out/lintian.log"; echo "make-deb.sh: lintian reports errors" >&2; exit 1; }
cat "$out/lintian.log"
echo "$stamp" >"$out/source.sha256"
echo "make-deb.sh: packages in $out"
