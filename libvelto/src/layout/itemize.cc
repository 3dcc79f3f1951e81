// Itemizing: paragraphs, attribute styles, bidi levels, script runs and
// font runs, and the shaping of every item once.
#include "base/attribute-table.hh"
#include "text/emoji.h"
#include "fonts/features.hh"
#include "layout/layout-internal.h"
#include "text/text.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace velto {

int Paragraph::char_at_byte(int byte) const
{
    auto it = std::upper_bound(char_offset.begin(), char_offset.end(), byte);
    return std::max(0, int(it - char_offset.begin()) - 1);
}

// ------------------------------------------------------------------ styles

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

struct StyleSegment {
    int start, end, style;
};

static std::vector<StyleSegment> compute_styles(LayoutImpl *impl)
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
    for (size_t b = 0; b + 1 < bounds.size() || (b == 0 && len == 0); b++) {
        int start = bounds[b], end = len == 0 ? 0 : bounds[b + 1];
        while (ei < ends.size() && ends[ei].first <= start)
            active.erase(ends[ei++].second);
        while (si < starts.size() && starts[si].first <= start)
            active.insert(starts[si++].second);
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
        segments.push_back({start, end, (int) impl->styles.size() - 1});
        if (len == 0)
            break;
    }
    velto_font_description_free(base);
    impl->fontsets.assign(impl->styles.size() * 8, nullptr);
    impl->held_fontsets.clear();
    return segments;
}

// The language that makes fontconfig put colour emoji fonts first.
static VeltoLanguage *emoji_language()
{
    static VeltoLanguage *language = velto_language_from_string("und-zsye");
    return language;
}

// The linear part of the context's matrix that fonts are chosen for, in
// *ctm; NULL for none.  An all-zero matrix marks a target that cannot
// transform: plain fonts.
static const VeltoMatrix *font_matrix(LayoutImpl *impl, VeltoMatrix *ctm)
{
    const VeltoMatrix *m = velto_context_get_matrix(impl->context);
    if (!m || m->xx * m->yy - m->xy * m->yx == 0.0)
        return nullptr;
    *ctm = *m;
    ctm->x0 = ctm->y0 = 0;
    return ctm;
}

static FontSet *load_style_fontset(LayoutImpl *impl, int style, VeltoGravity gravity, bool emoji)
{
    int g = std::clamp((int) gravity, 0, 3);
    std::shared_ptr<FontSet> &slot = impl->fontsets[style * 8 + (emoji ? 4 : 0) + g];
    if (slot)
        return slot.get();
    VeltoMatrix ctm;
    const Style &s = impl->styles[style];
    slot = context_load_fontset(impl->context, s.desc.get(), emoji ? emoji_language() : s.language,
                                font_matrix(impl, &ctm), (VeltoGravity) g);
    return slot.get();
}

FontSet *style_fontset(LayoutImpl *impl, int style, VeltoGravity gravity)
{
    FontSet *set = impl->fontsets[style * 8 + std::clamp((int) gravity, 0, 3)].get();
    return set ? set : load_style_fontset(impl, style, gravity, false);
}

// -------------------------------------------------------------- paragraphs

static int separator_length(const std::string &t, size_t i)
{
    unsigned char c = t[i];
    if (c == '\n')
        return 1;
    if (c == '\r')
        return i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
    if (c == 0xE2 && i + 2 < t.size() && (unsigned char) t[i + 1] == 0x80 &&
        (unsigned char) t[i + 2] == 0xA9)
        return 3;
    return 0;
}

static void split_paragraphs(LayoutImpl *impl)
{
    const std::string &t = impl->text;
    size_t start = 0;
    if (!impl->single_paragraph) {
        for (size_t i = 0; i < t.size();) {
            unsigned char c = t[i];
            int sep = c == '\n' || c == '\r' || c == 0xE2 ? separator_length(t, i) : 0;
            if (!sep) {
                i++;
                continue;
            }
            Paragraph p;
            p.offset = (int) start;
            p.length = (int) (i - start);
            p.separator_length = sep;
            impl->paragraphs.push_back(std::move(p));
            i += sep;
            start = i;
        }
    }
    Paragraph last;
    last.offset = (int) start;
    last.length = (int) (t.size() - start);
    impl->paragraphs.push_back(std::move(last));
}

static bool is_separator_char(gunichar ch)
{
    return ch == '\n' || ch == '\r' || ch == 0x2029;
}

// Characters the engine lays out itself: they take the neighbouring font
// and never count as missing.
static bool is_layout_control(gunichar ch)
{
    return ch == '\t' || ch == 0x2028 || is_separator_char(ch);
}

// ------------------------------------------------------------------- bidi

static bool may_be_rtl(gunichar ch)
{
    return ch >= 0x0590 && !(ch >= 0x2000 && ch < 0xFB1D && !(ch >= 0x200E && ch <= 0x202E) &&
                             !(ch >= 0x2066 && ch <= 0x2069));
}

static void bidi_levels(LayoutImpl *impl, Paragraph &p, const std::vector<gunichar> &chars,
                        std::vector<int> &levels)
{
    const bool base_rtl = velto_context_get_base_dir(impl->context) == VELTO_DIRECTION_RTL;
    const int n = (int) chars.size();
    levels.assign(n, base_rtl ? 1 : 0);
    p.level = base_rtl ? 1 : 0;
    bool any_rtl = std::any_of(chars.begin(), chars.end(), may_be_rtl);
    if (!any_rtl && !base_rtl)
        return;

    std::vector<UChar> u16;
    u16.reserve(n);
    for (gunichar ch : chars) {
        if (ch > 0xFFFF) {
            u16.push_back(UChar(0xD7C0 + (ch >> 10)));
            u16.push_back(UChar(0xDC00 | (ch & 0x3FF)));
        } else {
            u16.push_back(UChar(ch));
        }
    }
    UErrorCode err = U_ZERO_ERROR;
    UBiDi *bidi = ubidi_openSized((int32_t) u16.size(), 0, &err);
    UBiDiLevel para_level = impl->auto_dir ? (base_rtl ? UBIDI_DEFAULT_RTL : UBIDI_DEFAULT_LTR)
                                           : (base_rtl ? 1 : 0);
    ubidi_setPara(bidi, u16.data(), (int32_t) u16.size(), para_level, nullptr, &err);
    const UBiDiLevel *lv = U_SUCCESS(err) ? ubidi_getLevels(bidi, &err) : nullptr;
    if (U_SUCCESS(err) && lv) {
        p.level = ubidi_getParaLevel(bidi) & 1;
        size_t u = 0;
        for (int i = 0; i < n; i++) {
            levels[i] = lv[u];
            u += chars[i] > 0xFFFF ? 2 : 1;
        }
    }
    ubidi_close(bidi);
}

// ---------------------------------------------------------------- scripts

static bool is_weak_script(VeltoScript s)
{
    return s == G_UNICODE_SCRIPT_COMMON || s == G_UNICODE_SCRIPT_INHERITED ||
           s == G_UNICODE_SCRIPT_UNKNOWN;
}

// The bidi paired-bracket properties; ASCII's own brackets are known
// without asking ICU.
static UBidiPairedBracketType paired_bracket_type(gunichar ch)
{
    if (ch < 0x80) {
        switch (ch) {
        case '(': case '[': case '{': return U_BPT_OPEN;
        case ')': case ']': case '}': return U_BPT_CLOSE;
        default: return U_BPT_NONE;
        }
    }
    return (UBidiPairedBracketType) u_getIntPropertyValue((UChar32) ch,
                                                          UCHAR_BIDI_PAIRED_BRACKET_TYPE);
}

static gunichar paired_bracket(gunichar ch)
{
    switch (ch) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    default: return (gunichar) u_getBidiPairedBracket((UChar32) ch);
    }
}

// Common and inherited characters join the run they stand in (leading
// ones the first real script); a closing bracket takes its opener's.
static void resolve_scripts(const std::vector<gunichar> &chars, std::vector<VeltoScript> &out)
{
    const int n = (int) chars.size();
    out.assign(n, G_UNICODE_SCRIPT_COMMON);
    VeltoScript current = G_UNICODE_SCRIPT_COMMON;
    struct Open {
        gunichar close;
        VeltoScript script;
    };
    std::vector<Open> stack;
    int first_strong = -1;
    for (int i = 0; i < n; i++) {
        gunichar ch = chars[i];
        VeltoScript s = g_unichar_get_script(ch);
        if (!is_weak_script(s)) {
            if (first_strong < 0) {
                first_strong = i;
                for (int j = 0; j < i; j++)
                    out[j] = s;
                for (auto &o : stack)
                    o.script = s;
            }
            current = s;
            out[i] = s;
            continue;
        }
        UBidiPairedBracketType bt = paired_bracket_type(ch);
        if (bt == U_BPT_OPEN) {
            if (stack.size() < 64)
                stack.push_back({paired_bracket(ch), current});
        } else if (bt == U_BPT_CLOSE) {
            for (size_t k = stack.size(); k-- > 0;) {
                if (stack[k].close == ch) {
                    current = stack[k].script;
                    stack.resize(k);
                    break;
                }
            }
        }
        out[i] = current;
    }
}

// ------------------------------------------------------------------ fonts

struct CharFont {
    Font *font = nullptr;
    bool missing = false;
    bool synthetic_caps = false;   // a capital of font stands in for the character
};

// Answers of the font map's coverage queries for one itemizing pass, in
// direct-mapped tables: text repeats its characters, and asking fontconfig
// again for each of them costs more than the rest of itemizing together.
class CoverageCache {
public:
    // Sized for a text of `bytes` bytes: a short layout would spend more
    // on clearing a large table than on its look-ups.
    explicit CoverageCache(size_t bytes)
    {
        while (bits_ < kMaxBits && (size_t(1) << bits_) < 2 * bytes)
            bits_++;
        for_char_.resize(size_t(1) << bits_);
        has_char_.resize(size_t(1) << bits_);
    }

    Font *font_for_char(FontSet *set, gunichar ch)
    {
        ForChar &e = for_char_[slot(set, ch)];
        if (e.set != set || e.ch != ch)
            e = {set, ch, fontset_font_for_char(set, ch)};
        return e.font;
    }
    bool has_char(const Font *font, gunichar ch)
    {
        HasChar &e = has_char_[slot(font, ch)];
        if (e.font != font || e.ch != ch)
            e = {font, ch, font_has_char(font, ch)};
        return e.has;
    }
    // The colour-font questions, asked per character of emoji and of text
    // that only colour fonts cover: few distinct answers per pass.
    Font *font_for_char_without_color(FontSet *set, gunichar ch)
    {
        auto key = std::make_pair(set, ch);
        auto it = without_color_.find(key);
        if (it == without_color_.end())
            it = without_color_.emplace(key, fontset_font_for_char_without_color(set, ch)).first;
        return it->second;
    }
    bool named_by(const Font *font, const Style &style)
    {
        auto key = std::make_pair(font, style.desc.get());
        auto it = named_.find(key);
        if (it == named_.end())
            it = named_.emplace(key, font_is_named_by(font, style.desc.get())).first;
        return it->second;
    }

private:
    static constexpr int kMinBits = 6, kMaxBits = 10;
    // Fibonacci hashing: the top bits of the product, so that characters
    // a multiple of the table size apart do not evict each other.
    size_t slot(const void *key, gunichar ch) const
    {
        uint32_t mixed = (uint32_t) (ch + ((uintptr_t) key >> 4)) * 0x9E3779B1u;
        return mixed >> (32 - bits_);
    }
    int bits_ = kMinBits;
    struct ForChar {
        FontSet *set = nullptr;
        gunichar ch = 0;
        Font *font = nullptr;
    };
    struct HasChar {
        const Font *font = nullptr;
        gunichar ch = 0;
        bool has = false;
    };
    std::vector<ForChar> for_char_;
    std::vector<HasChar> has_char_;
    std::map<std::pair<FontSet *, gunichar>, Font *> without_color_;
    std::map<std::pair<const Font *, const VeltoFontDescription *>, bool> named_;
};

// Small capitals made from capitals for fonts without them: per style and
// gravity the font set of the style at the reduced size, and per font
// whether it needs them, for one itemizing pass.
class SyntheticCaps {
public:
    // The character's font with synthetic_caps set when the font cannot
    // show it as a small capital itself; else `chosen` unchanged.
    CharFont apply(LayoutImpl *impl, CoverageCache &cache, int style, VeltoGravity gravity,
                   gunichar ch, const CharFont &chosen)
    {
        const Style &s = impl->styles[style];
        VeltoVariant variant = velto_font_description_get_variant(s.desc.get());
        if (!chosen.font || chosen.missing || !variant_small_caps(variant) ||
            !is_synthetic_small_cap(variant, ch) || !needs(chosen.font, variant))
            return chosen;
        FontSet *set = small_set(impl, style, gravity);
        Font *small = set ? cache.font_for_char(set, g_unichar_toupper(ch)) : nullptr;
        if (!small)
            return chosen;
        return {small, false, true};
    }

private:
    bool needs(Font *font, VeltoVariant variant)
    {
        auto key = std::make_pair(font, (int) variant);
        auto it = needs_.find(key);
        if (it == needs_.end())
            it = needs_.emplace(key, needs_synthetic_small_caps(variant, hb_font_get_face(font->hb)))
                     .first;
        return it->second;
    }
    FontSet *small_set(LayoutImpl *impl, int style, VeltoGravity gravity)
    {
        auto key = std::make_pair(style, (int) gravity);
        auto it = sets_.find(key);
        if (it != sets_.end())
            return it->second;
        DescPtr desc(velto_font_description_copy(impl->styles[style].desc.get()));
        VeltoFontDescription *d = desc.get();
        bool sized = velto_font_description_get_set_fields(d) & VELTO_FONT_MASK_SIZE;
        double size = (sized ? velto_font_description_get_size(d) : 12 * VELTO_SCALE) *
                      kSyntheticSmallCapsScale;
        if (sized && velto_font_description_get_size_is_absolute(d))
            velto_font_description_set_absolute_size(d, size);
        else
            velto_font_description_set_size(d, (int) (size + 0.5));
        VeltoMatrix ctm;
        std::shared_ptr<FontSet> set = context_load_fontset(
            impl->context, d, impl->styles[style].language, font_matrix(impl, &ctm), gravity);
        // The layout keeps the set: its items use the set's fonts.
        impl->held_fontsets.push_back(set);
        sets_.emplace(key, set.get());
        return set.get();
    }

    std::map<std::pair<Font *, int>, bool> needs_;
    std::map<std::pair<int, int>, FontSet *> sets_;
};

static CharFont font_for(CoverageCache &cache, const Style &style, FontSet *set, gunichar ch,
                         VeltoScript raw_script, const CharFont &previous)
{
    Font *primary = fontset_primary(set);
    if (is_layout_control(ch))
        return {previous.font && !previous.missing && !previous.synthetic_caps ? previous.font
                                                                               : primary,
                false};
    if (!style.fallback) {
        bool has = primary && cache.has_char(primary, ch);
        return {primary, !has};
    }
    if (previous.font && !previous.missing && !previous.synthetic_caps &&
        is_weak_script(raw_script) && cache.has_char(previous.font, ch))
        return previous;
    Font *f = set ? cache.font_for_char(set, ch) : nullptr;
    if (!f)
        return {primary, true};
    return {f, false};
}

// An emoji presentation sequence takes the font of a family the list
// names by the font's own name, else the first colour font that has it.
static CharFont emoji_font_for(CoverageCache &cache, LayoutImpl *impl, int style,
                               VeltoGravity gravity, FontSet *set, gunichar ch)
{
    Font *regular = set ? cache.font_for_char(set, ch) : nullptr;
    if (regular && cache.named_by(regular, impl->styles[style]))
        return {regular, false};
    FontSet *emoji = load_style_fontset(impl, style, gravity, true);
    if (Font *f = emoji ? cache.font_for_char(emoji, ch) : nullptr)
        return {f, false};
    if (regular)
        return {regular, false};
    Font *primary = set ? fontset_primary(set) : nullptr;
    return {primary, true};
}

// Outside emoji presentation sequences a colour font is the last choice,
// unless the family list names it.
static CharFont prefer_without_color(CoverageCache &cache, const Style &style, FontSet *set,
                                     gunichar ch, const CharFont &chosen)
{
    if (!chosen.font || chosen.missing || !chosen.font->color || !set ||
        cache.named_by(chosen.font, style))
        return chosen;
    if (Font *f = cache.font_for_char_without_color(set, ch))
        return {f, false};
    return chosen;
}

// ---------------------------------------------------------------- shaping

static hb_script_t hb_script_of(VeltoScript s)
{
    return hb_script_from_iso15924_tag(g_unicode_script_to_iso15924(s));
}

static void shape_separators(LayoutImpl *impl, const Item &item, int offset, int length,
                             std::vector<Glyph> &out)
{
    const std::string &t = impl->text;
    for (int i = offset; i < offset + length;) {
        int sep = separator_length(t, i);
        int step = sep ? sep : (int) (g_utf8_next_char(t.data() + i) - (t.data() + i));
        Glyph g = {kGlyphEmpty, 0, 0, 0, (uint32_t) i, false};
        hb_codepoint_t gid;
        if (item.missing) {
            g.glyph = kGlyphUnknownFlag | 0x23CE;
            unknown_box_size(item.font, 0x23CE, &g.advance, nullptr);
        } else if (item.font && hb_font_get_nominal_glyph(item.font->hb, 0x23CE, &gid)) {
            g.glyph = gid;
            g.advance = hb_font_get_glyph_h_advance(item.font->hb, gid);
        }
        out.push_back(g);
        i += step;
    }
}

static bool is_default_ignorable(gunichar ch)
{
    return u_hasBinaryProperty((UChar32) ch, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Hex boxes for characters no font has, and for the default-ignorable
// characters a span shows.
static void shape_missing(LayoutImpl *impl, const Item &item, int offset, int length,
                          std::vector<Glyph> &out)
{
    const char *t = impl->text.data();
    size_t first = out.size();
    for (const char *p = t + offset; p < t + offset + length; p = g_utf8_next_char(p)) {
        gunichar ch = g_utf8_get_char(p);
        Glyph g = {kGlyphEmpty, 0, 0, 0, (uint32_t) (p - t), false};
        bool invisible = g_unichar_ismark(ch) || g_unichar_iszerowidth(ch) || is_default_ignorable(ch);
        if (item.shown_ignorables || !invisible) {
            g.glyph = kGlyphUnknownFlag | ch;
            unknown_box_size(item.font, ch, &g.advance, nullptr);
        }
        out.push_back(g);
    }
    if (item.level & 1)
        std::reverse(out.begin() + first, out.end());
}

static bool nominal_glyph(const Font *font, gunichar ch, hb_codepoint_t *glyph)
{
    return font && font->hb && hb_font_get_nominal_glyph(font->hb, ch, glyph);
}

// Tabs and line separators draw nothing (shown line separators draw
// U+23CE); tabs get their advance when the line they stand on is known.
// Shown spaces draw U+00B7 in the middle of their advance.  Letter
// spacing follows each cluster.
static void fix_glyphs(LayoutImpl *impl, const Item &item, size_t first, std::vector<Glyph> &out)
{
    const char *t = impl->text.data();
    const Style &style = impl->styles[item.style];
    int spacing = style.letter_spacing;
    hb_codepoint_t mark;
    for (size_t i = first; i < out.size(); i++) {
        Glyph &g = out[i];
        unsigned char lead = t[g.cluster];
        gunichar ch = lead < 0x80 ? lead : g_utf8_get_char(t + g.cluster);
        bool cluster_start = i == first || out[i - 1].cluster != g.cluster;
        if (ch == 0x2028 && (style.show & VELTO_SHOW_LINE_BREAKS) && cluster_start &&
            nominal_glyph(item.font, 0x23CE, &mark)) {
            g.glyph = mark;
            g.advance = hb_font_get_glyph_h_advance(item.font->hb, mark);
            continue;
        }
        if (is_layout_control(ch)) {
            g.glyph = kGlyphEmpty;
            g.advance = 0;
            continue;
        }
        if ((style.show & VELTO_SHOW_SPACES) && cluster_start &&
            g_unichar_type(ch) == G_UNICODE_SPACE_SEPARATOR && !item.font->vertical &&
            nominal_glyph(item.font, 0x00B7, &mark)) {
            g.glyph = mark;
            g.x_offset = (g.advance - hb_font_get_glyph_h_advance(item.font->hb, mark)) / 2;
            g.y_offset = 0;
        }
        if (spacing && (i + 1 == out.size() || out[i + 1].cluster != g.cluster))
            g.advance = unit_add(g.advance, spacing);
    }
}

// HarfBuzz puts vertical glyphs from origins that fonts without vertical
// metrics get wrong; keep its adjustments but hang each glyph from the top
// of its cell with the font's ascent share of the advance above the
// baseline.
static void place_vertical_origins(const Font *font, size_t first, std::vector<Glyph> &out)
{
    int height = font->ascent + font->descent;
    if (height <= 0)
        return;
    for (size_t i = first; i < out.size(); i++) {
        Glyph &g = out[i];
        if (g.glyph == kGlyphEmpty)
            continue;
        hb_position_t vx = 0, vy = 0;
        hb_font_get_glyph_v_origin(font->hb, g.glyph, &vx, &vy);
        g.y_offset += vy - (int) ((int64_t) g.advance * font->ascent / height);
    }
}

void shape_item_text(LayoutImpl *impl, const Item &item, int offset, int length,
                     std::vector<Glyph> &out)
{
    if (item.separator) {
        shape_separators(impl, item, offset, length, out);
        return;
    }
    if (item.missing || item.shown_ignorables || !item.font) {
        shape_missing(impl, item, offset, length, out);
        return;
    }
    const Style &style = impl->styles[item.style];
    size_t first = out.size();
    hb_direction_t dir = (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    const char *lang = style.language ? velto_language_to_string(style.language) : nullptr;
    hb_language_t language = hb_language_from_string(lang, -1);
    // The variant's features first: the span's own settings win over them.
    std::vector<hb_feature_t> features;
    if (!item.synthetic_caps)
        add_variant_features_for_face(velto_font_description_get_variant(style.desc.get()),
                                      hb_font_get_face(item.font->hb), features);
    merge_features(features, style.features);
    if (item.synthetic_caps || style.text_transform != VELTO_TEXT_TRANSFORM_NONE) {
        // Changed text is shaped alone, each character with the cluster of
        // the bytes of the text it comes from.
        const char *t = impl->text.data();
        std::string changed(t + offset, length);
        std::vector<int> source;
        if (style.text_transform != VELTO_TEXT_TRANSFORM_NONE) {
            transform_case(style.text_transform, style.language, t, (int) impl->text.size(),
                           offset, length, changed, source);
        } else {
            for (int i = 0; i < length; i++)
                source.push_back(i);
        }
        std::vector<gunichar> chars;
        std::vector<uint32_t> clusters;
        for (const char *p = changed.data(); p < changed.data() + changed.size();
             p = g_utf8_next_char(p)) {
            gunichar ch = g_utf8_get_char(p);
            chars.push_back(item.synthetic_caps ? g_unichar_toupper(ch) : ch);
            size_t at = (size_t) (p - changed.data());
            clusters.push_back((uint32_t) (offset + (at < source.size() ? source[at] : length)));
        }
        shape_chars(item.font, chars.data(), clusters.data(), (int) chars.size(),
                    hb_script_of(item.script), dir, language, out, features.data(),
                    (unsigned) features.size());
    } else {
        shape(item.font, impl->text.data(), (int) impl->text.size(), offset, length,
              hb_script_of(item.script), dir, language, out, features.data(),
              (unsigned) features.size());
    }
    fix_glyphs(impl, item, first, out);
    if (item.font->vertical)
        place_vertical_origins(item.font, first, out);
}

// -------------------------------------------------------------- itemizing

struct CharInfo {
    int level;
    VeltoScript script;
    int style;
    VeltoGravity gravity;
    CharFont font;
    bool separator;
    bool shown_ignorable;
};

static bool same_item(const CharInfo &a, const CharInfo &b)
{
    return a.level == b.level && a.script == b.script && a.style == b.style &&
           a.gravity == b.gravity && a.font.font == b.font.font &&
           a.font.missing == b.font.missing &&
           a.font.synthetic_caps == b.font.synthetic_caps && a.separator == b.separator &&
           a.shown_ignorable == b.shown_ignorable;
}

static void make_items(LayoutImpl *impl, Paragraph &p, const std::vector<CharInfo> &info)
{
    const int n = (int) info.size();
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && same_item(info[i], info[j]))
            j++;
        Item item;
        item.offset = p.char_offset[i];
        item.length = p.char_offset[j] - p.char_offset[i];
        item.level = info[i].level;
        item.script = info[i].script;
        item.style = info[i].style;
        item.font = info[i].font.font;
        item.missing = info[i].font.missing;
        item.separator = info[i].separator;
        item.shown_ignorables = info[i].shown_ignorable;
        item.synthetic_caps = info[i].font.synthetic_caps;
        item.gravity = info[i].gravity;
        for (int k = i; k < j; k++)
            p.char_item[k] = (int) p.items.size();
        p.items.push_back(std::move(item));
        i = j;
    }
}

static void shape_items(LayoutImpl *impl, Paragraph &p)
{
    p.char_width.assign(p.n_chars(), 0);
    int first_char = 0;
    for (Item &item : p.items) {
        shape_item_text(impl, item, item.offset, item.length, item.glyphs);
        while (p.char_offset[first_char] < item.offset)
            first_char++;
        // Clusters run through the item in one direction, so the character
        // of each glyph is a step or two from the last one's.
        int c = first_char;
        for (const Glyph &g : item.glyphs) {
            if (glyph_is_unknown(g.glyph) && !item.shown_ignorables)
                impl->unknown_glyphs++;
            const int byte = (int) g.cluster;
            while (c + 1 < p.n_chars() && p.char_offset[c + 1] <= byte)
                c++;
            while (c > 0 && p.char_offset[c] > byte)
                c--;
            p.char_width[c] = unit_add(p.char_width[c], g.advance);
        }
    }
}

// No line break between two characters of spans that allow none.
static void forbid_breaks(LayoutImpl *impl, Paragraph &p, const std::vector<CharInfo> &info)
{
    for (size_t i = 1; i < info.size(); i++) {
        if (impl->styles[info[i].style].allow_breaks ||
            impl->styles[info[i - 1].style].allow_breaks || p.attrs[i].is_mandatory_break)
            continue;
        p.attrs[i].is_line_break = false;
        p.attrs[i].is_char_break = false;
    }
}

static void itemize_paragraph(LayoutImpl *impl, Paragraph &p,
                              const std::vector<StyleSegment> &segments, size_t &seg,
                              CoverageCache &cache, SyntheticCaps &caps)
{
    const std::string &t = impl->text;
    std::vector<gunichar> chars;
    chars.reserve(p.length);
    p.char_offset.reserve(p.length + 1);
    for (const char *c = t.data() + p.offset; c < t.data() + p.offset + p.length;) {
        p.char_offset.push_back((int) (c - t.data()));
        if ((unsigned char) *c < 0x80) {
            chars.push_back((unsigned char) *c++);
        } else {
            chars.push_back(g_utf8_get_char(c));
            c = g_utf8_next_char(c);
        }
    }
    p.char_offset.push_back(p.offset + p.length);
    const int n = (int) chars.size();

    while (seg + 1 < segments.size() && segments[seg].end <= p.offset)
        seg++;
    p.style_at_start = segments[seg].style;

    std::vector<int> levels;
    bidi_levels(impl, p, chars, levels);
    p.dir = (p.level & 1) ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR;
    std::vector<VeltoScript> scripts;
    resolve_scripts(chars, scripts);
    // The characters are decoded already; line breaking needs no word
    // bounds, and a layout without a width breaks only where it must.
    p.attrs.assign(n + 1, VeltoLogAttr{});
    log_attrs_for_chars(chars.data(), n, impl->styles[p.style_at_start].language,
                        p.attrs.data(), false, false, impl->width >= 0);
    std::vector<EmojiSequence> sequences;
    emoji_sequences(chars.data(), n, sequences, false);
    emoji_protect_breaks(sequences, p.attrs.data());
    if (impl->width >= 0)
        soft_hyphen_breaks(chars.data(), n, p.attrs.data());
    size_t next_sequence = 0;

    VeltoGravityHint context_hint = velto_context_get_gravity_hint(impl->context);
    VeltoGravity context_gravity = velto_context_get_gravity(impl->context);
    std::vector<CharInfo> info(n);
    CharFont previous;
    FontSet *previous_set = nullptr;
    // What follows from the style and the script, worked out again only
    // where one of them changes.
    int style = -1;
    VeltoScript script = G_UNICODE_SCRIPT_INVALID_CODE;
    const Style *sp = nullptr;
    VeltoGravityHint hint = context_hint;
    VeltoGravity gravity_base = VELTO_GRAVITY_SOUTH, gravity = VELTO_GRAVITY_SOUTH;
    bool small_caps = false;
    FontSet *set = nullptr;
    for (int i = 0; i < n; i++) {
        while (seg + 1 < segments.size() && segments[seg].end <= p.char_offset[i])
            seg++;
        if (segments[seg].style != style) {
            style = segments[seg].style;
            sp = &impl->styles[style];
            hint = sp->has_gravity_hint ? sp->gravity_hint : context_hint;
            gravity_base = sp->has_gravity ? sp->gravity
                           : context_gravity == VELTO_GRAVITY_AUTO ? VELTO_GRAVITY_SOUTH
                                                                   : context_gravity;
            small_caps = variant_small_caps(velto_font_description_get_variant(sp->desc.get()));
            script = G_UNICODE_SCRIPT_INVALID_CODE;
        }
        if (scripts[i] != script) {
            script = scripts[i];
            gravity = velto_gravity_get_for_script(script, gravity_base, hint);
            set = style_fontset(impl, style, gravity);
        }
        const Style &s = *sp;
        CharInfo &ci = info[i];
        ci.level = levels[i];
        ci.script = script;
        ci.style = style;
        ci.gravity = gravity;
        ci.separator = impl->single_paragraph && is_separator_char(chars[i]);
        ci.shown_ignorable = (s.show & VELTO_SHOW_IGNORABLES) && is_default_ignorable(chars[i]);
        while (next_sequence < sequences.size() && sequences[next_sequence].end <= i)
            next_sequence++;
        const EmojiSequence *sequence =
            next_sequence < sequences.size() && sequences[next_sequence].start <= i
                ? &sequences[next_sequence]
                : nullptr;
        bool same_style = i > 0 && ci.style == info[i - 1].style && ci.gravity == info[i - 1].gravity;
        bool inside_sequence = sequence && i > sequence->start;
        bool continuation = same_style && !ci.separator &&
                            (!p.attrs[i].is_cursor_position || inside_sequence) &&
                            !ci.shown_ignorable && !info[i - 1].shown_ignorable;
        bool emoji = sequence && sequence->presentation == EmojiPresentation::Emoji;
        if (ci.shown_ignorable)
            ci.font = {set ? fontset_primary(set) : nullptr, false};
        else if (continuation)
            ci.font = previous;
        else if (ci.separator)
            ci.font = font_for(cache, s, set, 0x23CE, G_UNICODE_SCRIPT_COMMON, CharFont{});
        else if (emoji && s.fallback)
            ci.font = emoji_font_for(cache, impl, ci.style, ci.gravity, set, chars[i]);
        else {
            // A neighbour's font carries over only within one font set.
            CharFont chosen = font_for(cache, s, set, chars[i], g_unichar_get_script(chars[i]),
                                       set == previous_set ? previous : CharFont{});
            if (s.fallback)
                chosen = prefer_without_color(cache, s, set, chars[i], chosen);
            ci.font = small_caps ? caps.apply(impl, cache, ci.style, ci.gravity, chars[i], chosen)
                                 : chosen;
        }
        if (!ci.separator && !ci.shown_ignorable) {
            previous = ci.font;
            previous_set = set;
        }
    }
    forbid_breaks(impl, p, info);
    p.char_item.assign(n, 0);
    make_items(impl, p, info);
    shape_items(impl, p);
}

void itemize(LayoutImpl *impl)
{
    std::vector<StyleSegment> segments = compute_styles(impl);
    split_paragraphs(impl);
    size_t seg = 0;
    CoverageCache cache(impl->text.size());
    SyntheticCaps caps;
    for (Paragraph &p : impl->paragraphs)
        itemize_paragraph(impl, p, segments, seg, cache, caps);
}

}  // namespace velto
