// SPDX-License-Identifier: MIT
// Breaks of a whole paragraph for the optimal and balanced wrap
// strategies (optimal-breaking.cc), which line breaking follows.
#pragma once

#include "layout/layout-internal.hh"
#include "layout/item-shaping.hh"

#include <functional>
#include <vector>

namespace velto {

// What a ragged line costs the optimal strategy on top of its squared
// slack, in squared shares of the width: a hyphen at its end, more when
// the line before ended with one too, and more when the line after is
// the paragraph's last.
struct HyphenCosts {
    double hyphen, consecutive, final;
};
constexpr HyphenCosts kRaggedHyphenCosts{0.003, 0.012, 0.006};
// The same for justified balanced lines, in squared shares of their
// spaces' width (justified optimal lines cost demerits instead).
constexpr HyphenCosts kJustifiedHyphenCosts{0.15, 0.6, 0.3};

// A space's glue as shares of its width: TeX's defaults for a word space
// (stretch by a half, shrink by a third), the stretch times the space
// factor and the shrink over it.
constexpr double kSpaceStretch = 0.5, kSpaceShrink = 1.0 / 3;
struct Glue {
    double stretch, shrink;
};
// The glue of the white space character i of p: English spaces a
// sentence's end (and less so a colon, semicolon or comma) more, as TeX
// does, other languages every space alike.
Glue space_glue(const LayoutImpl *impl, const Paragraph &p, int i);
// space_glue over the white characters of p asked in turn: a character
// next to the last one asked is of the same run of spaces, whose glue is
// looked up once (a run of n spaces costs n, not n squared).
class SpaceGlues {
public:
    SpaceGlues(const LayoutImpl *impl, const Paragraph &p) : impl_(impl), p_(p) {}
    Glue at(int i)
    {
        if (last_ < 0 || (i != last_ + 1 && i != last_ - 1))
            glue_ = space_glue(impl_, p_, i);
        last_ = i;
        return glue_;
    }

private:
    const LayoutImpl *impl_;
    const Paragraph &p_;
    int last_ = -1;
    Glue glue_ = {0, 0};
};

// TeX's demerits of a justified line, plain TeX's values: (line_penalty
// + badness)^2, hyphen_penalty^2 at a hyphen, double_hyphen for two
// hyphenated lines in a row, final_hyphen for a hyphen on the last full
// line, adjacent for lines whose fitness classes lie two or more apart;
// and ours, triple_hyphen for a third hyphenated line in a row.
struct LineDemerits {
    double line_penalty, hyphen_penalty, double_hyphen, final_hyphen, adjacent, triple_hyphen;
};
constexpr LineDemerits kLineDemerits{10, 50, 10000, 5000, 10000, 1e7};
// The badness every line but the last keeps within for a paragraph to be
// set without hyphens (TeX's pretolerance).
constexpr double kPretolerance = 100;
// Fitness classes by badness b: very loose (stretched, b > 99), loose
// (b > 12), decent, tight (shrunk, b > 12).
enum Fitness {
    kVeryLoose,
    kLoose,
    kDecent,
    kTight,
    kFitnessClasses
};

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
