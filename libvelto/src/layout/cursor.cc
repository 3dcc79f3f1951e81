// SPDX-License-Identifier: MIT
// Editing on positioned lines: strong and weak carets, visual cursor
// motion, the log attributes of the whole text, hit testing within a
// line and the x ranges of selections.  Everything is answered by binary
// search in the line's caret table: the graphemes of the line (its cells)
// in visual and in text order, made once.  Clusters are joined up to
// grapheme boundaries (a mark or a vowel sign may be shaped as a cluster
// of its own), and a cluster of several graphemes (a ligature such as "fi"
// or lam-alef) is shared out by the font's ligature carets where it has
// them, else evenly.  The text an ellipsis hides is one cell: indices
// inside it map to the ellipsis.
#include "layout/cursor.hh"
#include "text/text.hh"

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
void run_clusters(const Run &run, int base, std::vector<int> &lefts,
                  std::vector<std::pair<int, int>> &order, std::vector<ClusterSpan> &out)
{
    out.clear();
    run_glyph_lefts(run, lefts);
    const int run_end = run.offset + run.length;
    order.clear();
    for (size_t i = 0; i < run.glyphs.size(); i++)
        order.push_back({std::clamp((int) run.glyphs[i].cluster, run.offset, run_end), (int) i});
    std::sort(order.begin(), order.end());
    for (const auto &[cs, i] : order) {
        int a = unit_add(base, lefts[i]), b = unit_add(a, run.glyphs[i].advance);
        if (out.empty() || out.back().start != cs) {
            ClusterSpan c;
            c.start = cs;
            c.x0 = std::min(a, b);
            c.x1 = std::max(a, b);
            out.push_back(c);
        }
        ClusterSpan &c = out.back();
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
    for (size_t k = 0; k < out.size(); k++)
        out[k].end = k + 1 < out.size() ? out[k + 1].start : run_end;
}

// The graphemes of line, left to right, into t.cells.  Clusters are
// joined up to grapheme boundaries (shaping may give each mark a cluster
// of its own), and a cluster of several graphemes (a ligature) is shared
// out by the font's ligature carets, or evenly.
void build_cells(const LayoutImpl *impl, const Line &line, CaretTable &t)
{
    const Paragraph &p = impl->paragraphs[line.paragraph];
    std::vector<int> lefts, bounds, graphemes, grapheme_chars;
    std::vector<std::pair<int, int>> order;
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
        run_clusters(run, base, lefts, order, clusters);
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

int line_end_index(const Line &line)
{
    return line.start_index + line.length;
}

bool ends_with_position(const LayoutImpl *impl, const Line &line)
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
void carets_between(const Line &line, const CaretCell *prev, const CaretCell *next, int *strong,
                    int *weak)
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

int line_origin(const Line &line)
{
    return line_logical(line).x;
}

int position_on_line(const LayoutImpl *impl, const Line &line, int index)
{
    if (index <= line.start_index)
        return line.start_index;
    if (index >= line_end_index(line))
        return line_end_index(line);
    const CaretCell *c = cell_at(line_carets(impl, line), index);
    if (c && index > c->start)
        index = c->start;
    if (line.paragraph < (int) impl->paragraphs.size()) {
        const Paragraph &p = impl->paragraphs[line.paragraph];
        int ch = p.char_at_byte(index);
        while (ch > line.first_char && !p.attrs[ch].is_cursor_position)
            ch--;
        return std::max(line.start_index, p.char_offset[ch]);
    }
    return index;
}

bool line_x_hit(const LayoutImpl *impl, const Line &line, int x, int *index, int *trailing)
{
    const CaretTable &t = line_carets(impl, line);
    const std::vector<CaretCell> &cells = t.cells;
    *index = line.start_index;
    *trailing = 0;
    if (cells.empty())
        return false;
    // The hit's grapheme starts at a cursor position even where a grapheme
    // was cut between runs.
    auto set = [&](const CaretCell &c, bool trailing_edge) {
        *index = position_on_line(impl, line, c.start);
        *trailing = 0;
        if (trailing_edge && line.paragraph < (int) impl->paragraphs.size()) {
            const Paragraph &p = impl->paragraphs[line.paragraph];
            *trailing =
                *index == c.start ? c.chars : p.char_at_byte(c.end) - p.char_at_byte(*index);
        }
    };
    auto edge = [&](const CaretCell &c, bool right) { set(c, right != c.backward); };
    if (x < cells.front().x0 || x < line.x) {
        edge(cells.front(), false);
        return false;
    }
    if (x >= cells.back().x1 || x >= unit_add(line.x, line.width)) {
        edge(cells.back(), true);
        return false;
    }
    size_t k = std::upper_bound(t.reach.begin(), t.reach.end(), x) - t.reach.begin();
    if (k >= cells.size()) {
        edge(cells.back(), true);
        return true;
    }
    const CaretCell &c = cells[k];
    if (x < c.x0) {
        edge(c, false);
        return true;
    }
    bool second_half = (int64_t) (x - c.x0) * 2 >= (int64_t) c.x1 - c.x0;
    set(c, second_half != c.backward);
    return true;
}

VeltoRectangle grapheme_rect(const LayoutImpl *impl, const Line &line, int index)
{
    VeltoRectangle pos = {0, line.y, 0, line.ascent + line.descent};
    const CaretCell *c = index >= line.start_index && index < line_end_index(line)
                             ? cell_at(line_carets(impl, line), index)
                             : nullptr;
    if (c) {
        pos.x = c->rtl ? c->x1 : c->x0;
        pos.width = c->rtl ? c->x0 - c->x1 : c->x1 - c->x0;
        return pos;
    }
    bool rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    pos.x = unit_add(line.x,
                     index <= line.start_index ? (rtl ? line.width : 0) : (rtl ? 0 : line.width));
    return pos;
}

void caret_x(const LayoutImpl *impl, const Line &line, int index, int *strong, int *weak)
{
    carets_of(line, line_carets(impl, line), index, strong, weak);
}

int index_x(const LayoutImpl *impl, const Line &line, int index, int trailing)
{
    bool para_rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    int left = line.x, right = unit_add(line.x, line.width);
    if (index >= line.start_index && index < line_end_index(line))
        if (const CaretCell *c = cell_at(line_carets(impl, line), index))
            return trailing > 0 ? trailing_x(*c) : leading_x(*c);
    return (index < line.start_index || (index == line.start_index && trailing <= 0))
               ? (para_rtl ? right : left)
               : (para_rtl ? left : right);
}

void line_ranges(const LayoutImpl *impl, const Line &line, int start, int end,
                 std::vector<int> &out)
{
    out.clear();
    if (start > end)
        std::swap(start, end);
    const CaretTable &t = line_carets(impl, line);
    const auto &cells = t.cells;
    auto lo = std::partition_point(t.logical.begin(), t.logical.end(),
                                   [&](int k) { return cells[k].end <= start; });
    auto hi =
        std::partition_point(lo, t.logical.end(), [&](int k) { return cells[k].start < end; });
    // The selected cells of one run are next to each other on the line.
    std::vector<std::pair<int, int>> stretches;
    for (auto i = lo; i < hi;) {
        auto j = std::min(hi, t.logical.begin() + t.run_logical_end[cells[*i].run]);
        int a = std::min(*i, *(j - 1)), b = std::max(*i, *(j - 1));
        int x0 = INT_MAX, x1 = INT_MIN;
        // Cells of no width at the stretch's ends take no part in it.
        while (a <= b && cells[a].x1 <= cells[a].x0)
            a++;
        while (b >= a && cells[b].x1 <= cells[b].x0)
            b--;
        if (a <= b) {
            x0 = cells[a].x0;
            x1 = std::max(cells[b].x1, t.reach[b]);
            stretches.push_back({x0, x1});
        }
        i = j;
    }
    std::sort(stretches.begin(), stretches.end());
    for (const auto &[a, b] : stretches) {
        if (!out.empty() && out.back() >= a)
            out.back() = std::max(out.back(), b);
        else {
            out.push_back(a);
            out.push_back(b);
        }
    }
}

int line_number_at(const LayoutImpl *impl, int index)
{
    if (impl->lines.empty())
        return -1;
    // Lines are in text order.
    auto after = std::upper_bound(impl->lines.begin(), impl->lines.end(), index,
                                  [](int i, const auto &line) { return i < line->start_index; });
    return after == impl->lines.begin() ? 0 : (int) (after - impl->lines.begin()) - 1;
}

int line_number_at_y(const LayoutImpl *impl, int y, bool *inside)
{
    const auto &lines = impl->lines;
    if (inside)
        *inside = false;
    if (lines.empty())
        return -1;
    auto after =
        std::partition_point(lines.begin(), lines.end(), [y](const auto &l) { return l->y <= y; });
    int k = std::clamp((int) (after - lines.begin()) - 1, 0, (int) lines.size() - 1);
    const Line &last = *lines.back();
    if (inside)
        *inside =
            y >= lines.front()->y && (int64_t) y < (int64_t) last.y + last.ascent + last.descent;
    return k;
}

// ------------------------------------------------------------ positions

int checked_index(const LayoutImpl *impl, int index, const char *func)
{
    int len = (int) impl->text.size();
    if (index < 0 || index > len) {
        g_warning("%s: index %d is outside the text (0 to %d)", func, index, len);
        return std::clamp(index, 0, len);
    }
    int i = index;
    while (i > 0 && i < len && ((unsigned char) impl->text[i] & 0xC0) == 0x80)
        i--;
    if (i != index)
        g_warning("%s: index %d is inside a character (it starts at %d)", func, index, i);
    return i;
}

const Paragraph *paragraph_at(const LayoutImpl *impl, int index)
{
    const auto &ps = impl->paragraphs;
    auto after = std::upper_bound(ps.begin(), ps.end(), index,
                                  [](int i, const Paragraph &p) { return i < p.offset; });
    return after == ps.begin() ? nullptr : &*(after - 1);
}

int next_position(const LayoutImpl *impl, int index)
{
    const Paragraph *p = paragraph_at(impl, index);
    if (!p || index >= p->offset + p->length)
        return index;
    int c = p->char_at_byte(index) + 1;
    while (c < p->n_chars() && !p->attrs[c].is_cursor_position)
        c++;
    return p->char_offset[c];
}

static void move_visually(const LayoutImpl *impl, bool strong, int index, int trailing,
                          int direction, int *new_index, int *new_trailing)
{
    *new_index = index;
    *new_trailing = 0;
    if (trailing > 0)
        index = next_position(impl, index);
    int li = line_number_at(impl, index);
    if (li < 0)
        return;
    const Line *line = impl->lines[li].get();
    index = position_on_line(impl, *line, index);
    *new_index = index;
    if (direction == 0)
        return;
    const CaretTable &t = line_carets(impl, *line);
    const int s = strong ? 0 : 1;
    const std::vector<CaretStop> &stops = t.stops[s];
    auto at = std::lower_bound(t.positions.begin(), t.positions.end(), index);
    size_t k = at != t.positions.end() && *at == index ? t.rank[s][at - t.positions.begin()] : 0;
    if (direction > 0 && k + 1 < stops.size()) {
        *new_index = stops[k + 1].index;
        return;
    }
    if (direction < 0 && k > 0 && k <= stops.size()) {
        *new_index = stops[k - 1].index;
        return;
    }
    // Off the line's end: onto the neighbouring line at the end that
    // faces this one.
    bool forward = (direction > 0) != (line->resolved_dir == VELTO_DIRECTION_RTL);
    int next = li + (forward ? 1 : -1);
    if (next < 0 || next >= (int) impl->lines.size()) {
        *new_index = forward ? G_MAXINT : -1;
        return;
    }
    const std::vector<CaretStop> &there = line_carets(impl, *impl->lines[next]).stops[s];
    if (!there.empty())
        *new_index = direction > 0 ? there.front().index : there.back().index;
}

// The layout's own line that line is, or, for a copy (which keeps no
// runs; bindings copy the lines they are lent), the laid-out line with
// the same text.  Both are found by start index among the lines of the
// paragraph that holds it, which is made current.  NULL, with a warning
// for func, for a line laid out before the text last changed: its indexes
// may lie past the new text, so it answers as an empty line.
static const Line *live_line(LayoutImpl *impl, VeltoLayoutLine *line, const char *func)
{
    if (!line_describes_text(impl, *static_cast<const Line *>(line))) {
        g_warning("%s: the line is from before the layout's text changed", func);
        return nullptr;
    }
    int start = line->start_index, length = line->length;
    auto find = [&](auto &&match) -> const Line * {
        int n = settled_line_at(impl, start);
        if (n < 0)
            return nullptr;
        const Paragraph &p = impl->paragraphs[(size_t) impl->lines[(size_t) n]->paragraph];
        for (int i = p.first_line; i < p.first_line + p.n_lines; i++) {
            const Line *l = impl->lines[(size_t) i].get();
            if (l->start_index == start && match(l))
                return l;
        }
        return nullptr;
    };
    if (const Line *l = find([&](const Line *l) { return l == line; }))
        return l;
    // A change of the context or the font map waits for the owner's next
    // layout call (see ensure_laid_out).
    if (!impl->valid)
        impl->ensure_lazy();
    return find([&](const Line *l) { return l->length == length; });
}

// Where an empty line at line's start would be in the current text.
static int empty_line_index(const LayoutImpl *impl, const VeltoLayoutLine *line)
{
    int len = (int) impl->text.size();
    int i = std::clamp(line->start_index, 0, len);
    while (i > 0 && i < len && ((unsigned char) impl->text[i] & 0xC0) == 0x80)
        i--;
    return i;
}

// Lays the layout out and finds the line that shows index (checked, as
// checked_index warns for func); false when the layout has no line.
static bool laid_out_line(LayoutImpl *impl, int &index, int &line, const char *func)
{
    // Only the line's paragraph needs to be current.
    impl->ensure_lazy();
    index = checked_index(impl, index, func);
    line = settled_line_at(impl, index);
    return line >= 0;
}

} // namespace velto

using namespace velto;

extern "C" {

void velto_layout_get_cursor_pos(VeltoLayout *layout, int index, VeltoRectangle *strong_pos,
                                 VeltoRectangle *weak_pos)
{
    if (strong_pos)
        *strong_pos = {0, 0, 0, 0};
    if (weak_pos)
        *weak_pos = {0, 0, 0, 0};
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    LayoutImpl *impl = layout_impl(layout);
    int li;
    if (!laid_out_line(impl, index, li, __func__))
        return;
    const Line &line = *impl->lines[li];
    index = position_on_line(impl, line, index);
    int s, w;
    caret_x(impl, line, index, &s, &w);
    int height = line.ascent + line.descent;
    if (strong_pos)
        *strong_pos = {s, line.y, 0, height};
    if (weak_pos)
        *weak_pos = {w, line.y, 0, height};
}

void velto_layout_move_cursor_visually(VeltoLayout *layout, gboolean strong, int old_index,
                                       int old_trailing, int direction, int *new_index,
                                       int *new_trailing)
{
    if (new_index)
        *new_index = old_index;
    if (new_trailing)
        *new_trailing = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    LayoutImpl *impl = layout_impl(layout);
    impl->ensure();
    int index = checked_index(impl, old_index, __func__);
    int ni, nt;
    move_visually(impl, strong, index, old_trailing, direction, &ni, &nt);
    if (new_index)
        *new_index = ni;
    if (new_trailing)
        *new_trailing = nt;
}

void velto_layout_index_to_line_x(VeltoLayout *layout, int index, int trailing, int *line,
                                  int *x_pos)
{
    if (line)
        *line = -1;
    if (x_pos)
        *x_pos = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    LayoutImpl *impl = layout_impl(layout);
    int li;
    if (!laid_out_line(impl, index, li, __func__))
        return;
    const Line &l = *impl->lines[li];
    if (line)
        *line = li;
    if (x_pos)
        *x_pos = index_x(impl, l, position_on_line(impl, l, index), trailing) - line_origin(l);
}

gboolean velto_layout_line_x_to_index(VeltoLayoutLine *line, int x_pos, int *index, int *trailing)
{
    if (index)
        *index = 0;
    if (trailing)
        *trailing = 0;
    g_return_val_if_fail(line != nullptr && VELTO_IS_LAYOUT(line->layout), FALSE);
    LayoutImpl *impl = layout_impl(line->layout);
    if (index)
        *index = empty_line_index(impl, line);
    const Line *l = live_line(impl, line, __func__);
    if (!l)
        return FALSE;
    int i, t;
    bool inside = line_x_hit(impl, *l, unit_add(line_origin(*l), x_pos), &i, &t);
    if (index)
        *index = i;
    if (trailing)
        *trailing = t;
    return inside;
}

void velto_layout_line_index_to_x(VeltoLayoutLine *line, int index, int trailing, int *x_pos)
{
    if (x_pos)
        *x_pos = 0;
    g_return_if_fail(line != nullptr && VELTO_IS_LAYOUT(line->layout));
    LayoutImpl *impl = layout_impl(line->layout);
    const Line *l = live_line(impl, line, __func__);
    if (!l || !x_pos)
        return;
    index = checked_index(impl, index, __func__);
    if (index > l->start_index && index < l->start_index + l->length)
        index = position_on_line(impl, *l, index);
    *x_pos = index_x(impl, *l, index, trailing) - line_origin(*l);
}

void velto_layout_line_get_x_ranges(VeltoLayoutLine *line, int start_index, int end_index,
                                    int **ranges, int *n_ranges)
{
    if (ranges)
        *ranges = nullptr;
    if (n_ranges)
        *n_ranges = 0;
    g_return_if_fail(line != nullptr && VELTO_IS_LAYOUT(line->layout));
    g_return_if_fail(ranges != nullptr && n_ranges != nullptr);
    LayoutImpl *impl = layout_impl(line->layout);
    const Line *l = live_line(impl, line, __func__);
    if (!l)
        return;
    std::vector<int> out;
    line_ranges(impl, *l, start_index, end_index, out);
    int origin = line_origin(*l);
    for (int &x : out)
        x -= origin;
    *n_ranges = (int) out.size();
    if (!out.empty())
        *ranges = (int *) g_memdup2(out.data(), sizeof(int) * out.size());
}

} // extern "C"
