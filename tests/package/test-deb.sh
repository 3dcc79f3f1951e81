#!/bin/sh
# SPDX-License-Identifier: MIT
# test-deb.sh SOURCE_DIR OUT_DIR EXAMPLE_DIR CC PYTHON
# Builds the Debian packages with tools/make-deb.sh into OUT_DIR (lintian
# errors fail there), unpacks the four into a scratch root with dpkg -x
# and uses them from it: velto-view draws a picture, the C example builds
# against libvelto-dev with pkg-config and runs, and Python loads the
# typelibs and the overrides.
set -eu
src=$1 out=$2 example=$3 cc=$4 python=$5
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$src" && sh tools/make-deb.sh "$out" 2) || fail "make-deb.sh"
arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velto-deb.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
for p in libvelto1 libvelto-dev gir1.2-velto-1.0 velto-tools; do
    deb=$(ls "$out/${p}_"*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || fail "no package $p"
    dpkg -x "$deb" "$root" || fail "dpkg -x $deb"
done
lib=$root/usr/lib/$arch

# What each package holds, where Debian wants it.
for f in usr/bin/velto-view usr/bin/velto-querymodules usr/share/man/man1/velto-view.1.gz \
         usr/share/man/man1/velto-querymodules.1.gz usr/lib/$arch/velto-view/velto-view-x.so \
         usr/lib/$arch/velto-view/velto-view-batch.so \
         usr/lib/$arch/libvelto.so.1 usr/lib/$arch/libvelto-cairo.so.1 usr/lib/$arch/libvelto-xft.so.1 \
         usr/lib/$arch/libvelto-x.so.1 usr/lib/$arch/pkgconfig/velto-cairo.pc \
         usr/include/velto-1.0/velto/velto.h usr/share/gir-1.0/Velto-1.0.gir \
         usr/lib/$arch/girepository-1.0/Velto-1.0.typelib usr/lib/$arch/girepository-1.0/VeltoCairo-1.0.typelib \
         usr/lib/python3/dist-packages/gi/overrides/Velto.py usr/share/doc/velto/Velto-1.0/index.html \
         usr/share/doc/velto/Velto-1.0/markup.html usr/share/doc/velto/Velto-1.0/markup/tags.png \
         usr/share/doc/velto/VeltoCairo-1.0/index.html; do
    [ -e "$root/$f" ] || fail "not in the packages: $f"
done
# (dh_compress may compress the longer texts.)
for f in NEWS.md markup.md; do
    ls "$root/usr/share/doc/velto/$f"* >/dev/null 2>&1 || fail "not in the packages: $f"
done
# The packaged libraries share the system's C++ runtime and declare ICU,
# which they open by name.
readelf -d "$lib/libvelto.so.1" | grep -q 'NEEDED.*libstdc++' || fail "libvelto links no shared libstdc++"
depends=$(dpkg-deb -f "$(ls "$out"/libvelto1_*.deb)" Depends)
icu=$(pkg-config --modversion icu-uc | cut -d. -f1)
case $depends in *libicu$icu*) ;; *) fail "libvelto1 does not depend on ICU: $depends" ;; esac
case $depends in *libstdc++6*) ;; *) fail "libvelto1 does not depend on libstdc++6: $depends" ;; esac
echo "libvelto1 Depends: $depends"
export LD_LIBRARY_PATH="$lib"

check_png() {
    [ -f "$1" ] || fail "$2: no picture"
    head -c 8 "$1" | od -An -c | grep -q 'P   N   G' || fail "$2: not a PNG"
    [ "$(wc -c <"$1")" -gt 1500 ] || fail "$2: the picture has no text"
}

"$root/usr/bin/velto-view" -q -o "$tmp/view.png" --markup --text "Packaged <b>velto-view</b>" ||
    fail "the packaged velto-view"
check_png "$tmp/view.png" velto-view
"$root/usr/bin/velto-view" --version | grep -q 1.30 || fail "velto-view --version"

export PKG_CONFIG_PATH="$lib/pkgconfig"
flags=$(pkg-config --cflags --libs velto-cairo) || fail "pkg-config velto-cairo"
case $flags in *"$root"*) ;; *) fail "pkg-config does not point into the root: $flags" ;; esac
# shellcheck disable=SC2086
"$cc" -o "$tmp/hello" "$example/hello-cairo.c" $flags || fail "building the example against libvelto-dev"
"$tmp/hello" "$tmp/hello.png" || fail "the example"
check_png "$tmp/hello.png" example

PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
    GI_TYPELIB_PATH="$lib/girepository-1.0" "$python" -c '
import gi
gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
from gi.repository import Velto, VeltoCairo
layout = Velto.Layout.new(VeltoCairo.font_map_new().create_context())
layout.set_text("two\nlines")
assert layout.get_line_count() == 2, layout.get_line_count()
print("introspection:", Velto.version_string())
' || fail "the packaged typelibs or overrides"
echo ok
