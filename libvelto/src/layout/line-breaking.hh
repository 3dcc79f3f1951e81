// SPDX-License-Identifier: MIT
// The line breaking stage (line-breaking.cc): paragraphs to lines.
#pragma once

#include "layout/layout-internal.hh"

#include <memory>
#include <vector>

namespace velto {

// Cuts the paragraphs into impl->lines (in logical order, runs not yet
// positioned), wrapping, limiting by height and ellipsizing.
void break_lines(LayoutImpl *impl);
// Cuts paragraph pi alone into lines appended to out, as break_lines
// does when no height limit ties it to the paragraphs above.
void break_paragraph_lines(LayoutImpl *impl, size_t pi, std::vector<std::unique_ptr<Line>> &out);

} // namespace velto
