// SPDX-License-Identifier: MIT
// Internal entry of the Xft binding, for the binding itself and its tests.
#pragma once

#include "velto-internal.hh"

#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>

namespace velto {

// Draws list with draw in color, the layout's top-left corner at (x, y)
// layout units of matrix's drawing space.
void xft_render_draw_list(XftDraw *draw, const XftColor *color, const DrawList &list,
                          const VeltoMatrix &matrix, int x, int y);

} // namespace velto
