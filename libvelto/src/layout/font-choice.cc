// SPDX-License-Identifier: MIT
// Font choice, a stage of itemizing.  Takes a paragraph's characters with
// their bidi levels, scripts, emoji sequences and styles; gives each
// character its gravity and font: the style's font set under that
// gravity, the first font of it that covers the character (a neighbour's
// font where it covers a joining character too), for an emoji
// presentation sequence a font that has the whole sequence, in colour
// first, colour fonts last otherwise, and capitals of a smaller font for
// small capitals that the font lacks.
#include "layout/font-choice.hh"
#include "fonts/features.hh"
#include "layout/item-shaping.hh"
#include "layout/paragraphs.hh"
#include "layout/script-runs.hh"

#include <algorithm>
#include <map>

namespace velto {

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
    // The first font of set with every character of chars.
    Font *font_for_chars(FontSet *set, const std::vector<gunichar> &chars)
    {
        if (chars.size() == 1)
            return font_for_char(set, chars[0]);
        auto key = std::make_pair(set, chars);
        auto it = for_chars_.find(key);
        if (it == for_chars_.end())
            it = for_chars_
                     .emplace(key, fontset_font_for_chars(set, chars.data(), (int) chars.size()))
                     .first;
        return it->second;
    }
    bool draws_in_color(Font *font, const gunichar *chars, int n)
    {
        auto key = std::make_pair(font, std::vector<gunichar>(chars, chars + n));
        auto it = in_color_.find(key);
        if (it == in_color_.end())
            it = in_color_.emplace(key, font_has_color_glyphs(font, chars, n)).first;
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
    bool named_first_by(const Font *font, const Style &style)
    {
        auto key = std::make_pair(font, style.desc.get());
        auto it = named_first_.find(key);
        if (it == named_first_.end())
            it = named_first_.emplace(key, font_is_named_first(font, style.desc.get())).first;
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
    std::map<std::pair<const Font *, const VeltoFontDescription *>, bool> named_, named_first_;
    std::map<std::pair<FontSet *, std::vector<gunichar>>, Font *> for_chars_;
    std::map<std::pair<Font *, std::vector<gunichar>>, bool> in_color_;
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
            it =
                needs_.emplace(key, needs_synthetic_small_caps(variant, hb_font_get_face(font->hb)))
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

// The characters of a sequence that a font must have to draw it: all but
// the joiners and variation selectors, which shaping hides.
static std::vector<gunichar> needed_chars(const gunichar *chars, int n)
{
    std::vector<gunichar> needed;
    for (int i = 0; i < n; i++)
        if (chars[i] != 0x200D && !(chars[i] >= 0xFE00 && chars[i] <= 0xFE0F))
            needed.push_back(chars[i]);
    return needed;
}

// An emoji presentation sequence (chars[0 .. n)) takes a font that has
// all of it: a font the family list names by its own name when that font
// draws the sequence in colour, else the first colour font that has it,
// else the first font of the style's own set that has it.  A sequence no
// font has whole takes the font of its first character.
static CharFont emoji_font_for(CoverageCache &cache, LayoutImpl *impl, int style,
                               VeltoGravity gravity, FontSet *set, const gunichar *chars, int n)
{
    const std::vector<gunichar> needed = needed_chars(chars, n);
    if (needed.empty())
        return {set ? fontset_primary(set) : nullptr, false};
    Font *regular = set ? cache.font_for_chars(set, needed) : nullptr;
    if (regular && cache.named_by(regular, impl->styles[style]) &&
        cache.draws_in_color(regular, chars, n))
        return {regular, false};
    FontSet *emoji = load_style_fontset(impl, style, gravity, true);
    Font *colour = emoji ? cache.font_for_chars(emoji, needed) : nullptr;
    if (colour && colour->color)
        return {colour, false};
    if (regular)
        return {regular, false};
    if (Font *f = emoji ? cache.font_for_char(emoji, needed[0]) : nullptr)
        return {f, false};
    if (Font *f = set ? cache.font_for_char(set, needed[0]) : nullptr)
        return {f, false};
    Font *primary = set ? fontset_primary(set) : nullptr;
    return {primary, true};
}

// Outside emoji presentation sequences a colour font is the last choice,
// unless the family list names it first: then it is the text font.  A
// colour font named later stays behind the fonts before it even where
// fontconfig's own rules sort it first (the system configuration puts a
// named emoji font ahead of the text font it follows).
static CharFont prefer_without_color(CoverageCache &cache, const Style &style, FontSet *set,
                                     gunichar ch, const CharFont &chosen)
{
    if (!chosen.font || chosen.missing || !chosen.font->color || !set ||
        cache.named_first_by(chosen.font, style))
        return chosen;
    if (Font *f = cache.font_for_char_without_color(set, ch))
        return {f, false};
    return chosen;
}

struct FontChooser::Caches {
    explicit Caches(size_t bytes) : cache(bytes) {}
    CoverageCache cache;
    SyntheticCaps caps;
};

FontChooser::FontChooser(LayoutImpl *impl)
    : impl_(impl), caches_(std::make_unique<Caches>(impl->text.size()))
{}

FontChooser::~FontChooser() = default;

void FontChooser::choose(const Paragraph &p, const ParagraphChars &text,
                         const std::vector<StyleSegment> &segments, size_t &seg,
                         std::vector<CharInfo> &info)
{
    LayoutImpl *impl = impl_;
    CoverageCache &cache = caches_->cache;
    SyntheticCaps &caps = caches_->caps;
    const std::vector<gunichar> &chars = text.chars;
    const std::vector<int> &levels = text.levels;
    const std::vector<VeltoScript> &scripts = text.scripts;
    const std::vector<EmojiSequence> &sequences = text.sequences;
    const int n = (int) chars.size();
    size_t next_sequence = 0;

    VeltoGravityHint context_hint = velto_context_get_gravity_hint(impl->context);
    VeltoGravity context_gravity = velto_context_get_gravity(impl->context);
    info.assign(n, CharInfo{});
    // The font of the character before, which the rest of its cluster
    // takes, and the last font of text outside emoji presentation
    // sequences, which neighbours may take: the spaces, digits and
    // punctuation around an emoji take the font of the text around them.
    CharFont previous, text_previous;
    bool previous_emoji = false; // previous is an emoji's font
    FontSet *text_previous_set = nullptr;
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
            gravity_base = sp->has_gravity                         ? sp->gravity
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
        bool same_style =
            i > 0 && ci.style == info[i - 1].style && ci.gravity == info[i - 1].gravity;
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
            ci.font = emoji_font_for(cache, impl, ci.style, ci.gravity, set, &chars[i],
                                     sequence->end - i);
        else {
            // A neighbour's font carries over only within one font set.
            CharFont chosen = font_for(cache, s, set, chars[i], g_unichar_get_script(chars[i]),
                                       set == text_previous_set ? text_previous : CharFont{});
            if (s.fallback)
                chosen = prefer_without_color(cache, s, set, chars[i], chosen);
            ci.font = small_caps ? caps.apply(impl, cache, ci.style, ci.gravity, chars[i], chosen)
                                 : chosen;
        }
        if (!ci.separator && !ci.shown_ignorable) {
            previous = ci.font;
            previous_emoji = emoji || (continuation && previous_emoji);
            if (!previous_emoji) {
                text_previous = ci.font;
                text_previous_set = set;
            }
        }
    }
}

} // namespace velto
