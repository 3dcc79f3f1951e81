// SPDX-License-Identifier: MIT
// VeltoLayoutIter: walks the lines of a layout from the top, and within a
// line its runs, clusters and characters left to right, each line ending
// in a stop without a run.
#include "layout/layout-internal.hh"
#include "layout/draw-list.hh"
#include "layout/ink.hh"
#include "layout/item-shaping.hh"
#include "layout/layout-run.hh"
#include "layout/lines.hh"

#include <algorithm>
#include <climits>

using namespace velto;

namespace {

// A cluster of a line: the characters [start, end) that some glyphs of one
// run show together, with the glyphs' advance boxes from x0 to x1 (layout
// coordinates).  Its glyphs are next to each other in the run: no
// allocation per cluster.
struct IterCluster {
    int run = 0;
    int start = 0, end = 0;
    int x0 = 0, x1 = 0;
    bool backward = false; // its characters run right to left
    int first_glyph = 0;   // in the run's glyphs
    int n_glyphs = 0;
    int first_left = 0; // the first glyph's left edge from the run's left edge
};

} // namespace

struct _VeltoLayoutIter {
    VeltoLayout *layout = nullptr; // a reference
    // The layout's pass the iterator walks; once the layout is laid out
    // again the iterator is at its end (`ended`), and says so once.
    unsigned serial = 0;
    bool ended = false;
    int line = 0;
    // The stops of the line the iterator is at, made when it gets there.
    // What the stops were made from: a layout laid out again makes new
    // lines, which may come back at the same address.
    const Line *built = nullptr;
    const Run *built_runs = nullptr;
    int built_start = 0, built_length = 0;
    size_t built_n_runs = 0;
    std::vector<IterCluster> clusters;    // left to right
    std::vector<int> run_first;           // per run, its first cluster; then clusters.size()
    std::vector<int> lefts, sorted;       // scratch of build_clusters, kept for the next line
    int run = 0;                          // == the line's run count at its end
    int cluster = 0;                      // == clusters.size() at the line's end
    int char_in_cluster = 0;              // in the text's order
    VeltoLayoutRun *run_object = nullptr; // of `run`, made when asked for
};

namespace {

// Whether the layout was laid out again since the iterator was made (or
// a setter asks for that): the stops it would walk are another pass's,
// which would repeat or skip some, so it ends there.
bool iter_ended(VeltoLayoutIter *iter)
{
    LayoutImpl *impl = layout_impl(iter->layout);
    if (!iter->ended && (!impl->valid || impl->laid_out_serial != iter->serial)) {
        iter->ended = true;
        g_warning("A VeltoLayoutIter was used after its layout was laid out again; "
                  "it ends where it was");
    }
    return iter->ended;
}

Line *iter_line(VeltoLayoutIter *iter)
{
    LayoutImpl *impl = layout_impl(iter->layout);
    impl->ensure_laid_out();
    if (impl->lines.empty())
        return nullptr;
    int i = CLAMP(iter->line, 0, (int) impl->lines.size() - 1);
    return impl->lines[i].get();
}

void build_clusters(const Line &line, std::vector<IterCluster> &out, std::vector<int> &run_first,
                    std::vector<int> &lefts, std::vector<int> &sorted)
{
    out.clear();
    run_first.clear();
    for (size_t r = 0; r < line.runs.size(); r++) {
        const Run &run = line.runs[r];
        run_first.push_back((int) out.size());
        const int base = unit_add(line.x, run.x);
        const int end = run.offset + run.length;
        IterCluster proto;
        proto.run = (int) r;
        proto.backward = ((run.level & 1) != 0) != reversed_gravity(run);
        if (run.ellipsis || run.hyphen || run.glyphs.empty()) {
            IterCluster c = proto;
            c.start = run.offset;
            c.end = end;
            c.x0 = base;
            c.x1 = unit_add(base, run.width);
            c.n_glyphs = (int) run.glyphs.size();
            if (c.n_glyphs) {
                run_glyph_lefts(run, lefts);
                c.first_left = lefts[0];
            }
            out.push_back(c);
            continue;
        }
        run_glyph_lefts(run, lefts);
        run_cluster_starts(run, sorted);
        // The text before the first start belongs to the first cluster.
        auto range_of = [&](int s, int *cs, int *ce) {
            size_t k = std::lower_bound(sorted.begin(), sorted.end(), s) - sorted.begin();
            *cs = k == 0 ? run.offset : s;
            *ce = k + 1 < sorted.size() ? sorted[k + 1] : end;
        };
        const size_t first = out.size();
        for (size_t i = 0; i < run.glyphs.size(); i++) {
            int cs, ce;
            range_of(glyph_cluster_start(run, run.glyphs[i]), &cs, &ce);
            int a = unit_add(base, lefts[i]), b = unit_add(a, run.glyphs[i].advance);
            // A cluster's glyphs are next to each other in visual order.
            if (out.size() == first || out.back().start != cs) {
                IterCluster c = proto;
                c.start = cs;
                c.end = ce;
                c.x0 = std::min(a, b);
                c.x1 = std::max(a, b);
                c.first_glyph = (int) i;
                c.first_left = lefts[i];
                out.push_back(c);
            }
            IterCluster &c = out.back();
            c.x0 = std::min(c.x0, std::min(a, b));
            c.x1 = std::max(c.x1, std::max(a, b));
            c.n_glyphs++;
        }
        std::stable_sort(out.begin() + first, out.end(),
                         [](const IterCluster &a, const IterCluster &b) { return a.x0 < b.x0; });
    }
    run_first.push_back((int) out.size());
}

// Gives up the iterator's own reference; a caller that took one through velto_layout_iter_get_run
// keeps a valid object.
void drop_run_object(VeltoLayoutIter *iter)
{
    if (iter->run_object)
        velto_layout_run_unref(iter->run_object);
    iter->run_object = nullptr;
}

// The line the iterator is at, its stops made for it.
Line *current(VeltoLayoutIter *iter)
{
    Line *line = iter_line(iter);
    if (!line) {
        iter->clusters.clear();
        iter->run_first.assign(1, 0);
        iter->built = nullptr;
        iter->run = iter->cluster = iter->char_in_cluster = 0;
        return nullptr;
    }
    if (iter->built != line || iter->built_runs != line->runs.data() ||
        iter->built_n_runs != line->runs.size() || iter->built_start != line->start_index ||
        iter->built_length != line->length) {
        build_clusters(*line, iter->clusters, iter->run_first, iter->lefts, iter->sorted);
        iter->built = line;
        iter->built_runs = line->runs.data();
        iter->built_n_runs = line->runs.size();
        iter->built_start = line->start_index;
        iter->built_length = line->length;
        iter->cluster = std::clamp(iter->cluster, 0, (int) iter->clusters.size());
        iter->run = iter->cluster < (int) iter->clusters.size() ? iter->clusters[iter->cluster].run
                                                                : (int) line->runs.size();
        iter->char_in_cluster = 0;
        drop_run_object(iter);
    }
    return line;
}

int cluster_chars(LayoutImpl *impl, const Line &line, const IterCluster &c)
{
    const Paragraph &p = impl->paragraphs[line.paragraph];
    if (c.end <= c.start)
        return 0;
    // c.end - 1 is a byte of the last character, so multibyte characters count once. A ligature
    // over bytes [4, 7) of three one-byte letters gives 6 - 4 + 1 = 3.
    return std::max(1, p.char_at_byte(c.end - 1) - p.char_at_byte(c.start) + 1);
}

// The line's stops are made when a run, cluster or character is asked
// for: walking lines alone (as a page flow does) makes none.
void go_to_line(VeltoLayoutIter *iter, int line)
{
    // Does not check the range: callers ask velto_layout_iter_at_last_line first. Clearing `built`
    // makes current() build the new line's stops, and cluster 0 then settles the run.
    iter->line = line;
    iter->run = iter->cluster = iter->char_in_cluster = 0;
    iter->built = nullptr;
    drop_run_object(iter);
}

// Moves to the stop at cluster (clusters.size(): the line's end), or to the
// next line when already at the end.
gboolean move_to_cluster(VeltoLayoutIter *iter, const Line &line, int cluster)
{
    // Needs current() to have run just before, so that the clusters are those of `line`. The end
    // of a line is a stop of its own: with 3 clusters the positions are 0, 1, 2 and 3, and the
    // step after 3 enters the next line. A line without runs starts at its end. On the last line's
    // end stop nothing moves and the result is FALSE.
    const int n = (int) iter->clusters.size();
    if (iter->cluster >= n && iter->run >= (int) line.runs.size()) {
        if (velto_layout_iter_at_last_line(iter))
            return FALSE;
        go_to_line(iter, iter->line + 1);
        return TRUE;
    }
    int old_run = iter->run;
    iter->cluster = std::min(cluster, n);
    iter->char_in_cluster = 0;
    if (iter->cluster >= n)
        iter->run = (int) line.runs.size();
    else
        iter->run = iter->clusters[iter->cluster].run;
    // Steps between clusters of one run keep the run object, so repeated requests return the same
    // one.
    if (iter->run != old_run)
        drop_run_object(iter);
    return TRUE;
}

// The box of the stop at a line's end: no width, the line's full height, at the right edge for a
// left-to-right line and at the left edge for a right-to-left one. Clusters are walked left to
// right in both cases.
VeltoRectangle end_rect(const Line &line)
{
    VeltoRectangle logical = line_logical(line);
    int x = line.resolved_dir == VELTO_DIRECTION_RTL ? logical.x : logical.x + logical.width;
    return {x, line.y, 0, line.ascent + line.descent};
}

// The ink of the n glyphs of run from first, in layout coordinates; the
// first one's left edge is first_left from the run's left edge.
VeltoRectangle glyphs_ink(LayoutImpl *impl, const Line &line, const Run &run, int first, int n,
                          int first_left)
{
    const int baseline = unit_add(line.y + line.ascent, -(int64_t) run_rise(impl, run));
    const int base = unit_add(line.x, run.x);
    const double rotation =
        velto_gravity_to_rotation(run.item ? run.item->gravity : VELTO_GRAVITY_SOUTH);
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    const bool reversed = reversed_gravity(run);
    int left = first_left;
    for (int i = first; i < first + n && i < (int) run.glyphs.size(); i++) {
        const Glyph &g = run.glyphs[i];
        if (i > first)
            left = reversed ? left - g.advance : left + run.glyphs[i - 1].advance;
        if (g.glyph == kGlyphEmpty || !run.font)
            continue;
        VeltoRectangle r;
        if (glyph_is_unknown(g.glyph)) {
            // The box's frame, as the draw list draws it: one dot in from
            // each side of the advance, centred on the font's line.
            const gunichar ch = g.glyph & ~kGlyphUnknownFlag;
            int w = 0, h = 0;
            unknown_box_size(run.font, ch, &w, &h);
            const int dot = w / (5 + 4 * (ch > 0xFFFF ? 3 : 2));
            const int em = run.font->ascent + run.font->descent;
            r = {unit_add(base, left) + dot, baseline - run.font->ascent + (em - h) / 2,
                 w - 2 * dot, h};
        } else {
            int ox, oy;
            glyph_origin(run, g, unit_add(base, left), baseline, &ox, &oy);
            r = glyph_ink(run.font, g.glyph, rotation, ox, oy);
        }
        if (r.width <= 0 || r.height <= 0)
            continue;
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.width);
        y1 = std::max(y1, r.y + r.height);
    }
    if (x0 > x1)
        return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

extern "C" {

G_DEFINE_BOXED_TYPE(VeltoLayoutIter, velto_layout_iter, velto_layout_iter_copy,
                    velto_layout_iter_free)

VeltoLayoutIter *velto_layout_get_iter(VeltoLayout *layout)
{
    g_return_val_if_fail(VELTO_IS_LAYOUT(layout), nullptr);
    auto *iter = new _VeltoLayoutIter;
    iter->layout = (VeltoLayout *) g_object_ref(layout);
    LayoutImpl *impl = layout_impl(layout);
    impl->ensure();
    iter->serial = impl->laid_out_serial;
    return iter;
}

VeltoLayoutIter *velto_layout_iter_copy(VeltoLayoutIter *iter)
{
    if (!iter)
        return nullptr;
    // The member-wise copy duplicates the position and the clusters but shares the layout and run
    // object pointers. Both need a reference of their own, since velto_layout_iter_free releases
    // them for each iterator.
    auto *copy = new _VeltoLayoutIter(*iter);
    g_object_ref(copy->layout);
    if (copy->run_object)
        velto_layout_run_ref(copy->run_object);
    return copy;
}

void velto_layout_iter_free(VeltoLayoutIter *iter)
{
    if (!iter)
        return;
    drop_run_object(iter);
    g_object_unref(iter->layout);
    delete iter;
}

VeltoLayoutLine *velto_layout_iter_get_line_readonly(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, nullptr);
    // The line stays owned by the layout and no reference is added, so the pointer is good only
    // until the layout replaces its lines.
    return iter_line(iter);
}

VeltoLayoutLine *velto_layout_iter_get_line(VeltoLayoutIter *iter)
{
    return velto_layout_iter_get_line_readonly(iter);
}

int velto_layout_iter_get_baseline(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, 0);
    Line *line = iter_line(iter);
    return line ? line->y + line->ascent : 0;
}

void velto_layout_iter_get_line_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                        VeltoRectangle *logical_rect)
{
    g_return_if_fail(iter != nullptr);
    Line *line = iter_line(iter);
    VeltoRectangle ink = {0, 0, 0, 0}, logical = {0, 0, 0, 0};
    if (line) {
        ink = line_ink(layout_impl(iter->layout), *line);
        // line_ink measures from the line's start at baseline 0, so the result is moved into
        // layout coordinates here; an empty ink is not moved.
        if (ink.width > 0 && ink.height > 0) {
            ink.x += line->x;
            ink.y += line->y + line->ascent;
        }
        logical = line_logical(*line);
    }
    if (ink_rect)
        *ink_rect = ink;
    if (logical_rect)
        *logical_rect = logical;
}

gboolean velto_layout_iter_next_line(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, FALSE);
    if (iter_ended(iter) || velto_layout_iter_at_last_line(iter))
        return FALSE;
    go_to_line(iter, iter->line + 1);
    return TRUE;
}

gboolean velto_layout_iter_at_last_line(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, TRUE);
    if (iter_ended(iter))
        return TRUE;
    LayoutImpl *impl = layout_impl(iter->layout);
    return iter->line + 1 >= (int) impl->lines.size();
}

VeltoLayoutRun *velto_layout_iter_get_run_readonly(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, nullptr);
    Line *line = current(iter);
    // NULL is also the normal answer at the stop that ends a line, so it does not mean that the
    // walk is over; the next_ functions returning FALSE do.
    if (!line || iter->run >= (int) line->runs.size())
        return nullptr;
    if (!iter->run_object)
        iter->run_object = layout_run_new(layout_impl(iter->layout), line->runs[iter->run]);
    return iter->run_object;
}

VeltoLayoutRun *velto_layout_iter_get_run(VeltoLayoutIter *iter)
{
    // The reference added here is the caller's, so the object outlasts the iterator's move to
    // another run.
    return velto_layout_run_ref(velto_layout_iter_get_run_readonly(iter));
}

gboolean velto_layout_iter_next_run(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, FALSE);
    if (iter_ended(iter))
        return FALSE;
    Line *line = current(iter);
    if (!line)
        return FALSE;
    if (iter->run >= (int) line->runs.size())
        return move_to_cluster(iter, *line, (int) iter->clusters.size());
    return move_to_cluster(iter, *line, iter->run_first[iter->run + 1]);
}

gboolean velto_layout_iter_next_cluster(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, FALSE);
    if (iter_ended(iter))
        return FALSE;
    Line *line = current(iter);
    if (!line)
        return FALSE;
    return move_to_cluster(iter, *line, iter->cluster + 1);
}

gboolean velto_layout_iter_next_char(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, FALSE);
    if (iter_ended(iter))
        return FALSE;
    Line *line = current(iter);
    if (!line)
        return FALSE;
    if (iter->cluster < (int) iter->clusters.size()) {
        const IterCluster &c = iter->clusters[iter->cluster];
        if (iter->char_in_cluster + 1 < cluster_chars(layout_impl(iter->layout), *line, c)) {
            iter->char_in_cluster++;
            return TRUE;
        }
    }
    return move_to_cluster(iter, *line, iter->cluster + 1);
}

int velto_layout_iter_get_index(VeltoLayoutIter *iter)
{
    g_return_val_if_fail(iter != nullptr, 0);
    Line *line = current(iter);
    if (!line)
        return 0;
    if (iter->cluster >= (int) iter->clusters.size())
        return line->start_index + line->length;
    const IterCluster &c = iter->clusters[iter->cluster];
    const Paragraph &p = layout_impl(iter->layout)->paragraphs[line->paragraph];
    if (c.end <= c.start)
        return c.start;
    int ch = p.char_at_byte(c.start) + iter->char_in_cluster;
    // The minimum keeps the lookup within char_offset, whose last entry is the paragraph's end,
    // and the clamp keeps the index inside the cluster. In cluster [4, 7) of one-byte letters,
    // character 2 gives byte 6.
    return std::clamp(p.char_offset[std::min(ch, p.n_chars())], c.start, c.end - 1);
}

void velto_layout_iter_get_char_extents(VeltoLayoutIter *iter, VeltoRectangle *logical_rect)
{
    g_return_if_fail(iter != nullptr);
    VeltoRectangle logical = {0, 0, 0, 0};
    Line *line = current(iter);
    if (line && iter->cluster >= (int) iter->clusters.size()) {
        logical = end_rect(*line);
    } else if (line) {
        const IterCluster &c = iter->clusters[iter->cluster];
        // At least 1, since a cluster without text counts 0 characters and n is a divisor below.
        int n = std::max(1, cluster_chars(layout_impl(iter->layout), *line, c));
        // In a backward cluster the first character is the rightmost part: with n = 3, character 0
        // takes part 2.
        int k = c.backward ? n - 1 - iter->char_in_cluster : iter->char_in_cluster;
        int64_t w = (int64_t) c.x1 - c.x0;
        // The cluster's width is shared out evenly among its characters. Computing both edges from
        // the whole width lets neighbours meet without gaps: a width of 10 for 3 characters has
        // edges 0, 3, 6 and 10, so widths 3, 3 and 4. The products are 64-bit because w * k can
        // exceed an int.
        int a = (int) (c.x0 + w * k / n), b = (int) (c.x0 + w * (k + 1) / n);
        logical = {a, line->y, b - a, line->ascent + line->descent};
    }
    if (logical_rect)
        *logical_rect = logical;
}

void velto_layout_iter_get_cluster_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                           VeltoRectangle *logical_rect)
{
    g_return_if_fail(iter != nullptr);
    VeltoRectangle ink = {0, 0, 0, 0}, logical = {0, 0, 0, 0};
    Line *line = current(iter);
    if (line && iter->cluster >= (int) iter->clusters.size()) {
        logical = end_rect(*line);
        ink = {logical.x, logical.y + line->ascent, 0, 0};
    } else if (line) {
        const IterCluster &c = iter->clusters[iter->cluster];
        logical = {c.x0, line->y, c.x1 - c.x0, line->ascent + line->descent};
        if (ink_rect)
            ink = glyphs_ink(layout_impl(iter->layout), *line, line->runs[c.run], c.first_glyph,
                             c.n_glyphs, c.first_left);
    }
    if (ink_rect)
        *ink_rect = ink;
    if (logical_rect)
        *logical_rect = logical;
}

void velto_layout_iter_get_run_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                       VeltoRectangle *logical_rect)
{
    g_return_if_fail(iter != nullptr);
    VeltoRectangle ink = {0, 0, 0, 0}, logical = {0, 0, 0, 0};
    Line *line = current(iter);
    if (line && iter->run >= (int) line->runs.size()) {
        logical = end_rect(*line);
        ink = {logical.x, logical.y + line->ascent, 0, 0};
    } else if (line) {
        const Run &run = line->runs[iter->run];
        logical = {unit_add(line->x, run.x), line->y, run.width, line->ascent + line->descent};
        if (ink_rect && !run.glyphs.empty()) {
            GlyphLefts lefts(run);
            ink = glyphs_ink(layout_impl(iter->layout), *line, run, 0, (int) run.glyphs.size(),
                             lefts.next(run.glyphs[0].advance));
        }
    }
    if (ink_rect)
        *ink_rect = ink;
    if (logical_rect)
        *logical_rect = logical;
}

void velto_layout_iter_get_layout_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                          VeltoRectangle *logical_rect)
{
    g_return_if_fail(iter != nullptr);
    // Does not depend on the iterator's position, and leaves that position unchanged.
    velto_layout_get_extents(iter->layout, ink_rect, logical_rect);
}

} // extern "C"
