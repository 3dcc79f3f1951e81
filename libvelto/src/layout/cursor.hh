// SPDX-License-Identifier: MIT
// Carets, cursor motion, selections and hit testing on positioned lines
// (cursor.cc): the graphemes of a line in visual order, with their extents.
#pragma once

#include "layout/layout-internal.h"

#include <vector>

namespace velto {

// A grapheme of a line as it shows (or the text an ellipsis stands for).
struct CaretCell {
    int start = 0, end = 0; // bytes of the layout text
    int x0 = 0, x1 = 0;     // left and right edge in layout coordinates
    bool rtl = false;       // of a right-to-left bidi level
    bool backward = false;  // its text runs from right to left on the line
    bool ellipsis = false;
};

// The cells of line, left to right.  A cluster of several graphemes (a
// ligature) is shared out by the font's ligature carets, or evenly.
void line_cells(const LayoutImpl *impl, const Line &line, std::vector<CaretCell> &cells);

// Hit testing within line at lx (from the line's left edge): the grapheme
// at lx and the characters past its start when lx is in its trailing half.
// False, with the nearest end of the line, when lx is outside the line.
bool line_x_hit(const LayoutImpl *impl, const Line &line, int lx, int *index, int *trailing);

} // namespace velto
