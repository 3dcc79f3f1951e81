// SPDX-License-Identifier: MIT
// The line breaking stage (line-breaking.cc): paragraphs to lines.
#pragma once

#include "layout/layout-internal.hh"

#include <functional>
#include <memory>
#include <vector>

namespace velto {

struct TabStop;

// Cuts the paragraphs into impl->lines (in logical order, runs not yet
// positioned), wrapping, limiting by height and ellipsizing.
void break_lines(LayoutImpl *impl);
// Cuts paragraph pi alone into lines appended to out, as break_lines
// does when no height limit ties it to the paragraphs above.
void break_paragraph_lines(LayoutImpl *impl, size_t pi, std::vector<std::unique_ptr<Line>> &out);
// Breaks paragraph pi greedily (no height limit, no ellipsis) from its
// character start into lines appended to out, until done says the lines
// of the last pass may go on from where the last line ends, or the
// paragraph ends; gives the character reached.
int break_lines_from(LayoutImpl *impl, size_t pi, int start, const std::function<bool(int)> &done,
                     std::vector<std::unique_ptr<Line>> &out);

// The runs of the characters [first, end) of para, in logical order,
// appended to out (line-runs.cc).
void make_runs(LayoutImpl *impl, const Paragraph &para, int first, int end, std::vector<Run> &out);
// Moves the runs of a line to its tab stops; tabs false: the line has
// none.  rtl: the paragraph's level is right to left.
void apply_tabs(LayoutImpl *impl, std::vector<Run> &runs, bool tabs = true, bool rtl = false);
// The width of a tab at a default stop: eight spaces of item's font.
int tab_width(const Item &item);
// Where a tab at x (from the line's logical start) ends at stop, with
// width following it up to the next tab or the line's end, lead of it
// before the decimal point.
int tab_end(const TabStop &stop, int x, int64_t width, int64_t lead);

} // namespace velto
