// SPDX-License-Identifier: MIT
// Positioning lines: metrics, visual order of runs (UAX #9 L2), indent,
// alignment and justification; and the queries on positioned lines
// (line extents, index to position, point to index).  Takes the lines of
// the breaker (runs in logical order); gives them in visual order with
// their positions in the layout and the runs' within the line.
#include "layout/lines.hh"
#include "layout/cursor.hh"
#include "layout/draw-list.hh"
#include "layout/font-choice.hh"
#include "layout/ink.hh"
#include "layout/optimal-breaking.hh"

#include <algorithm>
#include <cmath>
#include <climits>

namespace velto {

// The font's ascent and descent as seen on a horizontal line. Vertical text is centred on the
// baseline: the height is halved and descent takes the odd unit, so 800 and 201 give 500 and 501
// and the sum is kept. North gravity swaps the two, as the glyphs stand on their heads.
static void font_line_metrics(const Font *f, VeltoGravity gravity, int *ascent, int *descent)
{
    if (f->vertical || VELTO_GRAVITY_IS_VERTICAL(gravity)) {
        int half = (f->ascent + f->descent) / 2;
        *ascent = half;
        *descent = f->ascent + f->descent - half;
    } else if (gravity == VELTO_GRAVITY_NORTH) {
        *ascent = f->descent;
        *descent = f->ascent;
    } else {
        *ascent = f->ascent;
        *descent = f->descent;
    }
}

// The distance to the next line's top: the line's height, or the line
// spacing's share of it, at least what line_height asks for, plus the
// spacing.
static void line_pitch(LayoutImpl *impl, Line &line)
{
    int height = line.ascent + line.descent;
    // The cap is applied before rounding so that a huge factor can't overflow the integer. For a
    // height of 1000, spacing 1.5 gives 1500; a run with line_height 2.0 lifts that to 2000, and
    // an absolute height of 1800 then changes nothing.
    int64_t pitch = impl->line_spacing > 0
                        ? (int64_t) std::llround(
                              std::min(impl->line_spacing * (double) height, (double) kUnitLimit))
                        : height;
    for (const Run &run : line.runs) {
        const Style &s = impl->styles[run.style];
        if (s.line_height > 0)
            pitch = std::max<int64_t>(
                pitch, std::llround(std::min(s.line_height * height, (double) kUnitLimit)));
        pitch = std::max<int64_t>(pitch, s.absolute_line_height);
    }
    // impl->spacing may be negative; the floor of 0 keeps a line from starting above the one
    // before it, which the top-down search in xy_to_index relies on.
    line.pitch = std::max(0, unit_add(pitch, impl->spacing));
}

int runs_width(const std::vector<Run> &runs)
{
    int w = 0;
    for (const Run &r : runs)
        w = unit_add(w, r.width);
    return w;
}

// Takes the largest ascent and descent over the runs, then the width and the pitch. place_line and
// position_lines read these, so they must be set before positioning.
void line_metrics(LayoutImpl *impl, Line &line)
{
    line.ascent = line.descent = 0;
    bool any = false;
    for (const Run &run : line.runs) {
        if (!run.font)
            continue;
        int a, d;
        font_line_metrics(run.font, run.item->gravity, &a, &d);
        int rise = run_rise(impl, run);
        // Both maxima start from 0, so a shifted run can't pull the line's extents below the
        // baseline or above it. An 800/200 run raised by 300 asks for 1100 and -100, which leaves
        // the descent at 0 if no other run needs more.
        line.ascent = std::max(line.ascent, unit_add(a, rise));
        line.descent = std::max(line.descent, unit_add(d, -(int64_t) rise));
        any = true;
    }
    line.width = runs_width(line.runs);
    // No run has a font, as on an empty line: the height comes from the primary font of the style
    // at the line's first character, or of the paragraph's starting style when the line begins at
    // the paragraph's end. Without such a font both extents stay 0.
    if (!any) {
        const Paragraph &p = impl->paragraphs[line.paragraph];
        int style = p.style_at_start;
        if (line.first_char < p.n_chars())
            style = p.items[p.char_item[line.first_char]].style;
        FontSet *set = style_fontset(impl, style, VELTO_GRAVITY_SOUTH);
        if (Font *f = set ? fontset_primary(set) : nullptr) {
            line.ascent = f->ascent;
            line.descent = f->descent;
        }
    }
    line_pitch(impl, line);
}

// UAX #9 L2: from the highest level down to the lowest odd one, reverse
// every maximal sequence of runs at that level or above.
static void reorder_runs(std::vector<Run> &runs)
{
    if (runs.empty())
        return;
    // With no odd level min_odd stays 255, so the loop below doesn't run and purely left to right
    // lines keep their order.
    int max_level = 0, min_odd = 255;
    for (const Run &r : runs) {
        max_level = std::max(max_level, r.level);
        if (r.level & 1)
            min_odd = std::min(min_odd, r.level);
    }
    // Runs A B C D at levels 0 1 2 1: level 2 reverses C alone, level 1 reverses B C D, giving A D
    // C B.
    for (int level = max_level; level >= min_odd && level > 0; level--) {
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                i++;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level)
                j++;
            std::reverse(runs.begin() + i, runs.begin() + j);
            i = j;
        }
    }
}

// A positive indent moves the first line of a paragraph, a negative one the lines after it (a
// hanging indent). INT_MIN has no positive counterpart in an int, hence INT_MAX.
static int indent_of(const LayoutImpl *impl, const Line &line)
{
    if (impl->indent > 0 && line.is_paragraph_start)
        return impl->indent;
    if (impl->indent < 0 && !line.is_paragraph_start)
        return impl->indent == INT_MIN ? INT_MAX : -impl->indent;
    return 0;
}

// Spreads extra over the glyphs at the targets, the first ones taking the
// remainder.
static void spread(std::vector<Glyph *> &targets, int extra)
{
    if (targets.empty() || extra <= 0)
        return;
    // 11 units over 4 targets: each is 2 and rest is 3, so the targets get 3, 3, 3 and 2.
    int each = extra / (int) targets.size(), rest = extra % (int) targets.size();
    for (size_t i = 0; i < targets.size(); i++)
        targets[i]->advance = unit_add(targets[i]->advance, each + ((int) i < rest ? 1 : 0));
}

// Spreads extra (negative: takes it away) over the glyphs at the targets
// in proportion to their weights, the first ones taking the remainder.
static void spread_weighted(std::vector<Glyph *> &targets, const std::vector<double> &weights,
                            int extra)
{
    double total = 0;
    for (double w : weights)
        total += w;
    if (targets.empty() || extra == 0 || total <= 0)
        return;
    const int64_t magnitude = extra < 0 ? -(int64_t) extra : extra;
    std::vector<int64_t> share(targets.size());
    int64_t given = 0;
    for (size_t i = 0; i < targets.size(); i++) {
        share[i] = (int64_t) ((double) magnitude * weights[i] / total);
        given += share[i];
    }
    // Rounding may give a unit too many: never more than extra.
    for (size_t i = 0; given > magnitude; i = (i + 1) % targets.size()) {
        if (share[i] > 0) {
            share[i]--;
            given--;
        }
    }
    for (size_t i = 0; given < magnitude; i = (i + 1) % targets.size()) {
        if (weights[i] > 0) {
            share[i]++;
            given++;
        }
    }
    for (size_t i = 0; i < targets.size(); i++) {
        int64_t step = extra < 0 ? -share[i] : share[i];
        targets[i]->advance = unit_clamp(targets[i]->advance + step);
    }
}

// Sets the spaces of the line (or, without spaces, the gaps between
// graphemes) so that its text fills avail: the spaces stretch, and
// shrink down to their limit, in proportion to their glue.
static void justify_line(LayoutImpl *impl, Line &line, int avail)
{
    const Paragraph &p = impl->paragraphs[line.paragraph];
    int extra = unit_clamp((int64_t) avail - (line.width - line.hang));
    if (extra == 0)
        return;
    int ink_end = line.end_char;
    while (ink_end > line.first_char && p.attrs[ink_end - 1].is_white)
        ink_end--;
    int last_grapheme = ink_end - 1;
    while (last_grapheme > line.first_char && !p.attrs[last_grapheme].is_cursor_position)
        last_grapheme--;
    std::vector<Glyph *> spaces, gaps;
    std::vector<double> weights;
    double shrink = 0;
    SpaceGlues glues(impl, p);
    for (Run &run : line.runs) {
        if (run.ellipsis || run.hyphen)
            continue;
        bool rtl = run.level & 1;
        for (Glyph &g : run.glyphs) {
            int c = p.char_at_byte((int) g.cluster);
            if (c >= ink_end || p.char_offset[c] != (int) g.cluster)
                continue;
            if (p.attrs[c].is_white) {
                Glue glue = glues.at(c);
                spaces.push_back(&g);
                weights.push_back((extra > 0 ? glue.stretch : glue.shrink) * g.advance);
                shrink += glue.shrink * g.advance;
            }
            // The gap goes after a grapheme in its visual direction, so the
            // line's last (right to left: first) grapheme takes none.
            if (p.attrs[c].is_cursor_position && c != (rtl ? line.first_char : last_grapheme))
                gaps.push_back(&g);
        }
    }
    if (extra < 0) {
        // Never past the spaces' shrink: such a line stays too wide.
        extra = std::max(extra, -(int) shrink);
        spread_weighted(spaces, weights, extra);
    } else if (spaces.empty()) {
        spread(gaps, extra);
    } else if (std::adjacent_find(weights.begin(), weights.end(), std::not_equal_to<>()) ==
               weights.end()) {
        spread(spaces, extra); // alike, in whole units
    } else {
        spread_weighted(spaces, weights, extra);
    }
    for (Run &run : line.runs) {
        run.width = 0;
        for (const Glyph &g : run.glyphs)
            run.width = unit_add(run.width, g.advance);
    }
    line.width = runs_width(line.runs);
}

// LEFT and RIGHT are meant for the context's base direction, and a line of the other direction
// mirrors them: with a left to right base, LEFT puts a right to left line at the right. Centring
// is unaffected.
static VeltoAlignment effective_alignment(const LayoutImpl *impl, const Line &line)
{
    VeltoAlignment a = impl->alignment;
    if ((VeltoDirection) line.resolved_dir == velto_context_get_base_dir(impl->context))
        return a;
    if (a == VELTO_ALIGN_LEFT)
        return VELTO_ALIGN_RIGHT;
    if (a == VELTO_ALIGN_RIGHT)
        return VELTO_ALIGN_LEFT;
    return a;
}

static void place_line(LayoutImpl *impl, Line &line, int box_width)
{
    line.carets.reset();
    int ind = indent_of(impl, line);
    bool rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    int avail = unit_clamp((int64_t) box_width - ind);
    // A line kept from the last pass is in order and justified already
    // (to the same width: the breaking settings are those of its pass).
    if (!line.ordered) {
        reorder_runs(line.runs);
        if (impl->justify && impl->width >= 0 && !line.last_of_paragraph && !line.ellipsized)
            justify_line(impl, line, avail);
        line.ordered = true;
    }
    int content = line.width - line.hang;
    int64_t offset = 0;
    switch (effective_alignment(impl, line)) {
    case VELTO_ALIGN_CENTER: offset = (avail - content) / 2; break;
    case VELTO_ALIGN_RIGHT: offset = avail - content; break;
    default: break;
    }
    line.x = unit_clamp((rtl ? 0 : ind) + offset - (rtl ? line.hang : 0));
    int x = 0;
    for (Run &run : line.runs) {
        run.x = x;
        x = unit_add(x, run.width);
    }
}

static int box_need(const LayoutImpl *impl, const Line &line)
{
    return unit_add(line.width - line.hang, indent_of(impl, line));
}

static void rect_join(VeltoRectangle &a, const VeltoRectangle &r, bool first)
{
    if (first) {
        a = r;
        return;
    }
    int x0 = std::min(a.x, r.x), y0 = std::min(a.y, r.y);
    int64_t x1 = std::max((int64_t) a.x + a.width, (int64_t) r.x + r.width);
    int64_t y1 = std::max((int64_t) a.y + a.height, (int64_t) r.y + r.height);
    a = {x0, y0, unit_clamp(x1 - x0), unit_clamp(y1 - y0)};
}

// Places lines [first, first + n) of paragraph p from y = top and sums
// them up in p.
static void place_paragraph(LayoutImpl *impl, Paragraph &p, size_t first, size_t n, int top,
                            int box_width)
{
    p.first_line = (int) first;
    p.n_lines = (int) n;
    p.top = top;
    p.box_need = 0;
    p.logical = {0, 0, 0, 0};
    p.wrapped_lines = p.ellipsized_lines = 0;
    int y = top;
    for (size_t i = first; i < first + n; i++) {
        Line &line = *impl->lines[i];
        p.wrapped_lines += line.wrapped ? 1 : 0;
        p.ellipsized_lines += line.ellipsized ? 1 : 0;
        place_line(impl, line, box_width);
        line.y = y;
        VeltoRectangle r = line_logical(line);
        r.y = unit_clamp((int64_t) r.y - top);
        rect_join(p.logical, r, i == first);
        p.box_need = std::max(p.box_need, box_need(impl, line));
        y = unit_add(y, line.pitch);
    }
    p.height = unit_clamp((int64_t) y - top);
}

void position_lines(LayoutImpl *impl)
{
    int box_width = impl->width;
    if (box_width < 0) {
        box_width = 0;
        for (const auto &line : impl->lines)
            box_width = std::max(box_width, box_need(impl, *line));
    }
    impl->box_width = box_width;
    impl->placed_alignment = impl->alignment;
    int y = 0;
    size_t li = 0;
    const size_t n_lines = impl->lines.size();
    for (size_t pi = 0; pi < impl->paragraphs.size(); pi++) {
        size_t end = li;
        while (end < n_lines && impl->lines[end]->paragraph == (int) pi)
            end++;
        Paragraph &p = impl->paragraphs[pi];
        p.stale = false;
        p.lag = p.lag_y = 0;
        place_paragraph(impl, p, li, end - li, y, box_width);
        y = unit_add(y, p.height);
        li = end;
    }
    impl->stale = false;
}

void place_paragraph_lines(LayoutImpl *impl, size_t pi, int top)
{
    Paragraph &p = impl->paragraphs[pi];
    place_paragraph(impl, p, (size_t) p.first_line, (size_t) p.n_lines, top, impl->box_width);
}

void sum_paragraphs(LayoutImpl *impl)
{
    VeltoRectangle logical = {0, 0, 0, 0};
    bool first = true;
    impl->wrapped_lines = impl->ellipsized_lines = 0;
    for (const Paragraph &p : impl->paragraphs) {
        impl->wrapped_lines += p.wrapped_lines;
        impl->ellipsized_lines += p.ellipsized_lines;
        if (p.n_lines == 0)
            continue;
        VeltoRectangle r = p.logical;
        r.y = unit_add(r.y, p.top);
        rect_join(logical, r, first);
        first = false;
    }
    impl->logical = logical;
}

// ----------------------------------------------------------------- queries

static Line *line_of(VeltoLayoutLine *line)
{
    return static_cast<Line *>(line);
}

static void index_to_pos(LayoutImpl *impl, int index, VeltoRectangle *pos)
{
    const int number = settled_line_at(impl, index);
    const Line *line = number < 0 ? nullptr : impl->lines[(size_t) number].get();
    *pos = {0, 0, 0, 0};
    if (line)
        *pos = grapheme_rect(impl, *line, index);
}

static gboolean xy_to_index(LayoutImpl *impl, int x, int y, int *index, int *trailing)
{
    if (impl->lines.empty())
        return FALSE;
    gboolean inside = y >= 0;
    // The first line whose bottom is below y.
    const Line *line = impl->lines[(size_t) settled_line_at_y(impl, y)].get();
    if ((int64_t) y >= (int64_t) line->y + line->ascent + line->descent)
        inside = FALSE;
    if (!line_x_hit(impl, *line, x, index, trailing))
        return FALSE;
    return inside;
}

} // namespace velto

using namespace velto;

extern "C" {

G_DEFINE_BOXED_TYPE(VeltoLayoutLine, velto_layout_line, velto_layout_line_copy,
                    velto_layout_line_free)

// A copy outlives the layout's state, so it keeps measured extents and no
// runs: nothing in it points into the layout's paragraphs.
VeltoLayoutLine *velto_layout_line_copy(VeltoLayoutLine *line)
{
    if (!line)
        return nullptr;
    Line *l = line_of(line);
    if (!l->ink_known)
        line_ink(layout_impl(l->layout), *l);
    Line *copy = new Line(*l);
    if (!l->is_copy)
        copy->text_serial = layout_impl(l->layout)->laid_text_serial;
    copy->is_copy = true;
    copy->runs.clear();
    copy->carets.reset();
    copy->runs.shrink_to_fit();
    g_object_ref(copy->layout);
    return copy;
}

void velto_layout_line_free(VeltoLayoutLine *line)
{
    if (!line)
        return;
    Line *l = line_of(line);
    // Release the layout first: the pointer to it is read from the line deleted next.
    g_object_unref(l->layout);
    delete l;
}

gboolean velto_layout_line_is_current(VeltoLayoutLine *line)
{
    g_return_val_if_fail(line != nullptr && VELTO_IS_LAYOUT(line->layout), FALSE);
    return line_describes_text(layout_impl(line->layout), *line_of(line));
}

void velto_layout_line_get_extents(VeltoLayoutLine *line, VeltoRectangle *ink_rect,
                                   VeltoRectangle *logical_rect)
{
    g_return_if_fail(line != nullptr && VELTO_IS_LAYOUT(line->layout));
    Line *l = line_of(line);
    // Ink is measured from the left edge of the runs; x 0 is the logical
    // left edge, right of a right-to-left line's hanging space.
    int shift = line_origin(*l) - l->x;
    if (ink_rect) {
        *ink_rect = line_ink(layout_impl(l->layout), *l);
        if (ink_rect->width > 0 && ink_rect->height > 0)
            ink_rect->x -= shift;
    }
    if (logical_rect)
        *logical_rect = {0, -l->ascent, std::max(0, l->width - l->hang), l->ascent + l->descent};
}

void velto_layout_index_to_pos(VeltoLayout *layout, int index, VeltoRectangle *pos)
{
    g_return_if_fail(VELTO_IS_LAYOUT(layout) && pos != nullptr);
    LayoutImpl *impl = layout_impl(layout);
    impl->ensure_lazy();
    index = std::clamp(index, 0, (int) impl->text.size());
    index_to_pos(impl, index, pos);
}

gboolean velto_layout_xy_to_index(VeltoLayout *layout, int x, int y, int *index, int *trailing)
{
    g_return_val_if_fail(VELTO_IS_LAYOUT(layout), FALSE);
    LayoutImpl *impl = layout_impl(layout);
    impl->ensure_lazy();
    int i = 0, t = 0;
    gboolean inside = xy_to_index(impl, x, y, &i, &t);
    if (index)
        *index = i;
    if (trailing)
        *trailing = t;
    return inside;
}

} // extern "C"
