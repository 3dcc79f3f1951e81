// SPDX-License-Identifier: MIT
// Internal entry of the cairo binding, for the binding itself and its tests.
#pragma once

#include "velto-internal.hh"

#include <cairo.h>

namespace velto {

// Draws list at cr's current point in cr's current source; options (may be
// NULL) are the context's cairo font options.  cr's path and current point
// are kept.
void cairo_render_draw_list(cairo_t *cr, const DrawList &list, const cairo_font_options_t *options);

// The outlines of the list's glyphs and the rectangles of its lines and
// boxes, added to cr's path at its current point.
void cairo_path_draw_list(cairo_t *cr, const DrawList &list, const cairo_font_options_t *options);

} // namespace velto
