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

// The width of a line as drawn, where an edge falls inside a ligature or
// where HarfBuzz marks a break unsafe: the piece from that edge to the
// nearest safe place is shaped again (as line breaking draws it), so a
// line [a, b) measures the sum of its characters' advances plus fix(a, b).
class EdgeWidths {
public:
    EdgeWidths(LayoutImpl *impl, const Paragraph &p) : impl_(impl), p_(p) {}
    // Whether a line may start or end before character i as shaped.
    bool safe(int i) const;
    // The nearest safe places at or after, at or before i.
    int safe_after(int i) const;
    int safe_before(int i) const;
    // What the piece from a to safe_after(a), and from safe_before(b) to
    // b, measures shaped alone less its advances (0 at a safe place).
    int64_t start_fix(int a) const;
    int64_t end_fix(int b) const;
    // The width of the line [a, b) as drawn less the sum of its advances.
    int64_t fix(int a, int b) const;

private:
    int64_t reshaped(int a, int b) const;
    LayoutImpl *impl_;
    const Paragraph &p_;
};

// Whether item's glyphs may be cut before byte without shaping again: at
// its edges, or where a cluster starts none of whose glyphs HarfBuzz
// marks unsafe to break.
bool item_safe_at(const Item &item, int byte);

// A run of the bytes [lo, hi) of item, reshaped only where an edge cuts
// a cluster that may not be cut.
Run piece_of(LayoutImpl *impl, const Item &item, int lo, int hi);

// The hex box that stands for ch where its font lacks it: the box's dot
// (its lines' width) and columns of digits, and its advance and height in
// font (NULL: a 12 pixel box); either pointer may be NULL.  Shaping gives
// the glyph that advance; drawing draws the box.
int unknown_box_dot(const Font *font);
int unknown_box_columns(gunichar ch);
void unknown_box_size(const Font *font, gunichar ch, int *width, int *height);

} // namespace velto
