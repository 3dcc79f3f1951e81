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

} // namespace velto
