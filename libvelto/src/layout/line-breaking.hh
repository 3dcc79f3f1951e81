// SPDX-License-Identifier: MIT
// The line breaking stage (line-breaking.cc): paragraphs to lines.
#pragma once

#include "layout/layout-internal.h"

#include <vector>

namespace velto {

// Cuts the paragraphs into impl->lines (in logical order, runs not yet
// positioned), wrapping, limiting by height and ellipsizing.
void break_lines(LayoutImpl *impl);
// The sum of the runs' widths.
int runs_width(const std::vector<Run> &runs);

} // namespace velto
