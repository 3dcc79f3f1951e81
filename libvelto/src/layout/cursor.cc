// SPDX-License-Identifier: MIT
// Editing on positioned lines: strong and weak carets, visual cursor
// motion, the log attributes of the whole text, hit testing within a
// line and the x ranges of selections.  Everything is answered by binary
// search in the line's caret table (caret-table.cc).
#include "layout/cursor.hh"

#include <algorithm>
#include <climits>

namespace velto {

// Turns byte indexes into x positions and back on a laid-out line, and steps a cursor along it and
// onto the next one. The exported functions at the end give their outputs defaults, check their
// arguments, make the needed paragraph current, and only then hand a line to the helpers that take
// a const layout. Those helpers settle nothing themselves, so a new caller has to keep that order.
// Helpers work in layout coordinates; exported functions that take or give a line-relative x
// convert it with line_origin.
int line_origin(const Line &line)
{
    return line_logical(line).x;
}

// Snaps in two steps: first to the start of the caret cell holding index, then back through the
// paragraph's attributes to a cursor position. An index outside the line's text gives the line's
// start or end, so the result always lies on the line.
int position_on_line(const LayoutImpl *impl, const Line &line, int index)
{
    if (index <= line.start_index)
        return line.start_index;
    if (index >= line_end_index(line))
        return line_end_index(line);
    const CaretCell *c = cell_at(line_carets(impl, line), index);
    if (c && index > c->start)
        index = c->start;
    // A cell can start inside a grapheme that was cut between runs, so the cell start alone is not
    // enough. The walk stops at the line's first character even if that is no cursor position.
    if (line.paragraph < (int) impl->paragraphs.size()) {
        const Paragraph &p = impl->paragraphs[line.paragraph];
        int ch = p.char_at_byte(index);
        while (ch > line.first_char && !p.attrs[ch].is_cursor_position)
            ch--;
        // Keeps the result from falling before the line when the character found starts earlier
        // than the line does.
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
        // The count runs from the snapped index, not from the cell. With one-byte characters, a
        // cell [4, 5) whose grapheme starts at 2 gives index 2 and trailing 5 - 2 = 3.
        if (trailing_edge && line.paragraph < (int) impl->paragraphs.size()) {
            const Paragraph &p = impl->paragraphs[line.paragraph];
            *trailing =
                *index == c.start ? c.chars : p.char_at_byte(c.end) - p.char_at_byte(*index);
        }
    };
    // The right edge of a forward cell is its trailing edge, but that of a backward cell is its
    // leading edge, hence the comparison with c.backward.
    auto edge = [&](const CaretCell &c, bool right) { set(c, right != c.backward); };
    // Left of the line the answer is the left edge of the leftmost cell, which is the trailing
    // edge if that cell runs backward. The output is filled in although the result is false.
    if (x < cells.front().x0 || x < line.x) {
        edge(cells.front(), false);
        return false;
    }
    if (x >= cells.back().x1 || x >= unit_add(line.x, line.width)) {
        edge(cells.back(), true);
        return false;
    }
    // Finds the first cell whose reach lies past x. The search is on reach, not on each x1,
    // because a running maximum never decreases, even where cells overlap or have no width.
    size_t k = std::upper_bound(t.reach.begin(), t.reach.end(), x) - t.reach.begin();
    if (k >= cells.size()) {
        edge(cells.back(), true);
        return true;
    }
    const CaretCell &c = cells[k];
    // x lies in a gap before this cell, so it counts as the cell's left edge but still as inside
    // the line.
    if (x < c.x0) {
        edge(c, false);
        return true;
    }
    // The exact middle belongs to the second half: for a cell from 100 to 110, x = 105 gives 10 >=
    // 10. Doubling in 64 bits avoids both rounding and overflow.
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
    // Without a cell the result has no width and stands at the line's start edge for an index up
    // to the line's start, otherwise at its end edge; in a right-to-left line the start is on the
    // right.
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
    // An index in the line that no cell holds falls through to the edge rule below.
    if (index >= line.start_index && index < line_end_index(line))
        if (const CaretCell *c = cell_at(line_carets(impl, line), index))
            return trailing > 0 ? trailing_x(*c) : leading_x(*c);
    // At the start index itself, trailing decides: on an empty line, trailing 0 gives the start
    // edge and trailing 1 the end edge.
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
    // Cells that the range only partly covers are taken whole. With cells [0, 1), [1, 3) and [3,
    // 4), the range 2 to 3 drops the first, which ends by 2, and the last, which starts at 3, and
    // keeps [1, 3).
    auto lo = std::partition_point(t.logical.begin(), t.logical.end(),
                                   [&](int k) { return cells[k].end <= start; });
    auto hi =
        std::partition_point(lo, t.logical.end(), [&](int k) { return cells[k].start < end; });
    // The selected cells of one run are next to each other on the line.
    std::vector<std::pair<int, int>> stretches;
    // Each pass takes the selected cells of one run. They are consecutive in text order, and their
    // first and last give the visual bounds; min and max are needed since a right-to-left run has
    // its first cell on the right.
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
            // Uses reach so that an earlier cell extending past the last one is still covered.
            x1 = std::max(cells[b].x1, t.reach[b]);
            stretches.push_back({x0, x1});
        }
        i = j;
    }
    // Runs were visited in text order, which can differ from their order on the line, and the
    // merge below needs rising left edges.
    std::sort(stretches.begin(), stretches.end());
    for (const auto &[a, b] : stretches) {
        // Touching stretches join as well as overlapping ones: (0, 10), (10, 25), (30, 40) become
        // 0, 25, 30, 40.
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
    // The search relies on line tops that never decrease down the list.
    auto after =
        std::partition_point(lines.begin(), lines.end(), [y](const auto &l) { return l->y <= y; });
    int k = std::clamp((int) (after - lines.begin()) - 1, 0, (int) lines.size() - 1);
    const Line &last = *lines.back();
    // Only the first top and the last bottom count here, so a y in a gap between two lines is
    // inside. The bottom is summed in 64 bits so that it can't overflow.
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
    // UTF-8 continuation bytes have the form 10xxxxxx. If a two-byte character starts at 1, index
    // 2 goes back to 1. The end of the text is a valid index and is never read as a byte.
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
    // At or past the end of the paragraph's text, so also on its separator, index comes back
    // unchanged.
    if (!p || index >= p->offset + p->length)
        return index;
    int c = p->char_at_byte(index) + 1;
    // The loop may stop at n_chars, so char_offset needs an entry for the end of the paragraph
    // too.
    while (c < p->n_chars() && !p->attrs[c].is_cursor_position)
        c++;
    return p->char_offset[c];
}

int settled_cursor_line(LayoutImpl *impl, int &index, int trailing)
{
    if (trailing > 0) {
        // next_position reads the paragraph's attributes, so they have to be current first. The
        // step may lead to another line, which is why the line is looked up only afterwards.
        settle_paragraph_at(impl, index);
        index = next_position(impl, index);
    }
    const int li = settled_line_at(impl, index);
    if (li >= 0)
        index = position_on_line(impl, *impl->lines[(size_t) li], index);
    return li;
}

// Makes current only the paragraphs of the line it leaves and of the one
// it reaches.
static void move_visually(LayoutImpl *impl, bool strong, int index, int trailing, int direction,
                          int *new_index, int *new_trailing)
{
    *new_index = index;
    *new_trailing = 0;
    const int li = settled_cursor_line(impl, index, trailing);
    if (li < 0)
        return;
    const Line *line = impl->lines[li].get();
    *new_index = index;
    // With no direction the caller still gets the normalized position: trailing is folded into the
    // index, which is snapped to the line.
    if (direction == 0)
        return;
    const CaretTable &t = line_carets(impl, *line);
    const int s = strong ? 0 : 1;
    const std::vector<CaretStop> &stops = t.stops[s];
    // Looks up the cursor's place among the stops from left to right; in mixed-direction text,
    // neighbouring stops need not be neighbours in the text. An index missing from positions
    // counts as place 0.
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
    // Past the last line the result is G_MAXINT, before the first one -1. Callers must test for
    // both before using it as an index.
    if (next < 0 || next >= (int) impl->lines.size()) {
        *new_index = forward ? G_MAXINT : -1;
        return;
    }
    // The neighbour may belong to a paragraph that isn't current yet, so it is settled before its
    // caret table is read.
    settle_line(impl, (size_t) next);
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
    // Copied before any search, since settling may lay lines out again; from here on, line is only
    // compared as a pointer.
    int start = line->start_index, length = line->length;
    auto find = [&](auto &&match) -> const Line * {
        int n = settled_line_at(impl, start);
        if (n < 0)
            return nullptr;
        const Paragraph &p = impl->paragraphs[(size_t) impl->lines[(size_t) n]->paragraph];
        // Start index alone may not identify a line, so all lines of the paragraph are tried and
        // match decides.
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
    // Clamps and aligns as checked_index does, but without a warning, because the line may be out
    // of date through no mistake in the index.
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
    // index is a reference, so the caller goes on with the corrected value.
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
    // Outputs are cleared before the checks, so they hold defined values on each early return.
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
    // Has to precede checked_index and the move, which both work on the current text and lines.
    impl->ensure_lazy();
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
    // Set before live_line, so a line from before a text change still gives an index within the
    // current text along with FALSE.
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
    // Only an index strictly inside the line is snapped, as snapping would pull others onto its
    // ends. For a line starting at 10, index 4 with trailing 1 means the start edge; moved to 10,
    // it would give the first grapheme's trailing edge.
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
    // The two indexes are only compared with cell bounds, so they need no check: G_MAXINT as the
    // end selects to the end of the line.
    line_ranges(impl, *l, start_index, end_index, out);
    int origin = line_origin(*l);
    for (int &x : out)
        x -= origin;
    *n_ranges = (int) out.size();
    // The caller owns this copy and releases it with g_free. When nothing is selected, the pointer
    // stays NULL.
    if (!out.empty())
        *ranges = (int *) g_memdup2(out.data(), sizeof(int) * out.size());
}

} // extern "C"
