// SPDX-License-Identifier: MIT
// Itemizing (itemize.cc): the first half of the pipeline.
#pragma once

#include "layout/layout-internal.h"

namespace velto {

// Fills impl->styles and impl->paragraphs from the text (the paragraphs
// with their characters, log attributes and shaped items).
void itemize(LayoutImpl *impl);

} // namespace velto
