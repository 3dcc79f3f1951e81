// SPDX-License-Identifier: MIT
// The caret table of a positioned line: the graphemes of the line (its
// cells) in visual and in text order, made once, so that carets, motion,
// hit testing and selections (cursor.cc) are answered by binary search.
// Clusters are joined up to grapheme boundaries (a mark or a vowel sign
// may be shaped as a cluster of its own), and a cluster of several
// graphemes (a ligature such as "fi" or lam-alef) is shared out by the
// font's ligature carets where it has them, else evenly.  The text an
// ellipsis hides is one cell: indices inside it map to the ellipsis.
#include "layout/cursor.hh"
#include "layout/draw-list.hh"

#include <hb-ot.h>

#include <algorithm>
#include <climits>

namespace velto {

// Offsets of the boundaries of k graphemes in a cluster w wide, from its
// left edge in the logical order of a left-to-right glyph: the font's
// ligature carets where a single glyph has one for each inner boundary,
// else equal shares.
static void grapheme_bounds(const Run &run, const Glyph *single, int w, int k,
                            std::vector<int> &bounds)
{
    bounds.assign(k + 1, 0);
    bounds[k] = w;
    if (k > 1 && single && run.font && run.font->hb && !run.font->vertical &&
        single->glyph != kGlyphEmpty && !glyph_is_unknown(single->glyph)) {
        hb_position_t carets[32];
        unsigned n = 32;
        hb_direction_t dir = (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        unsigned total =
            hb_ot_layout_get_ligature_carets(run.font->hb, dir, single->glyph, 0, &n, carets);
        if (total == (unsigned) (k - 1) && n == total) {
            std::sort(carets, carets + n);
            bool usable = true;
            for (unsigned i = 0; i < n; i++)
                usable = usable && carets[i] > 0 && carets[i] < w;
            if (usable) {
                for (unsigned i = 0; i < n; i++)
                    bounds[i + 1] = carets[i];
                return;
            }
        }
    }
    for (int j = 1; j < k; j++)
        bounds[j] = (int) ((int64_t) w * j / k);
}

namespace {

// Glyphs of one cluster of a run: the text [start, end) and the glyphs'
// advance boxes from x0 to x1 (layout coordinates).
struct ClusterSpan {
    int start = 0, end = 0;
    int x0 = 0, x1 = 0;
    int n_glyphs = 0;
    const Glyph *single = nullptr; // the glyph when there is one
};

// Walks a paragraph's characters forward: the character starting at or
// containing each byte asked, in increasing order, without a search.
struct CharCursor {
    const Paragraph &p;
    int c;
    CharCursor(const Paragraph &para, int byte) : p(para), c(para.char_at_byte(byte)) {}
    // The character holding byte (n_chars at the paragraph's end).
    int at(int byte)
    {
        while (c < p.n_chars() && p.char_offset[c + 1] <= byte)
            c++;
        return c;
    }
    // Whether byte lies at a grapheme boundary.
    bool position(int byte)
    {
        int k = at(byte);
        return p.char_offset[k] == byte && p.attrs[k].is_cursor_position;
    }
};

// The clusters of run in text order; text before the first cluster's
// start belongs to it.
void run_clusters(const Run &run, int base, std::vector<int> &lefts, std::vector<int> &starts,
                  std::vector<ClusterSpan> &out)
{
    run_glyph_lefts(run, lefts);
    run_cluster_starts(run, starts);
    out.assign(starts.size(), ClusterSpan{});
    for (size_t k = 0; k < starts.size(); k++) {
        out[k].start = starts[k];
        out[k].x0 = INT_MAX;
        out[k].x1 = INT_MIN;
    }
    // A run's clusters mostly follow its glyphs, forwards or backwards:
    // look next to the last one before searching.
    size_t k = 0;
    for (size_t i = 0; i < run.glyphs.size(); i++) {
        const int cs = glyph_cluster_start(run, run.glyphs[i]);
        if (starts[k] != cs) {
            if (k + 1 < starts.size() && starts[k + 1] == cs)
                k++;
            else if (k > 0 && starts[k - 1] == cs)
                k--;
            else
                k = (size_t) (std::lower_bound(starts.begin(), starts.end(), cs) - starts.begin());
        }
        int a = unit_add(base, lefts[i]), b = unit_add(a, run.glyphs[i].advance);
        ClusterSpan &c = out[k];
        c.x0 = std::min(c.x0, std::min(a, b));
        c.x1 = std::max(c.x1, std::max(a, b));
        c.single = c.n_glyphs++ ? nullptr : &run.glyphs[i];
    }
    if (out.empty()) {
        ClusterSpan c;
        c.start = run.offset;
        c.x0 = c.x1 = base;
        out.push_back(c);
    }
    out.front().start = run.offset;
    const int run_end = run.offset + run.length;
    for (size_t j = 0; j < out.size(); j++)
        out[j].end = j + 1 < out.size() ? out[j + 1].start : run_end;
}

// The graphemes of line, left to right, into t.cells.  Clusters are
// joined up to grapheme boundaries (shaping may give each mark a cluster
// of its own), and a cluster of several graphemes (a ligature) is shared
// out by the font's ligature carets, or evenly.
void build_cells(const LayoutImpl *impl, const Line &line, CaretTable &t)
{
    const Paragraph &p = impl->paragraphs[line.paragraph];
    std::vector<int> lefts, bounds, graphemes, grapheme_chars;
    std::vector<int> starts;
    std::vector<ClusterSpan> clusters;
    int run_no = 0;
    for (const Run &run : line.runs) {
        if (run.length <= 0)
            continue;
        CaretCell cell;
        cell.rtl = run.level & 1;
        cell.backward = cell.rtl != reversed_gravity(run);
        cell.run = run_no++;
        const int base = unit_add(line.x, run.x);
        const size_t first = t.cells.size();
        if (run.ellipsis) {
            cell.start = run.offset;
            cell.end = run.offset + run.length;
            cell.chars = p.char_at_byte(cell.end) - p.char_at_byte(cell.start);
            cell.x0 = base;
            cell.x1 = unit_add(base, run.width);
            cell.ellipsis = true;
            t.cells.push_back(cell);
            continue;
        }
        const int run_end = run.offset + run.length;
        run_clusters(run, base, lefts, starts, clusters);
        CharCursor chars(p, run.offset);
        for (size_t k = 0; k < clusters.size();) {
            ClusterSpan group = clusters[k++];
            const int c0 = chars.at(group.start);
            while (k < clusters.size() && group.end < run_end && !chars.position(group.end)) {
                const ClusterSpan &c = clusters[k++];
                group.x0 = std::min(group.x0, c.x0);
                group.x1 = std::max(group.x1, c.x1);
                group.end = c.end;
                group.n_glyphs += c.n_glyphs;
                group.single = nullptr;
            }
            int c1 = chars.at(group.end);
            if (group.end >= p.offset + p.length)
                c1 = p.n_chars();
            graphemes.assign(1, group.start);
            grapheme_chars.assign(1, c0);
            for (int c = c0 + 1; c < c1; c++)
                if (p.attrs[c].is_cursor_position) {
                    graphemes.push_back(p.char_offset[c]);
                    grapheme_chars.push_back(c);
                }
            int n = (int) graphemes.size();
            graphemes.push_back(group.end);
            grapheme_chars.push_back(c1);
            int w = group.x1 - group.x0;
            grapheme_bounds(run, group.single, w, n, bounds);
            if (reversed_gravity(run)) {
                std::vector<int> mirrored(n + 1);
                for (int j = 0; j <= n; j++)
                    mirrored[j] = w - bounds[n - j];
                bounds.swap(mirrored);
            }
            for (int j = 0; j < n; j++) {
                int slot = cell.backward ? n - 1 - j : j;
                CaretCell g = cell;
                g.start = graphemes[j];
                g.end = graphemes[j + 1];
                g.chars = std::max(1, grapheme_chars[j + 1] - grapheme_chars[j]);
                g.x0 = group.x0 + bounds[slot];
                g.x1 = group.x0 + bounds[slot + 1];
                t.cells.push_back(g);
            }
        }
        bool backward = cell.backward;
        std::stable_sort(t.cells.begin() + first, t.cells.end(),
                         [backward](const CaretCell &a, const CaretCell &b) {
                             if (a.x0 != b.x0)
                                 return a.x0 < b.x0;
                             return backward ? a.start > b.start : a.start < b.start;
                         });
    }
    t.run_logical_end.assign(run_no, 0);
}

} // namespace

int line_end_index(const Line &line)
{
    return line.start_index + line.length;
}

static bool ends_with_position(const LayoutImpl *impl, const Line &line)
{
    return !line.wrapped || line.ellipsized || &line == impl->lines.back().get();
}

// The edges of a cell where its text starts and ends.
int leading_x(const CaretCell &c)
{
    return c.backward ? c.x1 : c.x0;
}
int trailing_x(const CaretCell &c)
{
    return c.backward ? c.x0 : c.x1;
}

// The carets of index between the cells prev (ending at index) and next
// (starting there), either NULL.
static void carets_between(const Line &line, const CaretCell *prev, const CaretCell *next,
                           int *strong, int *weak)
{
    bool para_rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    int left = line.x, right = unit_add(line.x, line.width);
    // At a line's start (end) the caret is at the leading (trailing) edge
    // of the text of the paragraph's direction there, which is the line's
    // start (end) edge unless the glyphs are turned against the line.
    int xp = prev                            ? trailing_x(*prev)
             : next && next->rtl == para_rtl ? leading_x(*next)
                                             : (para_rtl ? right : left);
    bool prev_rtl = prev ? prev->rtl : para_rtl;
    int xn = next                            ? leading_x(*next)
             : prev && prev->rtl == para_rtl ? trailing_x(*prev)
                                             : (para_rtl ? left : right);
    bool paragraph_side = prev_rtl == para_rtl;
    if (strong)
        *strong = paragraph_side ? xp : xn;
    if (weak)
        *weak = paragraph_side ? xn : xp;
}

void carets_of(const Line &line, const CaretTable &t, int index, int *strong, int *weak)
{
    const CaretCell *prev = index > line.start_index ? cell_at(t, index - 1) : nullptr;
    if (prev && prev->end != index)
        prev = nullptr;
    const CaretCell *next = cell_at(t, index);
    if (next && next->start != index)
        next = nullptr;
    carets_between(line, prev, next, strong, weak);
}
namespace {

void build_table(const LayoutImpl *impl, const Line &line, CaretTable &t)
{
    if (line.paragraph < 0 || line.paragraph >= (int) impl->paragraphs.size())
        return;
    build_cells(impl, line, t);
    const size_t n = t.cells.size();
    t.reach.resize(n);
    for (size_t i = 0; i < n; i++)
        t.reach[i] = i ? std::max(t.reach[i - 1], t.cells[i].x1) : t.cells[i].x1;
    t.logical.resize(n);
    for (size_t i = 0; i < n; i++)
        t.logical[i] = (int) i;
    std::sort(t.logical.begin(), t.logical.end(),
              [&](int a, int b) { return t.cells[a].start < t.cells[b].start; });
    t.starts.resize(n);
    for (size_t i = 0; i < n; i++) {
        t.starts[i] = t.cells[t.logical[i]].start;
        t.run_logical_end[t.cells[t.logical[i]].run] = (int) i + 1;
    }

    // The positions with their carets, walking the cells in text order: a
    // position inside a cell (the text an ellipsis hides) is none.
    const Paragraph &p = impl->paragraphs[line.paragraph];
    std::vector<std::pair<int, int>> carets; // strong, weak
    size_t k = 0;                            // the first cell not before the position
    auto add = [&](int i) {
        while (k < n && t.cells[t.logical[k]].end <= i)
            k++;
        const CaretCell *next = k < n ? &t.cells[t.logical[k]] : nullptr;
        if (next && next->start < i)
            return;
        if (next && next->start != i)
            next = nullptr;
        const CaretCell *prev =
            k > 0 && i > line.start_index ? &t.cells[t.logical[k - 1]] : nullptr;
        if (prev && prev->end != i)
            prev = nullptr;
        int xs, xw;
        carets_between(line, prev, next, &xs, &xw);
        t.positions.push_back(i);
        carets.push_back({xs, xw});
    };
    add(line.start_index);
    if (n)
        for (int c = line.first_char + 1; c < line.end_char; c++)
            if (p.attrs[c].is_cursor_position)
                add(p.char_offset[c]);
    int end = line_end_index(line);
    if (end > t.positions.back() && ends_with_position(impl, line))
        add(end);

    bool rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    for (int s = 0; s < 2; s++) {
        std::vector<CaretStop> &stops = t.stops[s];
        stops.resize(t.positions.size());
        std::vector<int> order(t.positions.size());
        for (size_t i = 0; i < order.size(); i++) {
            order[i] = (int) i;
            stops[i] = {s == 0 ? carets[i].first : carets[i].second, t.positions[i]};
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (stops[a].x != stops[b].x)
                return stops[a].x < stops[b].x;
            return rtl ? a > b : a < b;
        });
        std::vector<CaretStop> sorted(order.size());
        t.rank[s].assign(order.size(), 0);
        for (size_t i = 0; i < order.size(); i++) {
            sorted[i] = stops[order[i]];
            t.rank[s][order[i]] = (int) i;
        }
        stops.swap(sorted);
    }
}

} // namespace

const CaretTable &line_carets(const LayoutImpl *impl, const Line &line)
{
    if (!line.carets) {
        auto t = std::make_shared<CaretTable>();
        build_table(impl, line, *t);
        line.carets = std::move(t);
    }
    return *line.carets;
}

const CaretCell *cell_at(const CaretTable &t, int index)
{
    auto after = std::upper_bound(t.starts.begin(), t.starts.end(), index);
    if (after == t.starts.begin())
        return nullptr;
    const CaretCell &c = t.cells[t.logical[after - t.starts.begin() - 1]];
    return index < c.end ? &c : nullptr;
}

} // namespace velto
