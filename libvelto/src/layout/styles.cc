// SPDX-License-Identifier: MIT
// Styles, the first stage of itemizing.  Takes the layout's attribute
// list and the context's and the layout's font descriptions; gives
// impl->styles, one merged Style for each stretch of text that the same
// attributes cover, and the segments of the text under each of them.
#include "layout/styles.hh"
#include "base/attribute-table.hh"

#include <algorithm>
#include <cmath>
#include <set>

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

std::vector<StyleSegment> compute_styles(LayoutImpl *impl)
{
    const int len = (int) impl->text.size();
    guint n_attrs = 0;
    const VeltoAttribute *const *attrs =
        impl->attrs ? velto_attr_list_get_attributes(impl->attrs, &n_attrs) : nullptr;
    if (!attrs)
        n_attrs = 0;

    std::vector<int> bounds = {0, len};
    for (guint i = 0; i < n_attrs; i++) {
        bounds.push_back((int) std::min<guint>(attrs[i]->start_index, len));
        bounds.push_back((int) std::min<guint>(attrs[i]->end_index, len));
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());

    VeltoFontDescription *base = base_description(impl);
    VeltoLanguage *language = velto_context_get_language(impl->context);
    if (!language)
        language = velto_language_get_default();

    // A sweep over the boundaries keeps the attributes that cover each
    // segment, in list order so that later ones win.
    std::vector<std::pair<int, guint>> starts, ends;
    for (guint i = 0; i < n_attrs; i++) {
        if (attrs[i]->start_index >= attrs[i]->end_index || attrs[i]->start_index >= (guint) len)
            continue;
        starts.push_back({(int) attrs[i]->start_index, i});
        ends.push_back({(int) std::min<guint>(attrs[i]->end_index, len), i});
    }
    std::sort(starts.begin(), starts.end());
    std::sort(ends.begin(), ends.end());
    std::set<guint> active;
    size_t si = 0, ei = 0;
    std::vector<StyleSegment> segments;
    impl->paints.clear();
    // Whether an attribute that shaping may depend on began or ended at
    // this boundary; where none did, the segment shapes as the one before.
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
        impl->styles.push_back(std::move(s));
        const int own = (int) impl->styles.size() - 1;
        const int shaping = shaping_changed || segments.empty() ? own : segments.back().style;
        segments.push_back({start, end, shaping});
        impl->paints.push_back({start, end, own});
        shaping_changed = false;
        if (len == 0)
            break;
    }
    velto_font_description_free(base);
    impl->fontsets.assign(impl->styles.size() * 8, nullptr);
    impl->held_fontsets.clear();
    return segments;
}

} // namespace velto
