// SPDX-License-Identifier: MIT
// The line breaking stage (line-breaking.cc): paragraphs to lines.
#pragma once

#include "layout/layout-internal.h"

#include <memory>
#include <vector>

namespace velto {

struct TabStop;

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

// Cuts the paragraphs into impl->lines (in logical order, runs not yet
// positioned), wrapping, limiting by height and ellipsizing.
void break_lines(LayoutImpl *impl);
// Cuts paragraph pi alone into lines appended to out, as break_lines
// does when no height limit ties it to the paragraphs above.
void break_paragraph_lines(LayoutImpl *impl, size_t pi, std::vector<std::unique_ptr<Line>> &out);
// The sum of the runs' widths.
int runs_width(const std::vector<Run> &runs);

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
