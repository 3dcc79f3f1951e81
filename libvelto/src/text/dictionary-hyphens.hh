// SPDX-License-Identifier: MIT
// Hyphenation from dictionaries (dictionary-hyphens.cc): libhyphen with
// the hyphen-* dictionaries, chosen by language.
#pragma once

#include "layout/layout-internal.hh"
#include "text/hyphen.hh"

#include <vector>

namespace velto {

// The places where the word chars (n code points, any case) may break
// with a hyphen by the dictionary of language: before[i] is 1 where a line
// may end before chars[i].  False, and before empty, when the language has
// no dictionary or the dictionary cannot spell the word.
bool dictionary_hyphen_points(VeltoLanguage *language, const gunichar *chars, int n,
                              std::vector<uint8_t> &before);

// The dictionaries this process has opened so far (for tests).
int dictionaries_opened();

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
