// SPDX-License-Identifier: MIT
// Internal entry of the core X binding, for the binding itself and its tests.
#pragma once

#include "velto-internal.hh"

#include <X11/Xlib.h>

namespace velto {

// Draws list's glyphs and decorations into drawable in gc's foreground,
// the layout's top-left corner at pixel (x, y).
void x_render_draw_list(Display *display, Drawable drawable, GC gc, const DrawList &list, int x,
                        int y);

} // namespace velto
