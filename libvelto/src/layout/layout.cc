// SPDX-License-Identifier: MIT
// VeltoLayout: the object, its passes and its extents.  The work is
// done lazily: every setter drops the laid-out state, and the first
// query after a change lays the text out again.  The text and its
// attributes are set in layout-text.cc, the plain settings in
// layout-settings.cc.
#include "layout/layout.hh"
#include "layout/cursor.hh"
#include "layout/draw-list.hh"
#include "layout/ink.hh"
#include "layout/itemize.hh"
#include "layout/line-breaking.hh"
#include "layout/lines.hh"
#include "layout/paragraph-edit.hh"
#include "layout/paragraphs.hh"
#include "layout/tabs.hh"
#include "layout/reuse.hh"
#include "layout/styles.hh"

#include <algorithm>
#include <cmath>
#include <cstring>

// Holds a text with its settings and answers questions about its laid-out form. Setters store a
// value and clear the valid flag, and queries call ensure, which itemizes, breaks lines, positions
// them and joins their extents, in that order. ensure also compares the serials of the context and
// the font map, so a change there is noticed without a setter. Each pass records the attributes
// and settings it used, and set_text saves the text it replaces, so the next pass can take over
// unchanged paragraphs. Ink and the draw list are left until asked for.
struct _VeltoLayoutClass {
    GObjectClass parent_class;
};
typedef struct _VeltoLayoutClass VeltoLayoutClass;

G_DEFINE_TYPE(VeltoLayout, velto_layout, G_TYPE_OBJECT)

LayoutImpl::~LayoutImpl()
{
    // attrs is the caller's list with a reference of ours, laid_attrs the copy made by the last
    // pass, so the two are released separately.
    if (attrs)
        velto_attr_list_unref(attrs);
    if (laid_attrs)
        velto_attr_list_unref(laid_attrs);
    if (context)
        g_object_unref(context);
}

void LayoutImpl::invalidate()
{
    // Just marks the state stale. The old paragraphs and lines stay in place because the next
    // ensure may reuse them, and shaped stays set for the same reason.
    valid = false;
    draw_list_valid = false;
}

namespace velto {

static unsigned fontmap_serial_of(VeltoContext *context)
{
    VeltoFontMap *map = context ? velto_context_get_font_map(context) : nullptr;
    return map ? font_map_info(map).serial : 0;
}

static void move_glyphs(std::vector<Glyph> &glyphs, int delta)
{
    for (Glyph &g : glyphs)
        g.cluster = (uint32_t) ((int) g.cluster + delta);
}

void settle_paragraph(LayoutImpl *impl, size_t pi)
{
    Paragraph &p = impl->paragraphs[pi];
    if (!p.stale)
        return;
    const int d = p.lag;
    if (d) {
        for (Item &item : p.items) {
            item.offset += d;
            move_glyphs(item.glyphs, d);
        }
        for (int &o : p.char_offset)
            o += d;
    }
    for (size_t i = (size_t) p.first_line; i < (size_t) (p.first_line + p.n_lines); i++) {
        Line &line = *impl->lines[i];
        line.paragraph = (int) pi;
        line.y = unit_add(line.y, p.lag_y);
        if (d) {
            line.start_index += d;
            for (Run &run : line.runs) {
                run.offset += d;
                move_glyphs(run.glyphs, d);
            }
            // The caret tables hold byte offsets.
            line.carets.reset();
        }
    }
    p.lag = p.lag_y = 0;
    p.stale = false;
}

int settled_line_at(LayoutImpl *impl, int index)
{
    if (!impl->stale)
        return line_number_at(impl, index);
    if (impl->lines.empty() || impl->paragraphs.empty())
        return -1;
    // Paragraph offsets are current: the paragraph first, then its lines.
    auto after = std::upper_bound(impl->paragraphs.begin(), impl->paragraphs.end(), index,
                                  [](int i, const Paragraph &p) { return i < p.offset; });
    size_t pi =
        after == impl->paragraphs.begin() ? 0 : (size_t) (after - impl->paragraphs.begin()) - 1;
    // Only a height limit leaves paragraphs without lines, and it leaves
    // none stale; still, the line is the last one before them.
    while (pi > 0 && impl->paragraphs[pi].n_lines == 0)
        pi--;
    settle_paragraph(impl, pi);
    const Paragraph &p = impl->paragraphs[pi];
    auto first = impl->lines.begin() + p.first_line, last = first + p.n_lines;
    auto it = std::upper_bound(first, last, index,
                               [](int i, const auto &line) { return i < line->start_index; });
    return it == first ? p.first_line : (int) (it - impl->lines.begin()) - 1;
}

void settle_line(LayoutImpl *impl, size_t number)
{
    if (!impl->stale)
        return;
    auto after = std::upper_bound(impl->paragraphs.begin(), impl->paragraphs.end(), (int) number,
                                  [](int n, const Paragraph &p) { return n < p.first_line; });
    if (after != impl->paragraphs.begin())
        settle_paragraph(impl, (size_t) (after - impl->paragraphs.begin()) - 1);
}

int settled_line_at_y(LayoutImpl *impl, int y)
{
    if (impl->lines.empty())
        return -1;
    if (!impl->stale) {
        auto it = std::partition_point(impl->lines.begin(), impl->lines.end(), [y](const auto &l) {
            return (int64_t) l->y + l->ascent + l->descent <= y;
        });
        return (int) ((it == impl->lines.end() ? it - 1 : it) - impl->lines.begin());
    }
    // Line bottoms grow from line to line: the first paragraph whose last
    // bottom is below y holds the first line whose bottom is.
    auto &ps = impl->paragraphs;
    auto p = std::partition_point(ps.begin(), ps.end(), [y](const Paragraph &q) {
        return (int64_t) q.top + q.logical.y + q.logical.height <= y;
    });
    if (p == ps.end()) {
        settle_line(impl, impl->lines.size() - 1);
        return (int) impl->lines.size() - 1;
    }
    settle_paragraph(impl, (size_t) (p - ps.begin()));
    auto first = impl->lines.begin() + p->first_line, last = first + p->n_lines;
    auto it = std::partition_point(
        first, last, [y](const auto &l) { return (int64_t) l->y + l->ascent + l->descent <= y; });
    return (int) ((it == last ? last - 1 : it) - impl->lines.begin());
}

void settle_lines(LayoutImpl *impl, size_t first, size_t last)
{
    if (!impl->stale)
        return;
    auto &ps = impl->paragraphs;
    auto after = std::upper_bound(ps.begin(), ps.end(), (int) first,
                                  [](int n, const Paragraph &p) { return n < p.first_line; });
    for (size_t pi = after == ps.begin() ? 0 : (size_t) (after - ps.begin()) - 1;
         pi < ps.size() && ps[pi].first_line <= (int) last; pi++)
        settle_paragraph(impl, pi);
}

void settle_paragraph_at(LayoutImpl *impl, int index)
{
    if (!impl->stale || impl->paragraphs.empty())
        return;
    const Paragraph *p = paragraph_at(impl, index);
    settle_paragraph(impl, p ? (size_t) (p - impl->paragraphs.data()) : 0);
}

static int attr_count(VeltoAttrList *list)
{
    guint n = 0;
    if (!list || !velto_attr_list_get_attributes(list, &n))
        return 0;
    return (int) n;
}

// After a pass laid out the paragraphs before `first` again: those from
// first on move by delta bytes, dy units and dlines lines, stale
// (renumbered: their indices changed too).
static void move_later_paragraphs(LayoutImpl *impl, size_t first, int delta, int dy, int dlines,
                                  bool renumbered)
{
    auto &paragraphs = impl->paragraphs;
    int box = 0;
    for (size_t pi = 0; pi < paragraphs.size(); pi++) {
        Paragraph &p = paragraphs[pi];
        box = std::max(box, p.box_need);
        if (pi < first)
            continue;
        p.offset += delta;
        p.first_line += dlines;
        p.top = unit_add(p.top, dy);
        if (delta || dy || renumbered) {
            p.lag += delta;
            p.lag_y = unit_add(p.lag_y, dy);
            p.stale = true;
            impl->stale = true;
        }
    }
    // Without a width, the widest line makes the box every line is
    // placed in.
    if (impl->width < 0 && box != impl->box_width) {
        impl->settle();
        position_lines(impl);
    }
}

// Whether the attributes, left where they were by an edit of delta bytes
// from edit_start on, say of the paragraphs after the edit what they said
// before it: none starts or ends past the edit's start inside the text
// (an end at the text's end or a start at 0 stays one).
static bool attrs_fit_unmoved(LayoutImpl *impl, int delta)
{
    if (delta == 0)
        return true;
    guint n = 0;
    const VeltoAttribute *const *list =
        impl->attrs ? velto_attr_list_get_attributes(impl->attrs, &n) : nullptr;
    const guint a = (guint) impl->edit_start;
    const guint end = (guint) std::max(impl->text.size(), impl->text.size() - delta);
    auto fits = [&](guint b) { return b <= a || b >= end; };
    for (guint i = 0; list && i < n; i++)
        if (!(list[i]->start_index == 0 || fits(list[i]->start_index)) ||
            !(list[i]->end_index == VELTO_ATTR_INDEX_TO_TEXT_END || fits(list[i]->end_index)))
            return false;
    return true;
}

// Lays out the paragraphs around the edit since the last pass and keeps
// the others, those after it stale; false when the last pass cannot be
// kept that way.  Attributes must say of the paragraphs the edit did not
// touch what they said before: moved with the text as replace_text moves
// them, or left where they were where none of them follows the edit.
static bool relayout_edit(LayoutImpl *impl)
{
    auto &paragraphs = impl->paragraphs;
    auto &lines = impl->lines;
    if (!impl->edit_known || impl->alignment != impl->placed_alignment || impl->text.empty() ||
        paragraphs.empty() || lines.empty())
        return false;
    const int a = impl->edit_start, old_end = impl->edit_old_end;
    const int delta = impl->edit_new_end - old_end;
    const bool plain = !attr_count(impl->attrs) && !attr_count(impl->laid_attrs);
    if (!plain && !(attrs_match_laid(impl) && (impl->laid_attrs_state == OldAttrs::kMoved ||
                                               (impl->laid_attrs_state == OldAttrs::kLaid &&
                                                attrs_fit_unmoved(impl, delta)))))
        return false;
    // The old paragraphs that hold the edit or touch it: a separator just
    // before or after it may join another to them.
    auto last_at = [&](int b) {
        auto it = std::upper_bound(paragraphs.begin(), paragraphs.end(), b,
                                   [](int v, const Paragraph &p) { return v < p.offset; });
        return it == paragraphs.begin() ? (size_t) 0 : (size_t) (it - paragraphs.begin()) - 1;
    };
    // An edit inside one paragraph, laid out there.
    {
        const size_t pi = last_at(a);
        const Paragraph &p = paragraphs[pi];
        int dy = 0, dlines = 0;
        if (a >= p.offset && old_end <= p.offset + p.length && p.n_lines > 0 &&
            (settle_paragraph(impl, pi), edit_inside_paragraph(impl, pi, &dy, &dlines))) {
            move_later_paragraphs(impl, pi + 1, delta, dy, dlines, false);
            return true;
        }
    }
    const size_t i0 = last_at(std::max(a - 1, 0)), i1 = last_at(old_end + 1);
    for (size_t i = i0; i <= i1; i++)
        if (paragraphs[i].n_lines == 0)
            return false;
    const size_t n_old = i1 + 1 - i0;
    const int from = paragraphs[i0].offset;
    const int to =
        i1 + 1 < paragraphs.size() ? paragraphs[i1 + 1].offset + delta : (int) impl->text.size();
    const size_t l0 = (size_t) paragraphs[i0].first_line;
    const size_t l1 = (size_t) (paragraphs[i1].first_line + paragraphs[i1].n_lines);
    const int top = paragraphs[i0].top;
    const int64_t old_height = (int64_t) paragraphs[i1].top + paragraphs[i1].height - top;
    int unknown = impl->unknown_glyphs;
    for (size_t i = i0; i <= i1; i++)
        unknown -= paragraphs[i].unknown_glyphs;

    // The old paragraphs and lines of the stretch, current, offered to the
    // new ones in their place.
    for (size_t i = i0; i <= i1; i++)
        settle_paragraph(impl, i);
    std::vector<Paragraph> old(std::make_move_iterator(paragraphs.begin() + (ptrdiff_t) i0),
                               std::make_move_iterator(paragraphs.begin() + (ptrdiff_t) i1 + 1));
    std::vector<std::unique_ptr<Line>> old_lines(
        std::make_move_iterator(lines.begin() + (ptrdiff_t) l0),
        std::make_move_iterator(lines.begin() + (ptrdiff_t) l1));
    std::vector<Paragraph> cut;
    split_paragraphs(impl, (size_t) from, (size_t) to, i1 + 1 == paragraphs.size(), cut);
    const size_t n_new = cut.size();
    for (size_t k = 0; k < std::min(n_old, n_new); k++)
        paragraphs[i0 + k] = std::move(cut[k]);
    if (n_new < n_old)
        paragraphs.erase(paragraphs.begin() + (ptrdiff_t) (i0 + n_new),
                         paragraphs.begin() + (ptrdiff_t) (i0 + n_old));
    else if (n_new > n_old)
        paragraphs.insert(paragraphs.begin() + (ptrdiff_t) (i0 + n_old),
                          std::make_move_iterator(cut.begin() + (ptrdiff_t) n_old),
                          std::make_move_iterator(cut.end()));
    std::vector<size_t> shape;
    const std::vector<StyleSegment> segments = restyle_stretch(impl, from, to, delta);
    {
        ParagraphReuse from_old(impl, std::move(old), i0, impl->laid_attrs, &old_lines,
                                impl->laid_attrs_state);
        from_old.prepare(i0, i0 + n_new);
        for (size_t k = 0; k < n_new; k++)
            if (!from_old.take(i0 + k, segments))
                shape.push_back(i0 + k);
        from_old.stash_log_attrs();
    }
    itemize_paragraphs(impl, shape, segments);

    std::vector<std::unique_ptr<Line>> fresh;
    std::vector<bool> broken(paragraphs.size(), false);
    for (size_t k = 0; k < n_new; k++) {
        Paragraph &p = paragraphs[i0 + k];
        const size_t before = fresh.size();
        if (!impl->kept_lines[k].empty()) {
            for (auto &line : impl->kept_lines[k])
                fresh.push_back(std::move(line));
        } else {
            break_paragraph_lines(impl, i0 + k, fresh);
            broken[i0 + k] = true;
        }
        p.first_line = (int) (l0 + before);
        p.n_lines = (int) (fresh.size() - before);
        unknown += p.unknown_glyphs;
    }
    impl->kept_lines.clear();
    const size_t n_fresh = fresh.size(), n_gone = l1 - l0;
    for (size_t k = 0; k < std::min(n_fresh, n_gone); k++)
        lines[l0 + k] = std::move(fresh[k]);
    if (n_fresh < n_gone)
        lines.erase(lines.begin() + (ptrdiff_t) (l0 + n_fresh),
                    lines.begin() + (ptrdiff_t) (l0 + n_gone));
    else if (n_fresh > n_gone)
        lines.insert(lines.begin() + (ptrdiff_t) (l0 + n_gone),
                     std::make_move_iterator(fresh.begin() + (ptrdiff_t) n_gone),
                     std::make_move_iterator(fresh.end()));
    hold_paragraph_fontsets(impl, broken);

    int y = top;
    for (size_t k = 0; k < n_new; k++) {
        place_paragraph_lines(impl, i0 + k, y);
        y = unit_add(y, paragraphs[i0 + k].height);
    }
    move_later_paragraphs(impl, i0 + n_new, delta, unit_clamp((int64_t) y - top - old_height),
                          (int) n_fresh - (int) n_gone, n_new != n_old);
    impl->unknown_glyphs = unknown;
    impl->edits_laid_out++;
    return true;
}

} // namespace velto

using namespace velto;

void LayoutImpl::settle()
{
    if (!stale)
        return;
    for (size_t pi = 0; pi < paragraphs.size(); pi++)
        settle_paragraph(this, pi);
    stale = false;
}

void LayoutImpl::ensure()
{
    ensure_lazy();
    settle();
}

void LayoutImpl::ensure_lazy()
{
    unsigned cs = velto::context_serial(context), fs = fontmap_serial_of(context);
    if (valid && cs == context_serial && fs == fontmap_serial)
        return;
    ShapeSettings shaping = shape_settings(this, cs, fs);
    BreakSettings breaking = break_settings(this);
    if (forgotten_key_member >= 0 && shaped)
        forget_key_member(forgotten_key_member, shaped_settings, broken_settings, &shaping,
                          &breaking);
    // Unchanged paragraphs keep their items while the settings hold, and
    // their lines too while the breaking settings hold (and no height
    // limit ties each paragraph's lines to those above).
    const bool reuse = shaped && shaping == shaped_settings;
    const bool keep_lines = reuse && breaking == broken_settings &&
                            !(ellipsize != VELTO_ELLIPSIZE_NONE && width >= 0 && height >= 0);
    draw_list_valid = false;
    ink_known = false;
    log_attrs_known = false;
    // Fonts and glyphs stay on this path: the glyph extents known stay right.
    if (!(keep_lines && relayout_edit(this))) {
        settle();
        std::vector<Paragraph> old_paragraphs = std::move(paragraphs);
        std::vector<std::unique_ptr<Line>> old_lines = std::move(lines);
        lines.clear();
        paragraphs.clear();
        kept_lines.clear();
        styles.clear();
        paints.clear();
        unknown_glyphs = 0;
        // Fonts may have gone with the font map's caches: glyph extents are
        // looked up afresh.
        ink_cache.clear();
        if (reuse) {
            ParagraphReuse from(this, std::move(old_paragraphs), 0, laid_attrs,
                                keep_lines ? &old_lines : nullptr, laid_attrs_state);
            itemize(this, &from);
            from.stash_log_attrs();
        } else {
            old_paragraphs.clear();
            itemize(this);
        }
        old_lines.clear();
        std::vector<bool> broken(paragraphs.size(), true);
        for (size_t i = 0; i < kept_lines.size() && i < broken.size(); i++)
            broken[i] = kept_lines[i].empty();
        break_lines(this);
        kept_lines.clear();
        hold_paragraph_fontsets(this, broken);
        position_lines(this);
        unknown_glyphs = 0;
        for (const Paragraph &p : paragraphs)
            unknown_glyphs += p.unknown_glyphs;
        if (laid_attrs)
            velto_attr_list_unref(laid_attrs);
        laid_attrs = attrs ? velto_attr_list_copy(attrs) : nullptr;
    }
    // On either path laid_attrs now holds what attrs does.
    laid_attrs_state = OldAttrs::kLaid;
    note_attrs_match(this, true);
    sum_paragraphs(this);
    edit_known = false;
    edit_old_text.clear();
    laid_text_serial = text_serial;
    shaped_settings = std::move(shaping);
    broken_settings = breaking;
    shaped = true;
    context_serial = cs;
    fontmap_serial = fs;
    laid_out_serial++;
    valid = true;
}

namespace velto {

LayoutImpl *layout_impl(VeltoLayout *layout)
{
    return layout->impl;
}

const DrawList &layout_draw_list(VeltoLayout *layout)
{
    // Lets the function return a reference even when it is given something that is no layout.
    static const DrawList empty;
    if (!VELTO_IS_LAYOUT(layout))
        return empty;
    LayoutImpl *impl = layout->impl;
    impl->ensure();
    // Tested after ensure, since a new pass clears this flag.
    if (!impl->draw_list_valid) {
        build_draw_list(impl);
        impl->draw_list_valid = true;
    }
    return impl->draw_list;
}

void layout_line_draw_list(VeltoLayoutLine *line, DrawList &out)
{
    if (!line || !VELTO_IS_LAYOUT(line->layout))
        return;
    LayoutImpl *impl = line->layout->impl;
    // Only a line the layout holds now: a copy, or a line of an earlier
    // layout, no longer matches the paragraphs.  The lines are in text
    // order, so the search is by start index.
    const auto &lines = impl->lines;
    auto it = std::lower_bound(
        lines.begin(), lines.end(), line->start_index,
        [](const std::unique_ptr<Line> &l, int index) { return l->start_index < index; });
    for (; it != lines.end() && (*it)->start_index == line->start_index; ++it)
        if (it->get() == line) {
            // The line's origin is its logical left edge (see line_origin).
            draw_line(impl, **it, (*it)->x - line_logical(**it).x, -(*it)->ascent, out);
            return;
        }
}

} // namespace velto

using namespace velto;

static void velto_layout_finalize(GObject *object)
{
    VeltoLayout *layout = (VeltoLayout *) object;
    // Goes before chaining up, as the parent's finalize ends the object's life.
    delete layout->impl;
    layout->impl = nullptr;
    G_OBJECT_CLASS(velto_layout_parent_class)->finalize(object);
}

static void velto_layout_class_init(VeltoLayoutClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = velto_layout_finalize;
}

static void velto_layout_init(VeltoLayout *layout)
{
    layout->impl = new LayoutImpl;
    layout->impl->layout = layout;
}

extern "C" {

VeltoLayout *velto_layout_new(VeltoContext *context)
{
    g_return_val_if_fail(context != nullptr, nullptr);
    VeltoLayout *layout =
        reinterpret_cast<VeltoLayout *>(velto::object_new<velto_layout_get_type>());
    // This reference is dropped by ~LayoutImpl.
    layout->impl->context = (VeltoContext *) g_object_ref(context);
    return layout;
}

VeltoContext *velto_layout_get_context(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return layout->impl->context;
}

// With shaped false, ensure itemizes from scratch even when the shaping settings compare equal.
void velto_layout_context_changed(VeltoLayout *layout)
{
    CHECK_LAYOUT_VOID(layout);
    // Whatever changed, nothing of the last pass is kept.
    layout->impl->shaped = false;
    layout->impl->invalidate();
}

void velto_layout_get_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                              VeltoRectangle *logical_rect)
{
    CHECK_LAYOUT_VOID(layout);
    // The logical extents come from the paragraphs' own; the ink from
    // every line.
    layout->impl->ensure_lazy();
    if (ink_rect) {
        layout->impl->settle();
        *ink_rect = layout_ink(layout->impl);
    }
    if (logical_rect)
        *logical_rect = layout->impl->logical;
}

void velto_layout_get_pixel_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                                    VeltoRectangle *logical_rect)
{
    velto_layout_get_extents(layout, ink_rect, logical_rect);
    // The two rectangles go through separate calls, both as first argument, so the same rounding
    // rule applies to both.
    if (ink_rect)
        velto_extents_to_pixels(ink_rect, nullptr);
    if (logical_rect)
        velto_extents_to_pixels(logical_rect, nullptr);
}

void velto_layout_get_size(VeltoLayout *layout, int *width, int *height)
{
    // Zeroed first, so a failed layout check gives a size of 0 by 0.
    VeltoRectangle logical = {0, 0, 0, 0};
    velto_layout_get_extents(layout, nullptr, &logical);
    if (width)
        *width = logical.width;
    if (height)
        *height = logical.height;
}

void velto_layout_get_pixel_size(VeltoLayout *layout, int *width, int *height)
{
    VeltoRectangle logical = {0, 0, 0, 0};
    // The size comes from the rectangle after its conversion to pixels, not from converting width
    // and height by themselves.
    velto_layout_get_pixel_extents(layout, nullptr, &logical);
    if (width)
        *width = logical.width;
    if (height)
        *height = logical.height;
}

int velto_layout_get_baseline(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, 0);
    LayoutImpl *impl = layout->impl;
    impl->ensure_lazy();
    if (impl->lines.empty())
        return 0;
    settle_line(impl, 0);
    return impl->lines[0]->y + impl->lines[0]->ascent;
}

int velto_layout_get_line_count(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, 0);
    layout->impl->ensure_lazy();
    return (int) layout->impl->lines.size();
}

VeltoLayoutLine *velto_layout_get_line_readonly(VeltoLayout *layout, int line)
{
    CHECK_LAYOUT(layout, nullptr);
    // The line lent is made current, the others may stay stale.
    layout->impl->ensure_lazy();
    const auto &lines = layout->impl->lines;
    if (line < 0 || line >= (int) lines.size())
        return nullptr;
    settle_line(layout->impl, (size_t) line);
    return lines[line].get();
}

gboolean velto_layout_is_wrapped(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, FALSE);
    layout->impl->ensure_lazy();
    return layout->impl->wrapped_lines > 0;
}

gboolean velto_layout_is_ellipsized(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, FALSE);
    layout->impl->ensure_lazy();
    return layout->impl->ellipsized_lines > 0;
}

int velto_layout_get_unknown_glyphs_count(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, 0);
    // Kept per paragraph across edits, and summed by every pass.
    layout->impl->ensure_lazy();
    return layout->impl->unknown_glyphs;
}

} // extern "C"
