// SPDX-License-Identifier: MIT
// The optimal and balanced wrap strategies: dynamic programming over the
// break candidates of a paragraph, as in TeX's total-fit method.
//
// Optimal, justified: each space is glue (its width, a stretch of half
// and a shrink of a third of it, more stretch and less shrink after a
// sentence's end where the language spaces sentences so), and the lines'
// ends minimise the sum of TeX's demerits: a line's badness is 100 r^3
// of its ratio r (the slack over the stretch, or the excess over the
// shrink, which may not pass 1), its demerits (line penalty + badness)^2,
// plus the square of the hyphen penalty at a hyphen, and extra demerits
// for two hyphenated lines in a row, for a hyphen on the last full line
// and for a line whose fitness class (tight, decent, loose, very loose)
// is two or more away from the line before's.  The last line costs only
// its line penalty.  Optimal, ragged: each line but the last costs the
// square of its slack as a share of the width, plus a cost for each
// hyphen, more for two in a row and for one on the last full line.
// Balanced: exactly as many lines as greedy breaking makes, minimising the
// squared slack of every line, the last included, so they come out as even
// as can be.  A line reaches back only over the candidates that can fit
// in it, so the cost is linear in the paragraph for either.  Widths are
// the sums of the characters' advances, as greedy breaking measures them,
// with the pieces at edges inside ligatures shaped again.
#include "layout/optimal-breaking.hh"
#include "text/utf8.hh"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace velto {

namespace {

// Ragged costs, in squared shares of the width.
constexpr double kGrapheme = 50;  // a word-char break inside a word
constexpr double kOverflow = 1e6; // a line wider than the width
// Justified costs, in demerits.
constexpr double kCutDemerits = 1e6;       // a word-char break inside a word
constexpr double kOverflowDemerits = 1e30; // a line that cannot shrink to the width
// A line without spaces stretches between its letters: it costs as if
// its spaces could stretch by this share of the width.
constexpr double kLeastStretch = 0.01;
constexpr double kInf = std::numeric_limits<double>::infinity();
// Costs balanced breaking keeps at most (candidates times line counts).
constexpr size_t kMaxBalancedCells = size_t(1) << 22;

struct Planner {
    const LayoutImpl *impl;
    const Paragraph &p;
    const BreakRules &rules;
    int avail_first, avail_rest;
    std::vector<int64_t> width_before;                 // sum of advances before character i
    std::vector<int64_t> space_before;                 // of white space only
    bool glued = false;                                // justified optimal: spaces are glue
    std::vector<double> stretch_before, shrink_before; // glued: the spaces' glue
    std::vector<int> ink_end;                          // i less its trailing white space
    std::vector<int> cands;                            // candidate ends, ascending, n last
    std::vector<uint8_t> by_grapheme; // per candidate: a grapheme break inside a word
    std::vector<int> hyphen;          // per candidate: hyphen width

    int avail(int start) const { return start == 0 ? avail_first : avail_rest; }

    // Line edges at places HarfBuzz marks unsafe to break: what a line
    // starting or ending there measures, reshaped, more than its advances.
    struct Edge {
        int64_t as_start = 0, as_end = 0;
        int after = 0, before = 0; // the nearest safe places
    };
    std::vector<uint8_t> unsafe;         // per character, or empty: none
    std::unordered_map<int, Edge> edges; // at the unsafe places

    int64_t edge_fix(int a, int e) const
    {
        if (unsafe.empty() || e <= a || (!unsafe[(size_t) a] && !unsafe[(size_t) e]))
            return 0;
        const Edge *ea = unsafe[(size_t) a] ? &edges.at(a) : nullptr;
        const Edge *ee = unsafe[(size_t) e] ? &edges.at(e) : nullptr;
        if ((ea ? ea->after : a) > (ee ? ee->before : e))
            return rules.edges->fix(a, e); // a line inside one unsafe stretch
        return (ea ? ea->as_start : 0) + (ee ? ee->as_end : 0);
    }
    void note_edge(int i)
    {
        if (rules.edges->safe(i))
            return;
        if (unsafe.empty())
            unsafe.assign((size_t) p.n_chars() + 1, 0);
        if (unsafe[(size_t) i])
            return;
        unsafe[(size_t) i] = 1;
        edges[i] = {rules.edges->start_fix(i), rules.edges->end_fix(i), rules.edges->safe_after(i),
                    rules.edges->safe_before(i)};
    }

    // The width of the line [a, b) as drawn, and of its inner spaces.
    int64_t line_width(int a, int b, int hyphen_w) const
    {
        int e = std::max(a, ink_end[b]);
        return width_before[e] - width_before[a] + hyphen_w + edge_fix(a, e);
    }
    int64_t line_spaces(int a, int b) const
    {
        int e = std::max(a, ink_end[b]);
        return space_before[e] - space_before[a];
    }

    // Word-char wrapping breaks inside a word only where the word, from
    // one word break to the next, does not fit on a line by itself: per
    // character, 1 inside such a word.
    std::vector<uint8_t> wide_words() const
    {
        const int n = p.n_chars();
        const int64_t room = std::min(avail_first, avail_rest);
        std::vector<uint8_t> wide((size_t) n + 1, 0);
        for (int s = 0; s < n;) {
            int e = s + 1;
            while (e < n && !p.attrs[e].is_line_break && !rules.mandatory(e))
                e++;
            if (width_before[std::max(s, ink_end[e])] - width_before[s] > room)
                std::fill(wide.begin() + s, wide.begin() + e, 1);
            s = e;
        }
        return wide;
    }

    void collect()
    {
        const int n = p.n_chars();
        width_before.assign(n + 1, 0);
        space_before.assign(n + 1, 0);
        ink_end.assign(n + 1, 0);
        for (int i = 0; i < n; i++) {
            bool white = p.attrs[i].is_white;
            width_before[i + 1] = width_before[i] + p.char_width[i];
            space_before[i + 1] = space_before[i] + (white ? p.char_width[i] : 0);
            ink_end[i + 1] = white ? ink_end[i] : i + 1;
        }
        if (glued) {
            stretch_before.assign(n + 1, 0);
            shrink_before.assign(n + 1, 0);
            SpaceGlues glues(impl, p);
            for (int i = 0; i < n; i++) {
                Glue g = p.attrs[i].is_white ? glues.at(i) : Glue{0, 0};
                stretch_before[i + 1] = stretch_before[i] + g.stretch * p.char_width[i];
                shrink_before[i + 1] = shrink_before[i] + g.shrink * p.char_width[i];
            }
        }
        const VeltoWrapMode mode = impl->wrap;
        const std::vector<uint8_t> wide =
            mode == VELTO_WRAP_WORD_CHAR ? wide_words() : std::vector<uint8_t>();
        for (int i = 1; i < n; i++) {
            const CharAttr &a = p.attrs[i];
            bool word = mode != VELTO_WRAP_CHAR && a.is_line_break;
            bool grapheme = mode != VELTO_WRAP_WORD && a.is_char_break &&
                            (mode == VELTO_WRAP_CHAR || wide[(size_t) i]);
            if (!rules.mandatory(i) && !word && !grapheme)
                continue;
            cands.push_back(i);
            by_grapheme.push_back(mode == VELTO_WRAP_WORD_CHAR && !word && !rules.mandatory(i));
            hyphen.push_back(rules.mandatory(i) ? 0 : rules.hyphen_width(i));
        }
        cands.push_back(n);
        by_grapheme.push_back(0);
        hyphen.push_back(0);
        for (int c : cands) {
            note_edge(c);
            note_edge(ink_end[c]);
        }
    }

    // The cost of the line from candidate ia (-1: the segment's start s)
    // to candidate ib; last: the segment's last line.
    double line_cost(int s, int ia, int ib, bool last, bool balanced, bool *too_wide) const
    {
        int a = ia < 0 ? s : cands[ia], b = cands[ib];
        int64_t w = line_width(a, b, hyphen[ib]);
        int64_t room = avail(a);
        *too_wide = w > room;
        if (w > room)
            return kOverflow + (double) (w - room) / std::max<int64_t>(1, room);
        double cost = 0;
        const bool justify = impl->justify && !balanced;
        if (!last || balanced) {
            double slack = (double) (room - w);
            double share;
            if (justify) {
                // A line without spaces stretches between its letters:
                // that costs as if it had very little space to give.
                double spaces = std::max<double>((double) line_spaces(a, b), 0.02 * (double) room);
                share = slack / std::max(1.0, spaces);
            } else {
                share = slack / (double) std::max<int64_t>(1, room);
            }
            cost = share * share;
        }
        if (hyphen[ib] > 0) {
            const HyphenCosts &costs = justify ? kJustifiedHyphenCosts : kRaggedHyphenCosts;
            cost += costs.hyphen;
            if (ia >= 0 && hyphen[ia] > 0)
                cost += costs.consecutive;
        }
        if (!balanced && last && ia >= 0 && hyphen[ia] > 0)
            cost += (justify ? kJustifiedHyphenCosts : kRaggedHyphenCosts).final;
        if (by_grapheme[ib])
            cost += kGrapheme;
        return cost;
    }

    // The stretch and shrink of the spaces inside the line [a, b).
    double line_stretch(int a, int b) const
    {
        int e = std::max(a, ink_end[b]);
        return stretch_before[e] - stretch_before[a];
    }
    double line_shrink(int a, int b) const
    {
        int e = std::max(a, ink_end[b]);
        return shrink_before[e] - shrink_before[a];
    }
    // The narrowest the line [a, b) can be set: glued, a line that is
    // justified (not its segment's last) may shrink its spaces.
    double narrowest(int a, int ib, bool shrinks) const
    {
        double w = (double) line_width(a, cands[ib], hyphen[ib]);
        return glued && shrinks ? w - line_shrink(a, cands[ib]) : w;
    }

    // TeX's demerits of the glued line from candidate ia (-1: the
    // segment's start s) to ib, and its fitness class; last: the
    // segment's last line, set at its natural width.
    double line_demerits(int s, int ia, int ib, bool last, int *fitness, double *bad) const
    {
        const LineDemerits &d = kLineDemerits;
        int a = ia < 0 ? s : cands[ia], b = cands[ib];
        const double w = (double) line_width(a, b, hyphen[ib]);
        const double room = (double) avail(a);
        double badness = 0;
        *fitness = kDecent;
        if (w > room) {
            const double shrink = last ? 0 : line_shrink(a, b);
            if (w - shrink > room) {
                *bad = kInf;
                return kOverflowDemerits * (1 + (w - room) / std::max(1.0, room));
            }
            const double r = (w - room) / shrink;
            badness = 100 * r * r * r;
            *fitness = badness > 12 ? kTight : kDecent;
        } else if (!last) {
            const double r = (room - w) / std::max(line_stretch(a, b), kLeastStretch * room);
            badness = 100 * r * r * r;
            *fitness = badness > 99 ? kVeryLoose : badness > 12 ? kLoose : kDecent;
        }
        double demerits = (d.line_penalty + badness) * (d.line_penalty + badness);
        if (hyphen[ib] > 0) {
            demerits += d.hyphen_penalty * d.hyphen_penalty;
            if (ia >= 0 && hyphen[ia] > 0)
                demerits += d.double_hyphen;
        }
        if (last && ia >= 0 && hyphen[ia] > 0)
            demerits += d.final_hyphen;
        if (by_grapheme[ib])
            demerits += kCutDemerits;
        *bad = badness;
        return demerits;
    }

    // The glued lines of the segment from s to candidate last, appended
    // to ends.  As TeX does, a first pass takes only breaks without a
    // hyphen and lines whose badness keeps within kPretolerance; where
    // they reach the end they stand, else a second pass takes every break
    // and any badness.
    void segment_glued(int s, int first, int last, std::vector<int> &ends) const
    {
        if (!glued_pass(s, first, last, false, ends))
            glued_pass(s, first, last, true, ends);
    }

    // One pass: the least demerits to each candidate by the state of the
    // line that ends there, its fitness class and whether it starts after
    // a hyphen (the segment's start counts as decent, after none).
    // Without hyphens, only lines within kPretolerance, and false when
    // they do not reach the end.
    bool glued_pass(int s, int first, int last, bool hyphens, std::vector<int> &ends) const
    {
        constexpr int kStates = 2 * kFitnessClasses;
        auto state = [](int fitness, bool after_hyphen) { return fitness * 2 + after_hyphen; };
        const int m = last - first + 1;
        std::vector<double> best((size_t) m * kStates, kInf);
        std::vector<int> from((size_t) m * kStates, -1); // (j + 1) * kStates + state
        auto usable = [&](int k) { return hyphens || first + k == last || hyphen[first + k] == 0; };
        for (int k = 0; k < m; k++) {
            const int ib = first + k;
            if (!usable(k))
                continue;
            starts_of(s, first, k, ib != last, [&](int j) {
                if (j >= 0 && !usable(j))
                    return;
                const int ia = j < 0 ? -1 : first + j;
                int fitness;
                double badness;
                const double c = line_demerits(s, ia, ib, ib == last, &fitness, &badness);
                if (!hyphens && badness > kPretolerance)
                    return;
                const bool after_hyphen = ia >= 0 && hyphen[ia] > 0;
                const size_t here = (size_t) (k * kStates + state(fitness, after_hyphen));
                for (int before = 0; before < kStates; before++) {
                    double prev = j < 0 ? (before == state(kDecent, false) ? 0 : kInf)
                                        : best[(size_t) (j * kStates + before)];
                    if (prev == kInf)
                        continue;
                    double total = prev + c;
                    if (std::abs(fitness - before / 2) > 1)
                        total += kLineDemerits.adjacent;
                    if (after_hyphen && (before & 1) && hyphen[ib] > 0)
                        total += kLineDemerits.triple_hyphen;
                    if (total < best[here]) {
                        best[here] = total;
                        from[here] = (j + 1) * kStates + before;
                    }
                }
            });
        }
        int at = (m - 1) * kStates;
        for (int st = 1; st < kStates; st++) {
            if (best[(size_t) ((m - 1) * kStates + st)] < best[(size_t) at])
                at = (m - 1) * kStates + st;
        }
        if (best[(size_t) at] == kInf)
            return false;
        std::vector<int> picked;
        while (at >= 0) {
            picked.push_back(cands[first + at / kStates]);
            const int back = from[(size_t) at];
            if (back < kStates)
                break;
            at = back - kStates;
        }
        ends.insert(ends.end(), picked.rbegin(), picked.rend());
        return true;
    }

    // Greedy's number of lines in the segment after s up to candidate last.
    int greedy_lines(int s, int first, int last) const
    {
        int lines = 0, ia = -1;
        while (true) {
            int start = ia < 0 ? s : cands[ia];
            int best = -1;
            for (int ib = ia < 0 ? first : ia + 1; ib <= last; ib++) {
                if (line_width(start, cands[ib], hyphen[ib]) > avail(start) && best >= 0)
                    break;
                best = ib;
                if (line_width(start, cands[ib], hyphen[ib]) > avail(start))
                    break;
            }
            lines++;
            if (best >= last)
                return lines;
            ia = best;
        }
    }

    // Calls f(j) for each start j of a line ending at candidate index k
    // (j -1: the segment's start): back over the starts, nearest first,
    // while the line fits; the nearest is taken even when it does not.
    // shrinks: the line may shrink its glue.
    template <typename F>
    void starts_of(int s, int first, int k, bool shrinks, F f) const
    {
        const int64_t bound = std::max(avail_first, avail_rest);
        const int ib = first + k;
        for (int j = k - 1; j >= -1; j--) {
            const int ia = j < 0 ? -1 : first + j;
            const int start = ia < 0 ? s : cands[ia];
            const double w = narrowest(start, ib, shrinks);
            if (w > (double) avail(start) && j < k - 1) {
                if (w > (double) bound)
                    break;
                continue;
            }
            f(j);
        }
    }

    // The lines of the segment from s to candidate last (a mandatory
    // break or the end), candidates first..last, appended to ends.
    void segment(int s, int first, int last, bool balanced, std::vector<int> &ends) const
    {
        const int m = last - first + 1; // candidates of the segment; index k is first + k
        // Balanced: costs by candidate and number of lines, kept only for
        // the numbers of lines that can end there and still make greedy's
        // count (between the fewest lines that reach it and the count less
        // the fewest that finish from it).
        std::vector<int> lo(m, 0), hi(m, 0);
        int count = 1;
        if (balanced) {
            count = greedy_lines(s, first, last);
            std::vector<int> fewest(m, INT_MAX), rest(m + 1, INT_MAX);
            std::vector<std::pair<int, int>> edges;
            for (int k = 0; k < m; k++) {
                starts_of(s, first, k, false, [&](int j) {
                    int before = j < 0 ? 0 : fewest[j];
                    if (before != INT_MAX)
                        fewest[k] = std::min(fewest[k], before + 1);
                    edges.push_back({j, k});
                });
            }
            rest[m] = INT_MAX; // index j + 1: rest[0] is the segment's start
            rest[m - 1 + 1] = 0;
            for (auto e = edges.rbegin(); e != edges.rend(); ++e) {
                if (rest[e->second + 1] != INT_MAX)
                    rest[e->first + 1] = std::min(rest[e->first + 1], rest[e->second + 1] + 1);
            }
            for (int k = 0; k < m; k++) {
                lo[k] = fewest[k] == INT_MAX ? 1 : fewest[k] - 1;
                hi[k] = rest[k + 1] == INT_MAX ? -1 : count - 1 - rest[k + 1];
            }
        }
        std::vector<size_t> offset(m + 1, 0);
        for (int k = 0; k < m; k++)
            offset[k + 1] = offset[k] + (size_t) std::max(0, hi[k] - lo[k] + 1);
        // Too many to keep: the paragraph is broken optimally instead.
        if (balanced && offset[m] > kMaxBalancedCells)
            return segment(s, first, last, false, ends);
        std::vector<double> best(offset[m], kInf);
        std::vector<int> from(offset[m], -1);
        auto cell = [&](int row, int k) -> long {
            return row < lo[k] || row > hi[k] ? -1 : (long) (offset[k] + (size_t) (row - lo[k]));
        };
        for (int k = 0; k < m; k++) {
            const int ib = first + k;
            starts_of(s, first, k, false, [&](int j) {
                bool wide;
                double c = line_cost(s, j < 0 ? -1 : first + j, ib, ib == last, balanced, &wide);
                for (int row = lo[k]; row <= hi[k]; row++) {
                    double prev = kInf;
                    if (j < 0)
                        prev = row == 0 ? 0 : kInf;
                    else if (long at = cell(balanced ? row - 1 : 0, j); at >= 0)
                        prev = best[(size_t) at];
                    size_t here = (size_t) cell(row, k);
                    if (prev + c < best[here]) {
                        best[here] = prev + c;
                        from[here] = j;
                    }
                }
            });
        }
        int row = balanced ? count - 1 : 0;
        if (balanced && (cell(row, m - 1) < 0 || best[(size_t) cell(row, m - 1)] == kInf))
            return segment(s, first, last, false, ends);
        std::vector<int> picked;
        for (int k = m - 1; k >= 0;) {
            picked.push_back(cands[first + k]);
            long at = cell(row, k);
            if (at < 0)
                break;
            k = from[(size_t) at];
            if (balanced)
                row--;
        }
        ends.insert(ends.end(), picked.rbegin(), picked.rend());
    }
};

} // namespace

// TeX's space factors of English, where a sentence's end spaces more:
// the mark before a run of spaces (closing brackets and quotes between
// them let it through), unless an upper-case letter stands before it, as
// in initials.  Other languages space every word alike.
static double space_factor(const LayoutImpl *impl, const Paragraph &p, int i)
{
    auto at = [&](int k) { return utf8_char_at(impl->text, p.char_offset[k]); };
    int k = i;
    while (k > 0 && p.attrs[k - 1].is_white)
        k--;
    auto closing = [](gunichar c) {
        return c == ')' || c == ']' || c == '}' || c == '\'' || c == '"' || c == 0x2019 ||
               c == 0x201D || c == 0x00BB;
    };
    while (k > 0 && closing(at(k - 1)))
        k--;
    if (k == 0)
        return 1;
    double factor;
    switch (at(k - 1)) {
    case '.':
    case '!':
    case '?': factor = 3; break;
    case ':': factor = 2; break;
    case ';': factor = 1.5; break;
    case ',': factor = 1.25; break;
    default: return 1;
    }
    if (k >= 2 && g_unichar_isupper(at(k - 2)))
        return 1;
    VeltoLanguage *language = impl->styles[p.items[p.char_item[k - 1]].style].language;
    const char *tag = language ? velto_language_to_string(language) : nullptr;
    if (!tag || g_ascii_strncasecmp(tag, "en", 2) != 0 ||
        (tag[2] && tag[2] != '-' && tag[2] != '_'))
        return 1;
    return factor;
}

Glue space_glue(const LayoutImpl *impl, const Paragraph &p, int i)
{
    const double factor = space_factor(impl, p, i);
    return {kSpaceStretch * factor, kSpaceShrink / factor};
}

std::vector<int> plan_line_ends(const LayoutImpl *impl, const Paragraph &p, const BreakRules &rules,
                                int avail_first, int avail_rest)
{
    std::vector<int> ends;
    const int n = p.n_chars();
    if (impl->wrap_strategy == VELTO_WRAP_STRATEGY_GREEDY || impl->width < 0 || n == 0)
        return ends;
    if (impl->wrap_strategy != VELTO_WRAP_STRATEGY_OPTIMAL &&
        impl->wrap_strategy != VELTO_WRAP_STRATEGY_BALANCED)
        return ends;
    // Tabs advance by where they fall: left to greedy breaking.
    const int lo = p.char_offset[0], hi = p.char_offset[n];
    if (memchr(impl->text.data() + lo, '\t', (size_t) (hi - lo)))
        return ends;
    Planner planner{impl, p, rules, avail_first, avail_rest};
    const bool balanced = impl->wrap_strategy == VELTO_WRAP_STRATEGY_BALANCED;
    planner.glued = impl->justify && !balanced;
    planner.collect();
    int s = 0, first = 0;
    for (int k = 0; k < (int) planner.cands.size(); k++) {
        int c = planner.cands[k];
        if (c < n && !rules.mandatory(c))
            continue;
        if (planner.glued)
            planner.segment_glued(s, first, k, ends);
        else
            planner.segment(s, first, k, balanced, ends);
        s = c;
        first = k + 1;
    }
    return ends;
}

} // namespace velto
