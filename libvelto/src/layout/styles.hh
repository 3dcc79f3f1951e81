// SPDX-License-Identifier: MIT
// The styles stage (styles.cc): attribute runs to styles.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// The bytes [start, end) of the text, under one style for shaping (an
// index into LayoutImpl::styles).  Neighbouring segments that differ only
// in paint share the first one's style, so that paint splits no item.
struct StyleSegment {
    int start, end, style;
};

// Fills impl->styles from the attributes and the font descriptions and
// gives the segments, in text order, that cover the text (one empty
// segment for an empty text); impl->paints gets each segment's own style,
// paint included.  Clears the font sets of the styles before
// (impl->fontsets, eight empty slots per style; impl->held_fontsets).
std::vector<StyleSegment> compute_styles(LayoutImpl *impl);

// After an edit (impl->edit_start, edit_new_end; the text delta bytes
// longer): the segments of bytes [from, to) of the new text alone, which
// start a paragraph and end one.  Styles equal to those the old text had
// at the same place keep their index, new ones are appended (the indices
// that kept paragraphs hold stay valid); impl->paints gets the stretch's
// ranges in place of the old ones, those after it moved by delta.
std::vector<StyleSegment> restyle_stretch(LayoutImpl *impl, int from, int to, int delta);

// Whether two styles hold the same values.
bool same_style(const Style &a, const Style &b);

} // namespace velto
