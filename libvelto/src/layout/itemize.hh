// SPDX-License-Identifier: MIT
// Itemizing (itemize.cc): the first half of the pipeline.
#pragma once

#include "layout/layout-internal.hh"
#include "layout/styles.hh"

#include <vector>

namespace velto {

class ParagraphReuse;

// Fills impl->styles and impl->paragraphs from the text (the paragraphs
// with their characters, log attributes and shaped items), taking from
// reuse, when given, the paragraphs of the last pass that did not change.
void itemize(LayoutImpl *impl, ParagraphReuse *reuse = nullptr);
// Itemizes the paragraphs of impl->paragraphs numbered in `which`, cut
// and not yet itemized, under segments (restyle_stretch's, which cover
// them).
void itemize_paragraphs(LayoutImpl *impl, const std::vector<size_t> &which,
                        const std::vector<StyleSegment> &segments);

} // namespace velto
