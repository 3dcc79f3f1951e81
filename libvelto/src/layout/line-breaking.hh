// SPDX-License-Identifier: MIT
// The line breaking stage (line-breaking.cc): paragraphs to lines.
#pragma once

#include "layout/layout-internal.h"

#include <memory>
#include <vector>

namespace velto {

// Cuts the paragraphs into impl->lines (in logical order, runs not yet
// positioned), wrapping, limiting by height and ellipsizing.
void break_lines(LayoutImpl *impl);
// Cuts paragraph pi alone into lines appended to out, as break_lines
// does when no height limit ties it to the paragraphs above.
void break_paragraph_lines(LayoutImpl *impl, size_t pi, std::vector<std::unique_ptr<Line>> &out);
// The sum of the runs' widths.
int runs_width(const std::vector<Run> &runs);

} // namespace velto
