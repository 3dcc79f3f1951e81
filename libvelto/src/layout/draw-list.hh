// SPDX-License-Identifier: MIT
// The draw list stage (draw-list.cc): what drawing a layout paints.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// Fills impl->draw_list from the positioned lines.
void build_draw_list(LayoutImpl *impl);
// Appends what line paints to out, with the line's left edge at x and its
// top at top.
void draw_line(LayoutImpl *impl, const Line &line, int x, int top, DrawList &out);
// The ink of glyph of font with its origin at (x, y), turned by rotation
// (radians); empty when the font has no extents for it.
VeltoRectangle glyph_ink(const Font *font, uint32_t glyph, double rotation, int x, int y);
// The extents of glyph in font (false: none), and the bounds of extents
// turned by the rotation whose cosine and sine are c and s, placed at the
// glyph origin (x, y).
bool glyph_extents(const Font *font, uint32_t glyph, hb_glyph_extents_t *e);
VeltoRectangle turned_ink(const hb_glyph_extents_t &e, double c, double s, int x, int y);
// Upward shift of a run's baseline: rise plus baseline shifts.
int run_rise(const LayoutImpl *impl, const Run &run);
// The origin (*x, *y) of glyph g of run whose advance box starts at left
// on the baseline (layout coordinates, y down).
void glyph_origin(const Run &run, const Glyph &g, int left, int baseline, int *x, int *y);

} // namespace velto
