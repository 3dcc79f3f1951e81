// SPDX-License-Identifier: MIT
// Itemizing (itemize.cc): the first half of the pipeline.
#pragma once

#include "layout/layout-internal.h"

namespace velto {

class ParagraphReuse;

// Fills impl->styles and impl->paragraphs from the text (the paragraphs
// with their characters, log attributes and shaped items), taking from
// reuse, when given, the paragraphs of the last pass that did not change.
void itemize(LayoutImpl *impl, ParagraphReuse *reuse = nullptr);

} // namespace velto
