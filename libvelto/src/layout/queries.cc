// SPDX-License-Identifier: MIT
// The queries toolkits ask of a laid-out text: selection rectangles, word
// and sentence bounds, line metrics, the line at a height and vertical
// cursor motion.  Like the cursor queries they answer from the lines'
// caret tables and find lines by binary search, and after an edit they
// make current only the paragraphs they read.
#include "layout/cursor.hh"
#include "layout/lines.hh"
#include "layout/log-attrs.hh"
#include "text/segments.hh"

#include <algorithm>
#include <vector>

namespace velto {
namespace {

// The bounds of the segment of kind holding index, within its paragraph.
// Only that paragraph is made current.
void segment_bounds(LayoutImpl *impl, int index, SegmentKind kind, int *start, int *end,
                    const char *func)
{
    impl->ensure_lazy();
    index = checked_index(impl, index, func);
    *start = *end = index;
    settle_paragraph_at(impl, index);
    const Paragraph *found = paragraph_at(impl, index);
    if (!found || found->length <= 0)
        return;
    Paragraph *p = &impl->paragraphs[(size_t) (found - impl->paragraphs.data())];
    if (log_attrs_segment(impl, *p, index, kind, start, end))
        return;
    int rel = std::clamp(index - p->offset, 0, p->length);
    int s, e;
    text_segment_at(impl->text.data() + p->offset, p->length, rel, language_at(impl, *p, index),
                    kind, &s, &e);
    *start = p->offset + s;
    *end = p->offset + e;
}

bool ends_in_hard_break(const Paragraph &p, const Line &line)
{
    if (line.wrapped)
        return false;
    if (line.end_char >= p.n_chars())
        return p.separator_length > 0;
    return p.attrs[line.end_char].is_mandatory_break;
}

// The top of line number li of paragraph p as it is once p is current.
int line_top(const LayoutImpl *impl, const Paragraph &p, size_t li)
{
    return unit_add(impl->lines[li]->y, p.lag_y);
}

// The paragraph holding line number li.
const Paragraph &paragraph_of_line(const LayoutImpl *impl, size_t li)
{
    const auto &ps = impl->paragraphs;
    auto after = std::upper_bound(ps.begin(), ps.end(), (int) li,
                                  [](int n, const Paragraph &p) { return n < p.first_line; });
    return after == ps.begin() ? ps.front() : *(after - 1);
}

// line_number_at_y of a layout whose paragraphs may be stale: the
// paragraphs' tops are current, and within one its lines' tops lag by
// the same amount.
int lazy_line_number_at_y(const LayoutImpl *impl, int y, bool *inside)
{
    if (!impl->stale)
        return line_number_at_y(impl, y, inside);
    *inside = false;
    const auto &ps = impl->paragraphs;
    if (impl->lines.empty() || ps.empty())
        return -1;
    // The first line of a paragraph is at its top.
    auto after =
        std::partition_point(ps.begin(), ps.end(), [y](const Paragraph &p) { return p.top <= y; });
    size_t pi = after == ps.begin() ? 0 : (size_t) (after - ps.begin()) - 1;
    while (pi > 0 && ps[pi].n_lines == 0)
        pi--;
    const Paragraph &p = ps[pi];
    const size_t first = (size_t) p.first_line, end = first + (size_t) p.n_lines;
    size_t lo = first, hi = end;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        (line_top(impl, p, mid) <= y ? lo : hi) = mid;
    }
    const size_t n = impl->lines.size();
    const Line &last = *impl->lines[n - 1];
    const int64_t bottom = (int64_t) line_top(impl, paragraph_of_line(impl, n - 1), n - 1) +
                           last.ascent + last.descent;
    *inside = y >= line_top(impl, paragraph_of_line(impl, 0), 0) && (int64_t) y < bottom;
    return (int) lo;
}

} // namespace
} // namespace velto

using namespace velto;

extern "C" {

G_DEFINE_BOXED_TYPE(VeltoLineMetrics, velto_line_metrics, velto_line_metrics_copy,
                    velto_line_metrics_free)

VeltoLineMetrics *velto_line_metrics_copy(const VeltoLineMetrics *metrics)
{
    return metrics ? (VeltoLineMetrics *) g_memdup2(metrics, sizeof *metrics) : nullptr;
}

void velto_line_metrics_free(VeltoLineMetrics *metrics)
{
    g_free(metrics);
}

void velto_layout_get_selection_rects(VeltoLayout *layout, int start_index, int end_index,
                                      VeltoRectangle **rects, int *n_rects)
{
    if (rects)
        *rects = nullptr;
    if (n_rects)
        *n_rects = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    g_return_if_fail(rects != nullptr && n_rects != nullptr);
    LayoutImpl *impl = layout_impl(layout);
    impl->ensure_lazy();
    const int len = (int) impl->text.size();
    start_index = std::clamp(start_index, 0, len);
    end_index = std::clamp(end_index, 0, len);
    if (start_index > end_index)
        std::swap(start_index, end_index);
    if (start_index == end_index || impl->lines.empty())
        return;
    std::vector<VeltoRectangle> out;
    std::vector<int> ranges;
    const int first = settled_line_at(impl, start_index), last = settled_line_at(impl, end_index);
    // The lines of the range, and the one after it for the last one's bottom.
    settle_lines(impl, (size_t) first, (size_t) last + 1);
    for (int li = first; li <= last && li < (int) impl->lines.size(); li++) {
        const Line &line = *impl->lines[li];
        line_ranges(impl, line, start_index, end_index, ranges);
        const int bottom = li + 1 < (int) impl->lines.size()
                               ? impl->lines[li + 1]->y
                               : unit_add(line.y, (int64_t) line.ascent + line.descent);
        for (size_t k = 0; k + 1 < ranges.size(); k += 2)
            out.push_back({ranges[k], line.y, ranges[k + 1] - ranges[k], bottom - line.y});
    }
    *n_rects = (int) out.size();
    if (!out.empty())
        *rects = (VeltoRectangle *) g_memdup2(out.data(), sizeof(VeltoRectangle) * out.size());
}

void velto_layout_get_word_boundary(VeltoLayout *layout, int index, int *start, int *end)
{
    if (start)
        *start = 0;
    if (end)
        *end = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    int s, e;
    segment_bounds(layout_impl(layout), index, SegmentKind::word, &s, &e, __func__);
    if (start)
        *start = s;
    if (end)
        *end = e;
}

void velto_layout_get_sentence_boundary(VeltoLayout *layout, int index, int *start, int *end)
{
    if (start)
        *start = 0;
    if (end)
        *end = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    int s, e;
    segment_bounds(layout_impl(layout), index, SegmentKind::sentence, &s, &e, __func__);
    if (start)
        *start = s;
    if (end)
        *end = e;
}

void velto_layout_get_line_metrics(VeltoLayout *layout, VeltoLineMetrics **metrics, int *n_lines)
{
    if (metrics)
        *metrics = nullptr;
    if (n_lines)
        *n_lines = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    g_return_if_fail(metrics != nullptr && n_lines != nullptr);
    LayoutImpl *impl = layout_impl(layout);
    // Every line, as it is once its paragraph is current: a stale one's
    // start and top lag by its paragraph's amounts, and its metrics are
    // current, so nothing needs to be made current.
    impl->ensure_lazy();
    const size_t n = impl->lines.size();
    if (!n)
        return;
    auto *out = g_new0(VeltoLineMetrics, n);
    size_t i = 0;
    for (const Paragraph &p : impl->paragraphs) {
        for (int k = 0; k < p.n_lines && i < n; k++, i++) {
            const Line &line = *impl->lines[i];
            VeltoRectangle logical = line_logical(line);
            const int top = unit_add(line.y, p.lag_y);
            VeltoLineMetrics &m = out[i];
            m.start_index = line.start_index + p.lag;
            m.length = line.length;
            m.x = logical.x;
            m.top = top;
            m.baseline = unit_add(top, line.ascent);
            m.ascent = line.ascent;
            m.descent = line.descent;
            m.height = line.ascent + line.descent;
            m.width = logical.width;
            m.is_paragraph_start = line.is_paragraph_start;
            m.ends_in_hard_break = ends_in_hard_break(p, line);
        }
    }
    *metrics = out;
    *n_lines = (int) n;
}

int velto_layout_get_line_at_y(VeltoLayout *layout, int y, gboolean *inside)
{
    if (inside)
        *inside = FALSE;
    g_return_val_if_fail(VELTO_IS_LAYOUT(layout), -1);
    LayoutImpl *impl = layout_impl(layout);
    impl->ensure_lazy();
    bool in = false;
    int line = lazy_line_number_at_y(impl, y, &in);
    if (inside)
        *inside = in;
    return line;
}

void velto_layout_move_cursor_vertically(VeltoLayout *layout, gboolean strong, int index,
                                         int trailing, int lines, int *goal_x, int *new_index,
                                         int *new_trailing)
{
    if (new_index)
        *new_index = index;
    if (new_trailing)
        *new_trailing = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    g_return_if_fail(goal_x != nullptr);
    LayoutImpl *impl = layout_impl(layout);
    // Only the paragraphs of the line left and the line reached are made
    // current.
    impl->ensure_lazy();
    index = checked_index(impl, index, __func__);
    const int li = settled_cursor_line(impl, index, trailing);
    if (li < 0)
        return;
    const Line &line = *impl->lines[li];
    if (*goal_x < 0) {
        int s, w;
        caret_x(impl, line, index, &s, &w);
        *goal_x = strong ? s : w;
    }
    int result = index;
    const int64_t target = (int64_t) li + lines;
    if (target < 0) {
        result = -1;
    } else if (target >= (int64_t) impl->lines.size()) {
        result = G_MAXINT;
    } else if (lines != 0) {
        settle_line(impl, (size_t) target);
        const CaretTable &t = line_carets(impl, *impl->lines[(size_t) target]);
        if (!t.stops[0].empty()) {
            const auto &stops = t.stops[strong ? 0 : 1];
            const int x = *goal_x;
            auto at = std::lower_bound(stops.begin(), stops.end(), x,
                                       [](const CaretStop &s, int v) { return s.x < v; });
            if (at == stops.end() || (at != stops.begin() && x - (at - 1)->x <= at->x - x))
                --at;
            result = at->index;
        }
    }
    if (new_index)
        *new_index = result;
}

} // extern "C"
