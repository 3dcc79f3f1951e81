// SPDX-License-Identifier: MIT
// The bidi stage (bidi.cc): embedding levels.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// Sets p.level (the paragraph's embedding level: its first strong
// character's direction with auto-dir, else the base direction) and the
// level of each of chars (the paragraph's characters) in levels.
void bidi_levels(LayoutImpl *impl, Paragraph &p, const std::vector<gunichar> &chars,
                 std::vector<int> &levels);

} // namespace velto
