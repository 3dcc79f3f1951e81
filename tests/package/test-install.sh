#!/bin/sh
# SPDX-License-Identifier: MIT
# test-install.sh BUILD_DIR EXAMPLE_DIR PREFIX LIBDIR CMAKE CC [CFLAGS [PYTHON]]
# Installs BUILD_DIR under a temporary DESTDIR, then builds and runs the
# example against that tree, once through find_package(Velto) and once
# through pkg-config.  Each run must write a PNG with ink in it.
set -eu
build=$1 example=$2 prefix=$3 libdir=$4 cmake=$5 cc=$6
# A sanitizer build's libraries need the programs built with the same runtime.
cflags=${7:-}
# With the introspection data installed: the Python with python3-gi.
python=${8:-}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/velto-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root$prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

# DESTDIR: the libraries' cache is left alone, and the pkg-config and CMake
# files must find their prefix from where they lie.
DESTDIR=$tmp/root "$cmake" --install "$build" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; fail "install"; }
for f in "$libdir/cmake/Velto/VeltoConfig.cmake" "$libdir/cmake/Velto/VeltoConfigVersion.cmake" \
         "$libdir/pkgconfig/velto-cairo.pc" include/velto-1.0/velto/velto.h \
         include/velto-1.0/velto/velto-version.h; do
    [ -f "$root/$f" ] || fail "not installed: $f"
done
export LD_LIBRARY_PATH="$root/$libdir"

# An ink check without image tools: a PNG of a blank page compresses to a
# few hundred bytes, one with a line of text to several times that.
check_png() {
    [ -f "$1" ] || fail "$2: no picture"
    head -c 8 "$1" | od -An -c | grep -q 'P   N   G' || fail "$2: not a PNG"
    size=$(wc -c <"$1")
    [ "$size" -gt 1500 ] || fail "$2: the picture has no text ($size bytes)"
}

# find_package(Velto)
"$cmake" -S "$example" -B "$tmp/cmake-build" -DCMAKE_PREFIX_PATH="$root" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_EXE_LINKER_FLAGS="$cflags" >"$tmp/cmake.log" 2>&1 || { cat "$tmp/cmake.log"; fail "cmake configure"; }
"$cmake" --build "$tmp/cmake-build" >"$tmp/cmake-build.log" 2>&1 ||
    { cat "$tmp/cmake-build.log"; fail "cmake build"; }
out=$("$tmp/cmake-build/hello-cairo" "$tmp/cmake.png") || fail "the CMake-built program failed"
echo "find_package: $out"
check_png "$tmp/cmake.png" find_package

# pkg-config, with the tree's own files first and no others of ours.
export PKG_CONFIG_PATH="$root/$libdir/pkgconfig"
flags=$(pkg-config --cflags --libs velto-cairo) || fail "pkg-config velto-cairo"
case $flags in *"$root"*) ;; *) fail "pkg-config does not point into the tree: $flags" ;; esac
# shellcheck disable=SC2086
"$cc" $cflags -o "$tmp/hello-pc" "$example/hello-cairo.c" $flags || fail "pkg-config build"
out=$("$tmp/hello-pc" "$tmp/pc.png") || fail "the pkg-config-built program failed"
echo "pkg-config: $out"
check_png "$tmp/pc.png" pkg-config
cmp -s "$tmp/cmake.png" "$tmp/pc.png" || fail "the two builds draw different pictures"

if [ -n "$python" ]; then
    for f in share/gir-1.0/Velto-1.0.gir share/gir-1.0/VeltoCairo-1.0.gir \
             "$libdir/girepository-1.0/Velto-1.0.typelib" "$libdir/girepository-1.0/VeltoCairo-1.0.typelib"; do
        [ -f "$root/$f" ] || fail "not installed: $f"
    done
    # The overrides lie in gi/overrides under a directory of Python's path.
    overrides=$(find "$root" -path '*/gi/overrides/Velto.py')
    [ -n "$overrides" ] && [ -f "${overrides%/Velto.py}/VeltoCairo.py" ] ||
        fail "not installed: the PyGObject overrides"
    site=${overrides%/gi/overrides/Velto.py}
    # Installed for real under /usr or /usr/local, they lie on the path of
    # the system's Python.
    case $prefix in
        /usr|/usr/local)
            "$python" -c 'import sys; sys.exit(sys.argv[1] not in sys.path)' "${site#"$tmp/root"}" ||
                fail "the overrides in ${site#"$tmp/root"} are not on the path of $python" ;;
    esac
    PYTHONPATH="$site" PYTHONDONTWRITEBYTECODE=1 GI_TYPELIB_PATH="$root/$libdir/girepository-1.0" "$python" -c '
import gi
gi.require_version("Velto", "1.0")
gi.require_version("VeltoCairo", "1.0")
from gi.repository import Velto, VeltoCairo
layout = Velto.Layout.new(VeltoCairo.font_map_new().create_context())
layout.set_text("two\nlines", -1)
assert layout.get_line_count() == 2, layout.get_line_count()
layout.set_text("one", 1000)
assert layout.get_text() == "one", layout.get_text()
assert [line.length for line in layout] == [3]
assert Velto.FontDescription("Sans 12").get_size() == 12 * Velto.SCALE
print("introspection:", Velto.version_string())
' || fail "the installed typelibs or overrides do not load"
fi
echo "ok"
