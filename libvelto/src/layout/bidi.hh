// SPDX-License-Identifier: MIT
// The bidi stage (bidi.cc): embedding levels.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// Sets p.level (the paragraph's embedding level: its first strong
// character's direction with auto-dir, else the base direction) and the
// level of each of chars (the paragraph's characters) in levels, and
// p.one_level.
void bidi_levels(LayoutImpl *impl, Paragraph &p, const std::vector<gunichar> &chars,
                 std::vector<int> &levels);
// Whether ch may take a right-to-left level (a text without such
// characters and with a left-to-right base direction is all at level 0).
bool may_be_rtl(gunichar ch);
// Whether every one of chars takes level in a paragraph of that level.
bool all_at_level(const std::vector<gunichar> &chars, int level);
// The levels of chars as a paragraph of level (false when ICU fails).
bool window_levels(const std::vector<gunichar> &chars, int level, std::vector<int> &levels);
// The explicit embeddings, overrides and isolates.
bool is_bidi_control(gunichar ch);
// Characters of strong direction (bidi classes L, R and AL).
bool is_strong_direction(gunichar ch);

} // namespace velto
