// SPDX-License-Identifier: MIT
// The lines stage (lines.cc): metrics, visual order and positions of lines.
#pragma once

#include "layout/layout-internal.hh"

namespace velto {

// Visual order, alignment, indent, justification and positions of
// impl->lines, and each paragraph's sums of its lines (first line, count,
// top, height, logical rectangle, widest line); every paragraph current.
void position_lines(LayoutImpl *impl);
// Places the lines of paragraph pi (its first_line and n_lines) from y =
// top in the box of the last position_lines, and sums them up in it.
void place_paragraph_lines(LayoutImpl *impl, size_t pi, int top);
// The union of the paragraphs' logical rectangles: the layout's.
VeltoRectangle paragraphs_logical(const LayoutImpl *impl);
// A line's ascent, descent, width and pitch from its runs (or, for a line
// without runs, from the font of its style).
void line_metrics(LayoutImpl *impl, Line &line);
// The logical rectangle of a positioned line in layout coordinates:
// trailing white space of a wrapped line takes no width.
VeltoRectangle line_logical(const Line &line);
// Upward shift of a run's baseline: rise plus baseline shifts.
int run_rise(const LayoutImpl *impl, const Run &run);
// The number of the line holding byte index (the last line starting at or
// before it), or -1 for a layout without lines.
int line_number_at(const LayoutImpl *impl, int index);

} // namespace velto
