// SPDX-License-Identifier: MIT
// Hyphens at line breaks inside words (hyphen.cc), for line breaking.
#pragma once

#include "layout/layout-internal.h"

namespace velto {

// Whether a line that wraps before character end of para ends with a
// hyphen (after a soft hyphen, or between letters of a script written with
// hyphens), and the hyphen run for it.
bool line_needs_hyphen(const LayoutImpl *impl, const Paragraph &para, int end);
Run hyphen_run(LayoutImpl *impl, const Paragraph &para, int end);
// A word may break after each soft hyphen of chars (n of them), in every
// script, and never just before one.
void soft_hyphen_breaks(const gunichar *chars, int n, VeltoLogAttr *attrs);

} // namespace velto
