// SPDX-License-Identifier: MIT
// Editing on positioned lines: strong and weak carets, visual cursor
// motion, the log attributes of the whole text, hit testing within a
// line and the x ranges of selections.  Everything is worked out from the
// graphemes of a line in visual order (its cells); a cluster of several
// graphemes (a ligature such as "fi" or lam-alef) is shared out by the
// font's ligature carets where it has them, else evenly.  The text an
// ellipsis hides is one cell: indices inside it map to the ellipsis.
#include "layout/cursor.hh"
#include "layout/draw-list.hh"
#include "layout/lines.hh"
#include "text/text.h"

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

void line_cells(const LayoutImpl *impl, const Line &line, std::vector<CaretCell> &cells)
{
    cells.clear();
    if (line.paragraph < 0 || line.paragraph >= (int) impl->paragraphs.size())
        return;
    const Paragraph &p = impl->paragraphs[line.paragraph];
    std::vector<int> lefts, starts, graphemes, bounds;
    std::vector<CaretCell> run_cells;
    for (const Run &run : line.runs) {
        if (run.length <= 0)
            continue;
        CaretCell cell;
        cell.rtl = run.level & 1;
        cell.backward = cell.rtl != reversed_gravity(run);
        int base = unit_add(line.x, run.x);
        if (run.ellipsis) {
            cell.start = run.offset;
            cell.end = run.offset + run.length;
            cell.x0 = base;
            cell.x1 = unit_add(base, run.width);
            cell.ellipsis = true;
            cells.push_back(cell);
            continue;
        }
        run_glyph_lefts(run, lefts);
        int run_end = run.offset + run.length;
        starts.clear();
        for (const Glyph &g : run.glyphs)
            starts.push_back(std::clamp((int) g.cluster, run.offset, run_end));
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        if (starts.empty() || starts[0] != run.offset)
            starts.insert(starts.begin(), run.offset);
        run_cells.clear();
        for (size_t k = 0; k < starts.size(); k++) {
            int cs = starts[k], ce = k + 1 < starts.size() ? starts[k + 1] : run_end;
            int x0 = INT_MAX, x1 = INT_MIN, n_glyphs = 0;
            const Glyph *single = nullptr;
            for (size_t i = 0; i < run.glyphs.size(); i++) {
                if (std::clamp((int) run.glyphs[i].cluster, run.offset, run_end) != cs)
                    continue;
                int a = unit_add(base, lefts[i]), b = unit_add(a, run.glyphs[i].advance);
                x0 = std::min(x0, std::min(a, b));
                x1 = std::max(x1, std::max(a, b));
                single = n_glyphs++ ? nullptr : &run.glyphs[i];
            }
            if (!n_glyphs)
                x0 = x1 = base;
            graphemes.assign(1, cs);
            int c0 = p.char_at_byte(cs), c1 = p.char_at_byte(ce);
            for (int c = c0 + 1; c < c1; c++)
                if (p.attrs[c].is_cursor_position)
                    graphemes.push_back(p.char_offset[c]);
            int n = (int) graphemes.size();
            graphemes.push_back(ce);
            grapheme_bounds(run, single, x1 - x0, n, bounds);
            if (reversed_gravity(run)) {
                std::vector<int> mirrored(n + 1);
                for (int j = 0; j <= n; j++)
                    mirrored[j] = (x1 - x0) - bounds[n - j];
                bounds.swap(mirrored);
            }
            for (int j = 0; j < n; j++) {
                int slot = cell.backward ? n - 1 - j : j;
                CaretCell g = cell;
                g.start = graphemes[j];
                g.end = graphemes[j + 1];
                g.x0 = x0 + bounds[slot];
                g.x1 = x0 + bounds[slot + 1];
                run_cells.push_back(g);
            }
        }
        bool backward = cell.backward;
        std::stable_sort(run_cells.begin(), run_cells.end(),
                         [backward](const CaretCell &a, const CaretCell &b) {
                             if (a.x0 != b.x0)
                                 return a.x0 < b.x0;
                             return backward ? a.start > b.start : a.start < b.start;
                         });
        cells.insert(cells.end(), run_cells.begin(), run_cells.end());
    }
}

static int cell_chars(const LayoutImpl *impl, const CaretCell &c)
{
    return (int) g_utf8_strlen(impl->text.data() + c.start, c.end - c.start);
}

// The edges of a cell where its text starts and ends.
static int leading_x(const CaretCell &c)
{
    return c.backward ? c.x1 : c.x0;
}
static int trailing_x(const CaretCell &c)
{
    return c.backward ? c.x0 : c.x1;
}

bool line_x_hit(const LayoutImpl *impl, const Line &line, int lx, int *index, int *trailing)
{
    std::vector<CaretCell> cells;
    line_cells(impl, line, cells);
    *index = line.start_index;
    *trailing = 0;
    if (cells.empty())
        return false;
    int x = unit_add(line.x, lx);
    auto edge = [&](const CaretCell &c, bool right) {
        *index = c.start;
        *trailing = right != c.backward ? cell_chars(impl, c) : 0;
    };
    if (x < cells.front().x0 || x < line.x) {
        edge(cells.front(), false);
        return false;
    }
    if (x >= cells.back().x1 || lx >= line.width) {
        edge(cells.back(), true);
        return false;
    }
    for (const CaretCell &c : cells) {
        if (x >= c.x1)
            continue;
        if (x < c.x0) {
            edge(c, false);
            return true;
        }
        *index = c.start;
        bool second_half = (int64_t) (x - c.x0) * 2 >= (int64_t) c.x1 - c.x0;
        *trailing = second_half != c.backward ? cell_chars(impl, c) : 0;
        return true;
    }
    edge(cells.back(), true);
    return true;
}

// ------------------------------------------------------------ positions

// A byte index of the text that callers give, checked: outside the text
// it is clamped, inside a character moved to its start; both warn.
static int checked_index(const LayoutImpl *impl, int index, const char *func)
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

static int line_end_index(const Line &line)
{
    return line.start_index + line.length;
}

static bool ends_with_position(const LayoutImpl *impl, const Line &line)
{
    return !line.wrapped || line.ellipsized || &line == impl->lines.back().get();
}

// index on line moved back to a cursor position: the start of its
// grapheme, of the ellipsis that hides it, or the end of the line.
static int position_on_line(const LayoutImpl *impl, const Line &line,
                            const std::vector<CaretCell> &cells, int index)
{
    if (index <= line.start_index)
        return line.start_index;
    if (index >= line_end_index(line))
        return line_end_index(line);
    for (const CaretCell &c : cells)
        if (index > c.start && index < c.end)
            return c.start;
    if (line.paragraph < (int) impl->paragraphs.size()) {
        const Paragraph &p = impl->paragraphs[line.paragraph];
        int c = p.char_at_byte(index);
        while (c > line.first_char && !p.attrs[c].is_cursor_position)
            c--;
        return std::max(line.start_index, p.char_offset[c]);
    }
    return index;
}

// The cursor positions of line in logical order.
static void line_positions(const LayoutImpl *impl, const Line &line,
                           const std::vector<CaretCell> &cells, std::vector<int> &out)
{
    out.clear();
    out.push_back(line.start_index);
    if (line.paragraph < (int) impl->paragraphs.size() && !cells.empty()) {
        const Paragraph &p = impl->paragraphs[line.paragraph];
        for (int c = line.first_char + 1; c < line.end_char; c++)
            if (p.attrs[c].is_cursor_position)
                out.push_back(p.char_offset[c]);
    }
    int end = line_end_index(line);
    if (end > line.start_index && ends_with_position(impl, line))
        out.push_back(end);
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](int i) {
                                 for (const CaretCell &c : cells)
                                     if (i > c.start && i < c.end)
                                         return true;
                                 return false;
                             }),
              out.end());
}

// The strong and weak caret x of the cursor position index on line, in
// layout coordinates.  The caret sits after the grapheme before index
// when that grapheme has the paragraph's direction (strong), else before
// the grapheme at index; the weak caret is the other one.
static void caret_x(const Line &line, const std::vector<CaretCell> &cells, int index, int *strong,
                    int *weak)
{
    bool para_rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    int left = line.x, right = unit_add(line.x, line.width);
    const CaretCell *prev = nullptr, *next = nullptr;
    for (const CaretCell &c : cells) {
        if (c.end == index && index > line.start_index)
            prev = &c;
        if (c.start == index)
            next = &c;
    }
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

struct Stop {
    int x, index;
};

// The cursor positions of line, left to right by their strong (or weak)
// caret.
static void line_stops(const LayoutImpl *impl, const Line &line, bool strong,
                       std::vector<Stop> &stops)
{
    std::vector<CaretCell> cells;
    std::vector<int> positions;
    line_cells(impl, line, cells);
    line_positions(impl, line, cells, positions);
    stops.clear();
    for (int i : positions) {
        int s, w;
        caret_x(line, cells, i, &s, &w);
        stops.push_back({strong ? s : w, i});
    }
    bool rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    std::stable_sort(stops.begin(), stops.end(), [rtl](const Stop &a, const Stop &b) {
        if (a.x != b.x)
            return a.x < b.x;
        return rtl ? a.index > b.index : a.index < b.index;
    });
}

// The cursor position after index by one grapheme, within its paragraph.
static int next_position(const LayoutImpl *impl, int index)
{
    for (const Paragraph &p : impl->paragraphs) {
        if (index < p.offset || index >= p.offset + p.length)
            continue;
        int c = p.char_at_byte(index) + 1;
        while (c < p.n_chars() && !p.attrs[c].is_cursor_position)
            c++;
        return p.char_offset[c];
    }
    return index;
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
    {
        std::vector<CaretCell> cells;
        line_cells(impl, *line, cells);
        index = position_on_line(impl, *line, cells, index);
    }
    *new_index = index;
    if (direction == 0)
        return;
    std::vector<Stop> stops;
    line_stops(impl, *line, strong, stops);
    size_t k = 0;
    while (k < stops.size() && stops[k].index != index)
        k++;
    if (k == stops.size())
        k = 0;
    if (direction > 0 && k + 1 < stops.size()) {
        *new_index = stops[k + 1].index;
        return;
    }
    if (direction < 0 && k > 0) {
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
    line_stops(impl, *impl->lines[next], strong, stops);
    *new_index = direction > 0 ? stops.front().index : stops.back().index;
}

// The layout's own line that line is, or, for a copy (which keeps no
// runs; bindings copy the lines they are lent), the laid-out line with
// the same text.
static const Line *live_line(LayoutImpl *impl, VeltoLayoutLine *line)
{
    for (const auto &l : impl->lines)
        if (l.get() == line)
            return l.get();
    int start = line->start_index, length = line->length;
    impl->ensure();
    for (const auto &l : impl->lines)
        if (l->start_index == start && l->length == length)
            return l.get();
    return nullptr;
}

// x of the leading (trailing > 0: trailing) edge of the grapheme at index
// on line, in layout coordinates; the line's start or end edge for an index
// before or after its text.
static int index_x(const LayoutImpl *impl, const Line &line, int index, int trailing)
{
    bool para_rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    int left = line.x, right = unit_add(line.x, line.width);
    std::vector<CaretCell> cells;
    line_cells(impl, line, cells);
    if (index >= line.start_index && index < line_end_index(line))
        for (const CaretCell &c : cells)
            if (index >= c.start && index < c.end)
                return trailing > 0 ? trailing_x(c) : leading_x(c);
    return (index < line.start_index || (index == line.start_index && trailing <= 0))
               ? (para_rtl ? right : left)
               : (para_rtl ? left : right);
}

} // namespace velto

namespace velto {

// Lays the layout out and finds the line that shows index (checked, as
// checked_index warns for func); false when the layout has no line.
static bool laid_out_line(LayoutImpl *impl, int &index, int &line, const char *func)
{
    impl->ensure();
    index = checked_index(impl, index, func);
    line = line_number_at(impl, index);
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
    std::vector<CaretCell> cells;
    line_cells(impl, line, cells);
    index = position_on_line(impl, line, cells, index);
    int s, w;
    caret_x(line, cells, index, &s, &w);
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
        *x_pos = index_x(impl, l, index, trailing) - l.x;
}

gboolean velto_layout_line_x_to_index(VeltoLayoutLine *line, int x_pos, int *index, int *trailing)
{
    if (index)
        *index = 0;
    if (trailing)
        *trailing = 0;
    g_return_val_if_fail(line != nullptr && VELTO_IS_LAYOUT(line->layout), FALSE);
    if (index)
        *index = line->start_index;
    LayoutImpl *impl = layout_impl(line->layout);
    const Line *l = live_line(impl, line);
    if (!l)
        return FALSE;
    int i, t;
    bool inside = line_x_hit(impl, *l, x_pos, &i, &t);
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
    const Line *l = live_line(impl, line);
    if (!l || !x_pos)
        return;
    index = checked_index(impl, index, __func__);
    *x_pos = index_x(impl, *l, index, trailing) - l->x;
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
    const Line *l = live_line(impl, line);
    if (!l)
        return;
    if (start_index > end_index)
        std::swap(start_index, end_index);
    std::vector<CaretCell> cells;
    line_cells(impl, *l, cells);
    std::vector<int> out;
    for (const CaretCell &c : cells) {
        if (c.start >= end_index || c.end <= start_index || c.x1 <= c.x0)
            continue;
        int a = c.x0 - l->x, b = c.x1 - l->x;
        if (!out.empty() && out.back() >= a)
            out.back() = std::max(out.back(), b);
        else {
            out.push_back(a);
            out.push_back(b);
        }
    }
    *n_ranges = (int) out.size();
    if (!out.empty())
        *ranges = (int *) g_memdup2(out.data(), sizeof(int) * out.size());
}

} // extern "C"
