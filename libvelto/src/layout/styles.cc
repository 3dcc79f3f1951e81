// SPDX-License-Identifier: MIT
// Styles, the first stage of itemizing.  Takes the layout's attribute
// list and the context's and the layout's font descriptions; gives
// impl->styles, one merged Style for each stretch of text that the same
// attributes cover, and the segments of the text under each of them.
#include "layout/styles.hh"
#include "base/attribute-table.hh"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <unordered_set>

namespace velto {

static VeltoFontDescription *base_description(LayoutImpl *impl)
{
    const VeltoFontDescription *ctx = velto_context_get_font_description(impl->context);
    VeltoFontDescription *desc =
        ctx ? velto_font_description_copy(ctx) : velto_font_description_new();
    if (!desc)
        desc = velto_font_description_new();
    if (impl->desc)
        velto_font_description_merge(desc, impl->desc.get(), TRUE);
    return desc;
}

// The size factor of a font scale: the font's OS/2 figures (superscript
// and subscript em sizes, x-height to cap height), else 0.7.
static double font_scale_factor(LayoutImpl *impl, const Style &s, VeltoFontScale scale)
{
    // Held while its font's figures are read.
    std::shared_ptr<FontSet> set =
        context_load_fontset(impl->context, s.desc.get(), s.language, nullptr, VELTO_GRAVITY_SOUTH);
    const Font *f = set ? fontset_primary(set.get()) : nullptr;
    double em = f ? f->size_px * VELTO_SCALE : 0;
    double factor = 0;
    if (f && em > 0 && scale == VELTO_FONT_SCALE_SUPERSCRIPT)
        factor = f->superscript_size / em;
    else if (f && em > 0 && scale == VELTO_FONT_SCALE_SUBSCRIPT)
        factor = f->subscript_size / em;
    else if (f && scale == VELTO_FONT_SCALE_SMALL_CAPS && f->cap_height > 0)
        factor = (double) f->x_height / f->cap_height;
    return factor > 0.1 && factor <= 1.0 ? factor : 0.7;
}

// The description's own gravity acts like a gravity attribute; the size
// scale applies last, to whatever size the attributes left.
static void finish_style(Style &s, double scale)
{
    VeltoFontDescription *d = s.desc.get();
    VeltoFontMask set = velto_font_description_get_set_fields(d);
    if ((set & VELTO_FONT_MASK_GRAVITY) && !s.has_gravity) {
        VeltoGravity g = velto_font_description_get_gravity(d);
        if (g != VELTO_GRAVITY_AUTO) {
            s.has_gravity = true;
            s.gravity = g;
        }
    }
    velto_font_description_unset_fields(d, VELTO_FONT_MASK_GRAVITY);
    if (scale == 1.0 || !(scale > 0.0) || scale > 1000.0)
        return;
    bool absolute = (set & VELTO_FONT_MASK_SIZE) && velto_font_description_get_size_is_absolute(d);
    int size = (set & VELTO_FONT_MASK_SIZE) ? velto_font_description_get_size(d) : 12 * VELTO_SCALE;
    double scaled = size * scale;
    if (absolute)
        velto_font_description_set_absolute_size(d, scaled);
    else
        velto_font_description_set_size(d, (int) (scaled + 0.5));
}

// The styles of the segments of bytes [from, to) of the text, one for
// each stretch that the same attributes cover, in text order: emit(start,
// end, style, shaping_changed) for each, shaping_changed telling whether
// an attribute that shaping may depend on began or ended at start (the
// first segment's is true).  An empty text has one empty segment.
template <class Emit>
static void sweep_styles(LayoutImpl *impl, int from, int to, Emit emit)
{
    const int len = (int) impl->text.size();
    guint n_attrs = 0;
    const VeltoAttribute *const *attrs =
        impl->attrs ? velto_attr_list_get_attributes(impl->attrs, &n_attrs) : nullptr;
    if (!attrs)
        n_attrs = 0;
    // The list is sorted by start: none past these starts at or after to.
    if (to < len)
        n_attrs = (guint) (std::lower_bound(attrs, attrs + n_attrs, (guint) to,
                                            [](const VeltoAttribute *a, guint v) {
                                                return a->start_index < v;
                                            }) -
                           attrs);

    std::vector<int> bounds = {from, to};
    for (guint i = 0; i < n_attrs; i++) {
        for (int b : {(int) std::min<guint>(attrs[i]->start_index, len),
                      (int) std::min<guint>(attrs[i]->end_index, len)})
            if (b > from && b < to)
                bounds.push_back(b);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    VeltoFontDescription *base = base_description(impl);
    VeltoLanguage *language = velto_context_get_language(impl->context);
    if (!language)
        language = velto_language_get_default();

    // A sweep over the boundaries keeps the attributes that cover each
    // segment, in list order so that later ones win.  Those that began
    // before from start there.
    std::vector<std::pair<int, guint>> starts, ends;
    for (guint i = 0; i < n_attrs; i++) {
        const guint s = attrs[i]->start_index, e = std::min<guint>(attrs[i]->end_index, len);
        if (s >= e || s >= (guint) len || e <= (guint) from)
            continue;
        starts.push_back({std::max((int) s, from), i});
        ends.push_back({(int) e, i});
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    std::set<guint> active;
    size_t si = 0, ei = 0;
    bool shaping_changed = true;
    for (size_t b = 0; b + 1 < bounds.size() || (b == 0 && len == 0); b++) {
        int start = bounds[b], end = len == 0 ? 0 : bounds[b + 1];
        while (ei < ends.size() && ends[ei].first <= start) {
            shaping_changed |= !attr_type_is_paint(attrs[ends[ei].second]->type);
            active.erase(ends[ei++].second);
        }
        while (si < starts.size() && starts[si].first <= start) {
            shaping_changed |= !attr_type_is_paint(attrs[starts[si].second]->type);
            active.insert(starts[si++].second);
        }
        Style s;
        s.desc.reset(velto_font_description_copy(base));
        s.language = language;
        StyleExtras extras;
        for (guint i : active)
            apply_attr(s, attrs[i], &extras);
        finish_style(s, extras.scale);
        if (extras.font_scale != VELTO_FONT_SCALE_NONE)
            finish_style(s, font_scale_factor(impl, s, extras.font_scale));
        emit(start, end, std::move(s), shaping_changed);
        shaping_changed = false;
        if (len == 0)
            break;
    }
    velto_font_description_free(base);
}

std::vector<StyleSegment> compute_styles(LayoutImpl *impl)
{
    std::vector<StyleSegment> segments;
    impl->paints.clear();
    sweep_styles(
        impl, 0, (int) impl->text.size(), [&](int start, int end, Style &&s, bool shaping_changed) {
            impl->styles.push_back(std::move(s));
            const int own = (int) impl->styles.size() - 1;
            const int shaping = shaping_changed || segments.empty() ? own : segments.back().style;
            segments.push_back({start, end, shaping});
            impl->paints.push_back({start, end, own});
        });
    impl->fontsets.assign(impl->styles.size() * 8, nullptr);
    impl->held_fontsets.clear();
    return segments;
}

static bool same_paint(const Paint &a, const Paint &b)
{
    return a.has_color == b.has_color && a.color.red == b.color.red &&
           a.color.green == b.color.green && a.color.blue == b.color.blue && a.alpha == b.alpha;
}

// Each member of Style; one added and not compared here stops the build
// at the size check (made where pointers take 64 bits).
#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(Style) == 176, "Style changed: update same_style");
#endif

bool same_style(const Style &a, const Style &b)
{
    const bool same_desc = a.desc && b.desc
                               ? velto_font_description_equal(a.desc.get(), b.desc.get())
                               : a.desc == b.desc;
    return same_desc && a.language == b.language && same_paint(a.fg, b.fg) &&
           a.has_background == b.has_background && same_paint(a.background, b.background) &&
           a.underline == b.underline && same_paint(a.underline_paint, b.underline_paint) &&
           a.strikethrough == b.strikethrough &&
           same_paint(a.strikethrough_paint, b.strikethrough_paint) && a.rise == b.rise &&
           a.letter_spacing == b.letter_spacing && a.fallback == b.fallback &&
           a.has_gravity == b.has_gravity && a.gravity == b.gravity &&
           a.has_gravity_hint == b.has_gravity_hint && a.gravity_hint == b.gravity_hint &&
           a.overline == b.overline && same_paint(a.overline_paint, b.overline_paint) &&
           a.line_height == b.line_height && a.absolute_line_height == b.absolute_line_height &&
           a.baseline_shift == b.baseline_shift && a.superscripts == b.superscripts &&
           a.subscripts == b.subscripts && a.text_transform == b.text_transform &&
           a.allow_breaks == b.allow_breaks && a.insert_hyphens == b.insert_hyphens &&
           a.show == b.show && a.hyphens == b.hyphens && a.features.size() == b.features.size() &&
           std::equal(a.features.begin(), a.features.end(), b.features.begin(),
                      [](const hb_feature_t &x, const hb_feature_t &y) {
                          return x.tag == y.tag && x.value == y.value && x.start == y.start &&
                                 x.end == y.end;
                      });
}

std::vector<StyleSegment> restyle_stretch(LayoutImpl *impl, int from, int to, int delta)
{
    const int old_to = to - delta;
    // The old text's styles at the same place: before the edit at the same
    // byte, after it delta bytes before; equal ones keep their index, so
    // that keystrokes do not grow the table.
    const int edit_start = impl->edit_start, edit_new_end = impl->edit_new_end;
    auto old_style_at = [&](int b) {
        const int old = b < edit_start ? b : b >= edit_new_end ? b - delta : edit_start;
        return paint_style_at(impl,
                              std::max(0, std::min(old, (int) impl->text.size() - delta - 1)));
    };
    std::vector<StyleSegment> segments;
    std::vector<PaintRange> painted;
    std::unordered_set<int> shaping; // the indices that shape a stretch
    const size_t known = impl->styles.size();
    sweep_styles(impl, from, to, [&](int start, int end, Style &&s, bool shaping_changed) {
        // Items split where the shaping style's index changes between two
        // characters, and a fresh pass gives a new index wherever an
        // attribute shaping reads begins or ends: there the index is none
        // that shapes another stretch, even if its style is equal.
        const int before = segments.empty() ? -1 : segments.back().style;
        const bool new_shaping = shaping_changed || before < 0;
        int own = -1;
        for (int candidate : {painted.empty() ? -1 : painted.back().style, old_style_at(start)})
            if (candidate >= 0 && !(new_shaping && shaping.count(candidate)) &&
                same_style(impl->styles[(size_t) candidate], s)) {
                own = candidate;
                break;
            }
        if (own < 0) {
            impl->styles.push_back(std::move(s));
            own = (int) impl->styles.size() - 1;
        }
        if (new_shaping)
            shaping.insert(own);
        segments.push_back({start, end, new_shaping ? own : before});
        if (!painted.empty() && painted.back().style == own)
            painted.back().end = end;
        else
            painted.push_back({start, end, own});
    });
    if (impl->styles.size() != known)
        impl->fontsets.resize(impl->styles.size() * 8);

    // The ranges of the old stretch give way to the new ones; those after
    // it move by delta.
    std::vector<PaintRange> &paints = impl->paints;
    if ((int) impl->text.size() == delta)
        paints.clear(); // the empty range of an empty text
    auto first = std::partition_point(paints.begin(), paints.end(),
                                      [&](const PaintRange &r) { return r.end <= from; });
    auto last = std::partition_point(first, paints.end(),
                                     [&](const PaintRange &r) { return r.start < old_to; });
    if (first != paints.end() && first->start < from && first->end > from)
        painted.insert(painted.begin(), {first->start, from, first->style});
    if (last != first && std::prev(last)->end > old_to)
        painted.push_back({old_to + delta, std::prev(last)->end + delta, std::prev(last)->style});
    painted.erase(std::remove_if(painted.begin(), painted.end(),
                                 [](const PaintRange &r) { return r.start >= r.end; }),
                  painted.end());
    for (auto it = last; it != paints.end(); ++it) {
        it->start += delta;
        it->end += delta;
    }
    const size_t at = (size_t) (first - paints.begin()), gone = (size_t) (last - first);
    if (painted.size() <= gone) {
        std::copy(painted.begin(), painted.end(), paints.begin() + (ptrdiff_t) at);
        paints.erase(paints.begin() + (ptrdiff_t) (at + painted.size()),
                     paints.begin() + (ptrdiff_t) (at + gone));
    } else {
        std::copy(painted.begin(), painted.begin() + (ptrdiff_t) gone,
                  paints.begin() + (ptrdiff_t) at);
        paints.insert(paints.begin() + (ptrdiff_t) (at + gone), painted.begin() + (ptrdiff_t) gone,
                      painted.end());
    }
    return segments;
}

} // namespace velto
