// SPDX-License-Identifier: MIT
// Hyphens at line breaks inside words (hyphen.cc), for line breaking.
#pragma once

#include "layout/layout-internal.hh"

namespace velto {

// Characters that make a word an address or a number (@, /, a digit): a
// word holding one is never hyphenated between its letters.
bool refuses_hyphens(gunichar ch);

// The last word line_needs_hyphen looked at, for a caller that asks at
// every character of a paragraph: characters [start, end) of paragraph.
struct HyphenWords {
    const Paragraph *paragraph = nullptr;
    int start = 0, end = 0;
    bool refuses = false;
};

// Whether a line that wraps before character end of para ends with a
// hyphen (after a soft hyphen, or between letters of a script written with
// hyphens in a word without @, / or a digit), and the hyphen run for it.
// words (may be NULL) keeps the last word's answer between calls.
bool line_needs_hyphen(const LayoutImpl *impl, const Paragraph &para, int end,
                       HyphenWords *words = nullptr);
Run hyphen_run(LayoutImpl *impl, const Paragraph &para, int end);
// A word may break after each soft hyphen of chars (n of them), in every
// script, and never just before one.
void soft_hyphen_breaks(const gunichar *chars, int n, VeltoLogAttr *attrs);

} // namespace velto
