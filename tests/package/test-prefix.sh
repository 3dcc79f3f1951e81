#!/bin/sh
# SPDX-License-Identifier: MIT
# test-prefix.sh SOURCE_DIR BUILD_DIR [PYTHON]
# `make install PREFIX=...` into a scratch prefix, as a newcomer does: the
# build tree keeps its configuration (its cache, and the module paths its
# programs report), and with the introspection data the README's Python
# snippet runs from that prefix (a virtual environment of PYTHON) with
# GI_TYPELIB_PATH alone, no PYTHONPATH or LD_LIBRARY_PATH.
set -eu
src=$1 build=$2 python=${3:-}
fail() { echo "FAIL: $*" >&2; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/velto-prefix.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

cp "$build/CMakeCache.txt" "$tmp/cache.before"
"$build/bin/velto-querymodules" >"$tmp/modules.before" 2>&1 || true
if [ -n "$python" ]; then
    "$python" -m venv --system-site-packages --without-pip "$prefix" >"$tmp/venv.log" 2>&1 ||
        { cat "$tmp/venv.log"; fail "python3 -m venv"; }
fi
make -C "$src" --no-print-directory install BUILD="$build" PREFIX="$prefix" JOBS=2 \
    >"$tmp/install.log" 2>&1 || { tail -30 "$tmp/install.log"; fail "make install PREFIX=$prefix"; }

cmp -s "$tmp/cache.before" "$build/CMakeCache.txt" ||
    { diff "$tmp/cache.before" "$build/CMakeCache.txt" | head -20; fail "make install changed the build tree's configuration"; }
"$build/bin/velto-querymodules" >"$tmp/modules.after" 2>&1 || true
cmp -s "$tmp/modules.before" "$tmp/modules.after" ||
    { diff "$tmp/modules.before" "$tmp/modules.after"; fail "velto-querymodules of the build tree reports other paths"; }
[ -x "$prefix/bin/velto-view" ] || fail "not installed: bin/velto-view"

if [ -n "$python" ]; then
    typelibs=$(find "$prefix" -name Velto-1.0.typelib -path '*/girepository-1.0/*')
    [ -n "$typelibs" ] || fail "not installed: Velto-1.0.typelib"
    # The README's snippet, with cr a pycairo context.
    (cd "$tmp" && env -u PYTHONPATH -u LD_LIBRARY_PATH PYTHONDONTWRITEBYTECODE=1 \
        GI_TYPELIB_PATH="${typelibs%/Velto-1.0.typelib}" "$prefix/bin/python3" -c '
import cairo
cr = cairo.Context(cairo.ImageSurface(cairo.FORMAT_ARGB32, 200, 40))
import gi
gi.require_version("Velto", "1.0"); gi.require_version("VeltoCairo", "1.0")
from gi.repository import Velto, VeltoCairo
layout = Velto.Layout.new(VeltoCairo.font_map_new().create_context())
layout.set_markup("<b>Hello</b> from Python")
VeltoCairo.show_layout(cr, layout)    # cr: a pycairo context
assert layout.get_text() == "Hello from Python", layout.get_text()
assert Velto.FontDescription("Sans 12").get_size() == 12 * Velto.SCALE
layout.set_text("abc", 1000000)
assert layout.get_text() == "abc"
import gi.overrides.Velto as overrides
print(overrides.__file__)
') >"$tmp/python.out" 2>"$tmp/python.err" || { cat "$tmp/python.err"; fail "the README's snippet from the prefix"; }
    case $(cat "$tmp/python.out") in
        "$prefix"/*) ;;
        *) fail "the overrides came from elsewhere: $(cat "$tmp/python.out")" ;;
    esac
fi
echo "ok"
