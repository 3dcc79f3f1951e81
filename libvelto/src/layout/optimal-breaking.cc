// SPDX-License-Identifier: MIT
// The optimal and balanced wrap strategies: dynamic programming over the
// break candidates of a paragraph, as in TeX's total-fit method.
//
// Optimal: the lines' ends minimise the sum over the lines but the last of
// each one's cost, the square of its slack as a share of the width (with
// justification, of its stretch: the slack over the width of its spaces),
// plus a cost for each hyphen and more for two hyphenated lines in a row.
// Balanced: exactly as many lines as greedy breaking makes, minimising the
// squared slack of every line, the last included, so they come out as even
// as can be.  A line reaches back only over the candidates that fit in it,
// so the cost is linear in the paragraph for either.  Widths are the sums
// of the characters' advances, as greedy breaking measures them.
#include "layout/optimal-breaking.hh"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace velto {

namespace {

// Costs, in squared shares of the width (or of the spaces' width).
constexpr double kGrapheme = 50;  // a word-char break inside a word
constexpr double kOverflow = 1e6; // a line wider than the width
constexpr double kInf = std::numeric_limits<double>::infinity();
// Costs balanced breaking keeps at most (candidates times line counts).
constexpr size_t kMaxBalancedCells = size_t(1) << 22;

struct Planner {
    const LayoutImpl *impl;
    const Paragraph &p;
    const BreakRules &rules;
    int avail_first, avail_rest;
    std::vector<int64_t> width_before; // sum of advances before character i
    std::vector<int64_t> space_before; // of white space only
    std::vector<int> ink_end;          // i less its trailing white space
    std::vector<int> cands;            // candidate ends, ascending, n last
    std::vector<uint8_t> by_grapheme;  // per candidate: a grapheme break inside a word
    std::vector<int> hyphen;           // per candidate: hyphen width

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
        if (by_grapheme[ib])
            cost += kGrapheme;
        return cost;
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
    template <typename F>
    void starts_of(int s, int first, int k, F f) const
    {
        const int64_t bound = std::max(avail_first, avail_rest);
        const int ib = first + k;
        for (int j = k - 1; j >= -1; j--) {
            const int ia = j < 0 ? -1 : first + j;
            const int start = ia < 0 ? s : cands[ia];
            const int64_t w = line_width(start, cands[ib], hyphen[ib]);
            if (w > avail(start) && j < k - 1) {
                if (w > bound)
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
                starts_of(s, first, k, [&](int j) {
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
            starts_of(s, first, k, [&](int j) {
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
    planner.collect();
    const bool balanced = impl->wrap_strategy == VELTO_WRAP_STRATEGY_BALANCED;
    int s = 0, first = 0;
    for (int k = 0; k < (int) planner.cands.size(); k++) {
        int c = planner.cands[k];
        if (c < n && !rules.mandatory(c))
            continue;
        planner.segment(s, first, k, balanced, ends);
        s = c;
        first = k + 1;
    }
    return ends;
}

} // namespace velto
