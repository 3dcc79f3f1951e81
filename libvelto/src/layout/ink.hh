// SPDX-License-Identifier: MIT
// The ink stage (ink.cc): ink rectangles of glyphs, lines and layouts.
#pragma once

#include "layout/layout-internal.hh"

namespace velto {

// The ink of glyph of font with its origin at (x, y), turned by rotation
// (radians); empty when the font has no extents for it.
VeltoRectangle glyph_ink(const Font *font, uint32_t glyph, double rotation, int x, int y);
// The ink rectangle of a positioned line, relative to its start on the
// baseline (see Line::ink), and of the whole layout in layout
// coordinates; measured on first use.
const VeltoRectangle &line_ink(LayoutImpl *impl, Line &line);
const VeltoRectangle &layout_ink(LayoutImpl *impl);

} // namespace velto
