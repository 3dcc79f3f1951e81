// SPDX-License-Identifier: MIT
// The lines stage (lines.cc): metrics, visual order and positions of lines.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// Visual order, alignment, indent, justification and positions of
// impl->lines, and each paragraph's sums of its lines (first line, count,
// top, height, logical rectangle, widest line); every paragraph current.
void position_lines(LayoutImpl *impl);
// Places the lines of paragraph pi (its first_line and n_lines) from y =
// top in the box of the last position_lines, and sums them up in it.
void place_paragraph_lines(LayoutImpl *impl, size_t pi, int top);
// The layout's sums of its paragraphs': its logical rectangle (their
// union) and its counts of wrapped and ellipsized lines.
void sum_paragraphs(LayoutImpl *impl);
// The sum of the runs' widths.
int runs_width(const std::vector<Run> &runs);
// A line's ascent, descent, width and pitch from its runs (or, for a line
// without runs, from the font of its style).
void line_metrics(LayoutImpl *impl, Line &line);

} // namespace velto
