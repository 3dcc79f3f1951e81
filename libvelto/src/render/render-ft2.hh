// SPDX-License-Identifier: MIT
// Internal entry of the FT2 binding, for the binding itself and its tests.
#pragma once

#include "velto-internal.hh"

namespace velto {

// Draws list into bitmap (8-bit grey, coverage added with saturation) with
// the layout's top-left corner at (x, y) of matrix's drawing space.
void ft2_render_draw_list(FT_Bitmap *bitmap, const DrawList &list, const VeltoMatrix &matrix, int x,
                          int y);

} // namespace velto
