// SPDX-License-Identifier: MIT
// The item shaping stage (item-shaping.cc): glyphs of items.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// Shapes the bytes [offset, offset + length) of item's text as one item,
// appending the glyphs to out in visual order (used for whole items, for
// pieces of items and for the ellipsis).
void shape_item_text(LayoutImpl *impl, const Item &item, int offset, int length,
                     std::vector<Glyph> &out);
// Shapes every item of p and sets p.char_width from their glyphs; counts
// the hex boxes of missing characters in impl->unknown_glyphs.
void shape_items(LayoutImpl *impl, Paragraph &p);
// Unicode's Default_Ignorable_Code_Point.
bool is_default_ignorable(gunichar ch);

} // namespace velto
