// SPDX-License-Identifier: MIT
// The hyphens stage (hyphens.cc): where the lines of a paragraph may end
// in a hyphen, and the run that shows it; read by itemizing and line
// breaking.
#pragma once

#include "layout/layout-internal.hh"

namespace velto {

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

// Applies the hyphens settings to paragraph p (chars: its characters,
// items made): removes the soft hyphen breaks of text whose setting is
// none, and adds the dictionary's breaks to words whose setting is auto,
// marking them in p.hyphen_points.
void hyphenate_paragraph(const LayoutImpl *impl, Paragraph &p, const gunichar *chars);

// Whether a line that wraps before character end of p ends with a hyphen:
// at a dictionary point, after a soft hyphen or between letters
// (line_needs_hyphen), never where the setting is none.
bool break_needs_hyphen(const LayoutImpl *impl, const Paragraph &p, int end,
                        HyphenWords *words = nullptr);

} // namespace velto
