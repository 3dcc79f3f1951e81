// SPDX-License-Identifier: MIT
// The queries toolkits ask of a laid-out text: selection rectangles, word
// and sentence bounds, line metrics, the line at a height and vertical
// cursor motion.  Like the cursor queries they answer from the lines'
// caret tables and find lines by binary search.
#include "layout/cursor.hh"
#include "layout/lines.hh"
#include "text/segments.hh"

#include <algorithm>
#include <vector>

namespace velto {
namespace {

// The bounds of the segment of kind holding index, within its paragraph.
void segment_bounds(LayoutImpl *impl, int index, SegmentKind kind, int *start, int *end,
                    const char *func)
{
    impl->ensure();
    index = checked_index(impl, index, func);
    *start = *end = index;
    const Paragraph *p = paragraph_at(impl, index);
    if (!p || p->length <= 0)
        return;
    int rel = std::clamp(index - p->offset, 0, p->length);
    VeltoLanguage *language = nullptr;
    if (!p->items.empty() && p->n_chars() > 0) {
        int c =
            std::min(p->char_at_byte(p->offset + std::min(rel, p->length - 1)), p->n_chars() - 1);
        int style = p->items[std::clamp(p->char_item[c], 0, (int) p->items.size() - 1)].style;
        if (style >= 0 && style < (int) impl->styles.size())
            language = impl->styles[style].language;
    }
    int s, e;
    text_segment_at(impl->text.data() + p->offset, p->length, rel, language, kind, &s, &e);
    *start = p->offset + s;
    *end = p->offset + e;
}

bool ends_in_hard_break(const LayoutImpl *impl, const Line &line)
{
    if (line.wrapped || line.paragraph < 0 || line.paragraph >= (int) impl->paragraphs.size())
        return false;
    const Paragraph &p = impl->paragraphs[line.paragraph];
    if (line.end_char >= p.n_chars())
        return p.separator_length > 0;
    return p.attrs[line.end_char].is_mandatory_break;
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
    impl->ensure();
    const int len = (int) impl->text.size();
    start_index = std::clamp(start_index, 0, len);
    end_index = std::clamp(end_index, 0, len);
    if (start_index > end_index)
        std::swap(start_index, end_index);
    if (start_index == end_index || impl->lines.empty())
        return;
    std::vector<VeltoRectangle> out;
    std::vector<int> ranges;
    const int first = line_number_at(impl, start_index), last = line_number_at(impl, end_index);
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
    impl->ensure();
    const size_t n = impl->lines.size();
    if (!n)
        return;
    auto *out = g_new0(VeltoLineMetrics, n);
    for (size_t i = 0; i < n; i++) {
        const Line &line = *impl->lines[i];
        VeltoRectangle logical = line_logical(line);
        VeltoLineMetrics &m = out[i];
        m.start_index = line.start_index;
        m.length = line.length;
        m.x = logical.x;
        m.top = line.y;
        m.baseline = unit_add(line.y, line.ascent);
        m.ascent = line.ascent;
        m.descent = line.descent;
        m.height = line.ascent + line.descent;
        m.width = logical.width;
        m.is_paragraph_start = line.is_paragraph_start;
        m.ends_in_hard_break = ends_in_hard_break(impl, line);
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
    impl->ensure();
    bool in = false;
    int line = line_number_at_y(impl, y, &in);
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
    impl->ensure();
    index = checked_index(impl, index, __func__);
    if (trailing > 0)
        index = next_position(impl, index);
    int li = line_number_at(impl, index);
    if (li < 0)
        return;
    const Line &line = *impl->lines[li];
    index = position_on_line(impl, line, index);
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
    } else if (const CaretTable &t = line_carets(impl, *impl->lines[target]);
               lines != 0 && !t.stops[0].empty()) {
        const auto &stops = t.stops[strong ? 0 : 1];
        const int x = *goal_x;
        auto at = std::lower_bound(stops.begin(), stops.end(), x,
                                   [](const CaretStop &s, int v) { return s.x < v; });
        if (at == stops.end() || (at != stops.begin() && x - (at - 1)->x <= at->x - x))
            --at;
        result = at->index;
    }
    if (new_index)
        *new_index = result;
}

} // extern "C"
