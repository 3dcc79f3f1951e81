// SPDX-License-Identifier: MIT
// VeltoLayout: the object, its settings and its extents.  The work is
// done lazily: every setter drops the laid-out state, and the first
// query after a change lays the text out again.
#include "layout/layout-internal.hh"
#include "layout/cursor.hh"
#include "layout/draw-list.hh"
#include "layout/ink.hh"
#include "layout/itemize.hh"
#include "layout/line-breaking.hh"
#include "layout/lines.hh"
#include "layout/paragraphs.hh"
#include "layout/tabs.hh"
#include "layout/reuse.hh"
#include "layout/styles.hh"

#include <algorithm>
#include <cmath>
#include <cstring>

struct _VeltoLayoutClass {
    GObjectClass parent_class;
};
typedef struct _VeltoLayoutClass VeltoLayoutClass;

G_DEFINE_TYPE(VeltoLayout, velto_layout, G_TYPE_OBJECT)

LayoutImpl::~LayoutImpl()
{
    if (attrs)
        velto_attr_list_unref(attrs);
    if (laid_attrs)
        velto_attr_list_unref(laid_attrs);
    if (context)
        g_object_unref(context);
}

void LayoutImpl::invalidate()
{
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

static int attr_count(VeltoAttrList *list)
{
    guint n = 0;
    if (!list || !velto_attr_list_get_attributes(list, &n))
        return 0;
    return (int) n;
}

// Lays out the paragraphs around the edit since the last pass and keeps
// the others, those after it stale; false when the last pass cannot be
// kept that way (attributes move with edits and restyle the text: only a
// text without them).
static bool relayout_edit(LayoutImpl *impl)
{
    auto &paragraphs = impl->paragraphs;
    auto &lines = impl->lines;
    if (!impl->edit_known || attr_count(impl->attrs) || attr_count(impl->laid_attrs) ||
        impl->styles.size() != 1 || impl->alignment != impl->placed_alignment ||
        impl->text.empty() || paragraphs.empty() || lines.empty())
        return false;
    const int a = impl->edit_start, old_end = impl->edit_old_end;
    const int delta = impl->edit_new_end - old_end;
    // The old paragraphs that hold the edit or touch it: a separator just
    // before or after it may join another to them.
    auto last_at = [&](int b) {
        auto it = std::upper_bound(paragraphs.begin(), paragraphs.end(), b,
                                   [](int v, const Paragraph &p) { return v < p.offset; });
        return it == paragraphs.begin() ? (size_t) 0 : (size_t) (it - paragraphs.begin()) - 1;
    };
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
    {
        ParagraphReuse from_old(impl, std::move(old), i0, nullptr, &old_lines);
        from_old.prepare(i0, i0 + n_new);
        const std::vector<StyleSegment> segments = {{0, (int) impl->text.size(), 0}};
        for (size_t k = 0; k < n_new; k++)
            if (!from_old.take(i0 + k, segments))
                shape.push_back(i0 + k);
        from_old.stash_log_attrs();
    }
    itemize_paragraphs(impl, shape);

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
    // The paragraphs after move by delta bytes, dy units and dlines lines.
    const int dy = unit_clamp((int64_t) y - top - old_height);
    const int dlines = (int) n_fresh - (int) n_gone;
    const bool renumbered = n_new != n_old;
    int box = 0;
    for (size_t pi = 0; pi < paragraphs.size(); pi++) {
        Paragraph &p = paragraphs[pi];
        box = std::max(box, p.box_need);
        if (pi < i0 + n_new)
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
    impl->unknown_glyphs = unknown;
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
                                keep_lines ? &old_lines : nullptr);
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
    logical = paragraphs_logical(this);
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

// Each byte that is not part of valid UTF-8 becomes U+FFFD, so byte
// indices of the layout refer to this cleaned text.  A NUL within an
// explicit length stays: a control character like the others, laid out
// as a hex box.
static std::string clean_utf8(const char *text, int length)
{
    std::string out;
    if (!text)
        return out;
    size_t n = length < 0 ? strlen(text) : (size_t) length;
    out.reserve(n);
    const char *p = text, *end = text + n, *copied = text;
    while (p < end) {
        // ASCII (NUL included) eight bytes at a time, then one character.
        uint64_t word;
        while (end - p >= 8 && (memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0))
            p += 8;
        while (p < end && (unsigned char) *p < 0x80)
            p++;
        if (p == end)
            break;
        const char *valid_end;
        size_t size = std::min<size_t>(g_utf8_skip[(unsigned char) *p], end - p);
        if (g_utf8_validate(p, size, &valid_end) && valid_end == p + size) {
            p += size;
            continue;
        }
        out.append(copied, p - copied);
        out.append("\xEF\xBF\xBD");
        copied = ++p;
    }
    out.append(copied, end - copied);
    return out;
}

const DrawList &layout_draw_list(VeltoLayout *layout)
{
    static const DrawList empty;
    if (!VELTO_IS_LAYOUT(layout))
        return empty;
    LayoutImpl *impl = layout->impl;
    impl->ensure();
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

#define CHECK_LAYOUT(layout, ...) g_return_val_if_fail(VELTO_IS_LAYOUT(layout), __VA_ARGS__)
#define CHECK_LAYOUT_VOID(layout) g_return_if_fail(VELTO_IS_LAYOUT(layout))

// Stores a plain setting; the layout is laid out again on next use when
// it changed.
template <typename T>
static void store_setting(VeltoLayout *layout, T LayoutImpl::*field, T value)
{
    if (layout->impl->*field == value)
        return;
    layout->impl->*field = value;
    layout->impl->invalidate();
}

static int width_value(int w)
{
    return w < 0 ? -1 : w;
}
static int spacing_value(int s)
{
    return std::clamp(s, -kUnitLimit, kUnitLimit);
}
static float line_spacing_value(float f)
{
    return std::isfinite(f) && f > 0 ? std::min(f, 1000.0f) : 0.0f;
}

extern "C" {

VeltoLayout *velto_layout_new(VeltoContext *context)
{
    g_return_val_if_fail(context != nullptr, nullptr);
    VeltoLayout *layout =
        reinterpret_cast<VeltoLayout *>(velto::object_new<velto_layout_get_type>());
    layout->impl->context = (VeltoContext *) g_object_ref(context);
    return layout;
}

VeltoContext *velto_layout_get_context(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return layout->impl->context;
}

void velto_layout_context_changed(VeltoLayout *layout)
{
    CHECK_LAYOUT_VOID(layout);
    // Whatever changed, nothing of the last pass is kept.
    layout->impl->shaped = false;
    layout->impl->invalidate();
}

// Notes that bytes [start, old_end) of the text became [start, new_end),
// joined with the edits since the last pass into one that covers them.
static void note_edit(LayoutImpl *impl, int start, int old_end, int new_end)
{
    const std::string &text = impl->text; // before the edit
    if (impl->edit_known) {
        // The edits since the pass made this text; their stretch ends at
        // edit_new_end in it.  The joined stretch's old bytes: this text
        // before the stretch, its old bytes, this text after it.
        const int a = impl->edit_start, made_end = impl->edit_new_end;
        const int joined_start = std::min(a, start), joined_end = std::max(made_end, old_end);
        std::string old_bytes;
        old_bytes.append(text, (size_t) joined_start, (size_t) (a - joined_start));
        old_bytes += impl->edit_old_text;
        old_bytes.append(text, (size_t) made_end, (size_t) (joined_end - made_end));
        impl->edit_old_text = std::move(old_bytes);
        impl->edit_start = joined_start;
        impl->edit_old_end = joined_end - (made_end - impl->edit_old_end);
        impl->edit_new_end = joined_end + (new_end - old_end);
    } else {
        impl->edit_known = true;
        impl->edit_start = start;
        impl->edit_old_end = old_end;
        impl->edit_new_end = new_end;
        impl->edit_old_text.assign(text, (size_t) start, (size_t) (old_end - start));
    }
    impl->invalidate();
}

// The length of the common start of a and b, at a character's start.
static size_t common_prefix(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    constexpr size_t kChunk = 4096;
    while (i + kChunk <= n && memcmp(a.data() + i, b.data() + i, kChunk) == 0)
        i += kChunk;
    while (i < n && a[i] == b[i])
        i++;
    while (i > 0 && i < a.size() && ((unsigned char) a[i] & 0xC0) == 0x80)
        i--;
    return i;
}

// The length of the common end of a and b past `prefix` bytes of both,
// at a character's start.
static size_t common_suffix(const std::string &a, const std::string &b, size_t prefix)
{
    const size_t n = std::min(a.size(), b.size()) - prefix;
    size_t i = 0;
    constexpr size_t kChunk = 4096;
    while (i + kChunk <= n &&
           memcmp(a.data() + a.size() - i - kChunk, b.data() + b.size() - i - kChunk, kChunk) == 0)
        i += kChunk;
    while (i < n && a[a.size() - i - 1] == b[b.size() - i - 1])
        i++;
    while (i > 0 && ((unsigned char) a[a.size() - i] & 0xC0) == 0x80)
        i--;
    return i;
}

// A new text: the next pass keeps the paragraphs outside the stretch where
// it differs from the old one.
static void replace_whole_text(LayoutImpl *impl, std::string text)
{
    const size_t prefix = common_prefix(impl->text, text);
    if (prefix == text.size() && prefix == impl->text.size())
        return;
    const size_t suffix = common_suffix(impl->text, text, prefix);
    note_edit(impl, (int) prefix, (int) (impl->text.size() - suffix), (int) (text.size() - suffix));
    impl->text = std::move(text);
    impl->text_serial++;
    impl->invalidate();
}

void velto_layout_set_text(VeltoLayout *layout, const char *text, int length)
{
    CHECK_LAYOUT_VOID(layout);
    // The attributes of markup belong to its text, even where the new text
    // is the same; a list the caller set stays.
    if (layout->impl->attrs_from_markup)
        velto_layout_set_attributes(layout, nullptr);
    replace_whole_text(layout->impl, clean_utf8(text, length));
}

// An index of an edit: clamped to the text, or moved back to the start of
// the character it falls in, with a warning.
static int edit_index(const std::string &text, int64_t index, const char *what)
{
    const int64_t size = (int64_t) text.size();
    if (index < 0 || index > size) {
        g_warning("velto_layout_replace_text: %s %" G_GINT64_FORMAT
                  " is outside the text of %" G_GINT64_FORMAT " bytes",
                  what, index, size);
        index = std::clamp<int64_t>(index, 0, size);
    }
    if (index > 0 && index < size && (text[(size_t) index] & 0xC0) == 0x80) {
        g_warning("velto_layout_replace_text: %s %" G_GINT64_FORMAT " is inside a character", what,
                  index);
        while (index > 0 && (text[(size_t) index] & 0xC0) == 0x80)
            index--;
    }
    return (int) index;
}

void velto_layout_replace_text(VeltoLayout *layout, int index, int removed, const char *text,
                               int length)
{
    CHECK_LAYOUT_VOID(layout);
    g_return_if_fail(text != nullptr || length == 0);
    LayoutImpl *impl = layout->impl;
    const int start = edit_index(impl->text, index, "index");
    const int end = edit_index(impl->text, (int64_t) start + std::max(removed, 0), "end");
    std::string inserted = clean_utf8(text ? text : "", length);
    if (end == start && inserted.empty())
        return;
    if (impl->attrs) {
        // A list of the caller's is not changed under it: the layout moves
        // the ranges of its own copy.
        VeltoAttrList *moved = velto_attr_list_copy(impl->attrs);
        velto_attr_list_update(moved, start, end - start, (int) inserted.size());
        velto_attr_list_unref(impl->attrs);
        impl->attrs = moved;
        impl->invalidate();
    }
    note_edit(impl, start, end, start + (int) inserted.size());
    impl->text.replace((size_t) start, (size_t) (end - start), inserted);
    impl->text_serial++;
}

const char *velto_layout_get_text(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return layout->impl->text.c_str();
}

// Bad markup leaves the layout with empty text and no attributes.
static gboolean set_markup(VeltoLayout *layout, const char *markup, int length, GError **error)
{
    VeltoAttrList *attrs = nullptr;
    char *text = nullptr;
    if (!velto_parse_markup(markup ? markup : "", length, 0, &attrs, &text, nullptr, error)) {
        velto_layout_set_text(layout, "", 0);
        velto_layout_set_attributes(layout, nullptr);
        return FALSE;
    }
    // The new list replaces the old one at once: markup the same as before
    // keeps the laid-out state.
    layout->impl->attrs_from_markup = false;
    velto_layout_set_text(layout, text, -1);
    velto_layout_set_attributes(layout, attrs);
    layout->impl->attrs_from_markup = true;
    velto_attr_list_unref(attrs);
    g_free(text);
    return TRUE;
}

void velto_layout_set_markup(VeltoLayout *layout, const char *markup, int length)
{
    CHECK_LAYOUT_VOID(layout);
    GError *error = nullptr;
    if (!set_markup(layout, markup, length, &error))
        g_warning("velto_layout_set_markup: %s", error ? error->message : "invalid markup");
    g_clear_error(&error);
}

gboolean velto_layout_set_markup_with_error(VeltoLayout *layout, const char *markup, int length,
                                            GError **error)
{
    CHECK_LAYOUT(layout, FALSE);
    g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
    return set_markup(layout, markup, length, error);
}

void velto_layout_set_attributes(VeltoLayout *layout, VeltoAttrList *attrs)
{
    CHECK_LAYOUT_VOID(layout);
    LayoutImpl *impl = layout->impl;
    // The same attributes as those laid out: nothing to do.  (The list set
    // before may have been changed in place since: the copy is compared.)
    const bool same = impl->valid && impl->shaped && same_attr_lists(attrs, impl->laid_attrs);
    if (attrs)
        velto_attr_list_ref(attrs);
    if (impl->attrs)
        velto_attr_list_unref(impl->attrs);
    impl->attrs = attrs;
    impl->attrs_from_markup = false;
    if (!same)
        impl->invalidate();
}

VeltoAttrList *velto_layout_get_attributes(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return layout->impl->attrs;
}

void velto_layout_set_font_description(VeltoLayout *layout, const VeltoFontDescription *desc)
{
    CHECK_LAYOUT_VOID(layout);
    layout->impl->desc.reset(desc ? velto_font_description_copy(desc) : nullptr);
    layout->impl->invalidate();
}

const VeltoFontDescription *velto_layout_get_font_description(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return layout->impl->desc.get();
}

void velto_layout_set_tabs(VeltoLayout *layout, VeltoTabArray *tabs)
{
    CHECK_LAYOUT_VOID(layout);
    // The array is kept as given, for get_tabs; equal stops keep the lines.
    bool same = tab_arrays_equal(layout->impl->tabs.get(), tabs);
    layout->impl->tabs.reset(velto_tab_array_copy(tabs));
    if (!same)
        layout->impl->invalidate();
}

VeltoTabArray *velto_layout_get_tabs(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return velto_tab_array_copy(layout->impl->tabs.get());
}

void velto_layout_set_width(VeltoLayout *layout, int width)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::width, width_value(width));
}

int velto_layout_get_width(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->width;
}

void velto_layout_set_height(VeltoLayout *layout, int height)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::height, height);
}

int velto_layout_get_height(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->height;
}

void velto_layout_set_wrap(VeltoLayout *layout, VeltoWrapMode wrap)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::wrap, wrap);
}

VeltoWrapMode velto_layout_get_wrap(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoWrapMode) 0);
    return layout->impl->wrap;
}

void velto_layout_set_wrap_strategy(VeltoLayout *layout, VeltoWrapStrategy strategy)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::wrap_strategy, strategy);
}

VeltoWrapStrategy velto_layout_get_wrap_strategy(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoWrapStrategy) 0);
    return layout->impl->wrap_strategy;
}

void velto_layout_set_hyphens(VeltoLayout *layout, VeltoHyphens hyphens)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::hyphens, hyphens);
}

VeltoHyphens velto_layout_get_hyphens(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoHyphens) 0);
    return layout->impl->hyphens;
}

void velto_layout_set_ellipsize(VeltoLayout *layout, VeltoEllipsizeMode ellipsize)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::ellipsize, ellipsize);
}

VeltoEllipsizeMode velto_layout_get_ellipsize(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoEllipsizeMode) 0);
    return layout->impl->ellipsize;
}

void velto_layout_set_indent(VeltoLayout *layout, int indent)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::indent, indent);
}

int velto_layout_get_indent(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->indent;
}

void velto_layout_set_alignment(VeltoLayout *layout, VeltoAlignment alignment)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::alignment, alignment);
}

VeltoAlignment velto_layout_get_alignment(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (VeltoAlignment) 0);
    return layout->impl->alignment;
}

void velto_layout_set_justify(VeltoLayout *layout, gboolean justify)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::justify, justify != 0);
}

gboolean velto_layout_get_justify(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (gboolean) 0);
    return layout->impl->justify;
}

void velto_layout_set_auto_dir(VeltoLayout *layout, gboolean auto_dir)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::auto_dir, auto_dir != 0);
}

gboolean velto_layout_get_auto_dir(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (gboolean) 0);
    return layout->impl->auto_dir;
}

void velto_layout_set_single_paragraph_mode(VeltoLayout *layout, gboolean setting)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::single_paragraph, setting != 0);
}

gboolean velto_layout_get_single_paragraph_mode(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (gboolean) 0);
    return layout->impl->single_paragraph;
}

void velto_layout_set_spacing(VeltoLayout *layout, int spacing)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::spacing, spacing_value(spacing));
}

int velto_layout_get_spacing(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (int) 0);
    return layout->impl->spacing;
}

void velto_layout_set_line_spacing(VeltoLayout *layout, float factor)
{
    CHECK_LAYOUT_VOID(layout);
    store_setting(layout, &LayoutImpl::line_spacing, line_spacing_value(factor));
}

float velto_layout_get_line_spacing(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, (float) 0);
    return layout->impl->line_spacing;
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
    if (ink_rect)
        velto_extents_to_pixels(ink_rect, nullptr);
    if (logical_rect)
        velto_extents_to_pixels(logical_rect, nullptr);
}

void velto_layout_get_size(VeltoLayout *layout, int *width, int *height)
{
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
    velto_layout_get_pixel_extents(layout, nullptr, &logical);
    if (width)
        *width = logical.width;
    if (height)
        *height = logical.height;
}

int velto_layout_get_baseline(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, 0);
    layout->impl->ensure();
    const auto &lines = layout->impl->lines;
    return lines.empty() ? 0 : lines[0]->y + lines[0]->ascent;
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
    layout->impl->ensure();
    for (const auto &line : layout->impl->lines)
        if (line->wrapped)
            return TRUE;
    return FALSE;
}

gboolean velto_layout_is_ellipsized(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, FALSE);
    layout->impl->ensure();
    for (const auto &line : layout->impl->lines)
        if (line->ellipsized)
            return TRUE;
    return FALSE;
}

int velto_layout_get_unknown_glyphs_count(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, 0);
    layout->impl->ensure();
    return layout->impl->unknown_glyphs;
}

} // extern "C"
