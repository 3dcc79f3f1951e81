// SPDX-License-Identifier: MIT
// The line breaking stage (line-breaking.cc): paragraphs to lines.
#pragma once

#include "layout/layout-internal.hh"

#include <memory>
#include <vector>

namespace velto {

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

} // namespace velto
