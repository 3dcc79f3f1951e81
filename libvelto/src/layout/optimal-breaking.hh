// SPDX-License-Identifier: MIT
// Breaks of a whole paragraph for the optimal and balanced wrap
// strategies (optimal-breaking.cc), which line breaking follows.
#pragma once

#include "layout/layout-internal.h"
#include "layout/line-breaking.hh"

#include <functional>
#include <vector>

namespace velto {

// What a line costs the optimal strategy on top of its squared slack, in
// squared shares of the width (ragged lines) or of the spaces' width
// (justified lines): a hyphen at its end, and more when the line before
// ended with one too.
struct HyphenCosts {
    double hyphen, consecutive;
};
constexpr HyphenCosts kRaggedHyphenCosts{0.003, 0.012};
constexpr HyphenCosts kJustifiedHyphenCosts{0.15, 0.6};

// What line breaking knows of a paragraph's breaks.
struct BreakRules {
    std::function<bool(int)> mandatory;   // a line must end before character i
    std::function<int(int)> hyphen_width; // of the hyphen a line wrapped before i shows, 0 none
    const EdgeWidths *edges;              // lines' edges inside ligatures
};

// The ends of the lines of paragraph p (ascending, the last p.n_chars())
// for the strategy, with avail_first for the first line's width and
// avail_rest for the others'; empty where greedy breaking applies (the
// greedy strategy, no width, a paragraph with tabs).
std::vector<int> plan_line_ends(const LayoutImpl *impl, const Paragraph &p, const BreakRules &rules,
                                int avail_first, int avail_rest);

} // namespace velto
