// SPDX-License-Identifier: MIT
// Font sets: what layouts ask of a fallback list.  Takes a set made by the
// font map (fontmap-fc.cc) and a character or a description; gives the
// first font of the set that covers the character (with or without colour
// fonts), the set's primary font, and whether a description names a font;
// and a context's own cache of the sets its layouts asked for.
#include "fonts/fontset.hh"
#include "base/lru-cache.hh"

#include <string>

// Per context, in front of the map's: the styles of what it lays out.
constexpr size_t kContextFontSetCacheSize = 64;

namespace velto {

// ------------------------------------------------- a context's font sets

// A request as the context's cache tells requests apart: what
// fontset_key spells out, kept as values so that a look-up builds no
// string and takes no lock.
struct ContextFontSets {
    struct Request {
        // The description: the caller's while it is looked up, the copy
        // in `owned` once it is stored; NULL for none.
        const VeltoFontDescription *desc = nullptr;
        std::shared_ptr<const VeltoFontDescription> owned;
        VeltoLanguage *language = nullptr;     // interned
        double xx = 1, xy = 0, yx = 0, yy = 1; // the matrix's linear part
        int gravity = 0;
        guint hash = 0;

        bool operator==(const Request &o) const
        {
            const VeltoFontDescription *a = desc, *b = o.desc;
            return hash == o.hash && language == o.language && gravity == o.gravity && xx == o.xx &&
                   xy == o.xy && yx == o.yx && yy == o.yy &&
                   (a == b || (a && b && velto_font_description_equal(a, b) &&
                               velto_font_description_get_set_fields(a) ==
                                   velto_font_description_get_set_fields(b)));
        }
    };
    struct Hash {
        size_t operator()(const Request &r) const { return r.hash; }
    };

    unsigned map_serial = 0; // of the map when the entries were made
    double dpi = -1;         // the context's own resolution then
    LruCache<Request, std::shared_ptr<FontSet>, Hash> sets{kContextFontSetCacheSize};
};

std::shared_ptr<FontSet> context_load_fontset(VeltoContext *context,
                                              const VeltoFontDescription *desc,
                                              VeltoLanguage *language, const VeltoMatrix *ctm,
                                              VeltoGravity gravity)
{
    VeltoFontMap *map = velto_context_get_font_map(context);
    std::shared_ptr<ContextFontSets> &cache = context_fontsets(context);
    if (!cache)
        cache = std::make_shared<ContextFontSets>();
    const unsigned serial = font_map_info(map).serial;
    const double dpi = context_info(context).dpi;
    if (cache->map_serial != serial || cache->dpi != dpi) {
        cache->sets.clear();
        cache->map_serial = serial;
        cache->dpi = dpi;
    }
    ContextFontSets::Request request;
    request.desc = desc;
    request.language = language;
    if (ctm) {
        request.xx = ctm->xx, request.xy = ctm->xy, request.yx = ctm->yx, request.yy = ctm->yy;
    }
    request.gravity = (int) gravity;
    guint h = velto_font_description_hash(desc);
    h = h * 31 + (desc ? (guint) velto_font_description_get_set_fields(desc) : 0);
    h = h * 31 + (guint) (uintptr_t) language;
    h = h * 31 + (guint) gravity;
    for (double v : {request.xx, request.xy, request.yx, request.yy})
        h = h * 31 + (guint) std::hash<double>()(v);
    request.hash = h;
    if (auto *set = cache->sets.find(request))
        return *set;
    std::shared_ptr<FontSet> set = font_map_load_fontset(map, desc, language, ctm, gravity, dpi);
    if (desc) {
        VeltoFontDescription *copy = velto_font_description_copy(desc);
        request.owned.reset(copy, velto_font_description_free);
        request.desc = copy;
    }
    return cache->sets.insert(request, std::move(set));
}

// Whether the entry is a colour font, as fontconfig sees it.
static bool entry_is_color(const FontSet::Entry &entry)
{
    FcBool color = FcFalse;
    return FcPatternGetBool(entry.font, FC_COLOR, 0, &color) == FcResultMatch && color;
}

// The first entry whose charset covers (see first_covering below) and,
// with skip_color, that is no colour font, sorting the fallbacks when the
// entries so far have none.  The set's lock is held.
template <typename Covers>
static Font *first_entry(FontSet *set, Covers covers, bool skip_color)
{
    for (;;) {
        for (auto &entry : set->entries) {
            if (entry.failed || !entry.charset || !covers(entry.charset) ||
                (skip_color && entry_is_color(entry)))
                continue;
            if (Font *font = load_entry(set, entry))
                return font;
        }
        if (set->complete)
            return nullptr;
        sort_fallbacks(set);
    }
}

// The first entry that covers ch (and, with skip_color, is no colour
// font).  The set's lock is held.
static Font *first_covering(FontSet *set, gunichar ch, bool skip_color)
{
    return first_entry(
        set, [ch](FcCharSet *charset) { return FcCharSetHasChar(charset, ch) != FcFalse; },
        skip_color);
}

// Fibonacci hashing: the top bits of the product.
static size_t char_slot(gunichar ch)
{
    return (size_t) ((uint32_t) ch * 0x9E3779B1u >> (32 - FontSet::kCharBits));
}

Font *fontset_font_for_char(FontSet *set, gunichar ch)
{
    if (!set)
        return nullptr;
    const uint32_t key = (uint32_t) ch + 1;
    const size_t home = char_slot(ch);
    for (size_t i = 0; i < FontSet::kCharProbes; i++) {
        const FontSet::CharSlot &slot = set->chars[(home + i) & (FontSet::kCharSlots - 1)];
        uint32_t k = slot.key.load(std::memory_order_acquire);
        if (k == key)
            return slot.font.load(std::memory_order_relaxed);
        if (k == 0)
            break;
    }
    std::lock_guard<std::mutex> guard(set->mutex);
    Font *font = first_covering(set, ch, false);
    for (size_t i = 0; i < FontSet::kCharProbes; i++) {
        FontSet::CharSlot &slot = set->chars[(home + i) & (FontSet::kCharSlots - 1)];
        uint32_t k = slot.key.load(std::memory_order_relaxed);
        if (k == key)
            break;
        if (k == 0) {
            slot.font.store(font, std::memory_order_relaxed);
            slot.key.store(key, std::memory_order_release);
            break;
        }
    }
    return font;
}

Font *fontset_font_for_char_without_color(FontSet *set, gunichar ch)
{
    if (!set)
        return nullptr;
    std::lock_guard<std::mutex> guard(set->mutex);
    // A plain font later in the fallbacks beats a colour one early in them.
    if (!set->complete)
        sort_fallbacks(set);
    return first_covering(set, ch, true);
}

Font *fontset_font_for_chars(FontSet *set, const gunichar *chars, int n)
{
    if (!set || n <= 0)
        return nullptr;
    if (n == 1)
        return fontset_font_for_char(set, chars[0]);
    std::lock_guard<std::mutex> guard(set->mutex);
    return first_entry(
        set,
        [chars, n](FcCharSet *charset) {
            for (int i = 0; i < n; i++)
                if (!FcCharSetHasChar(charset, chars[i]))
                    return false;
            return true;
        },
        false);
}

bool family_is_generic(const char *name)
{
    static const char *const generic[] = {"sans",  "sans-serif", "serif",   "monospace",
                                          "mono",  "cursive",    "fantasy", "system-ui",
                                          "emoji", "math"};
    for (const char *g : generic)
        if (g_ascii_strcasecmp(name, g) == 0)
            return true;
    return false;
}

// Whether name is one of the font pattern's own family names (any case).
static bool has_family(FcPattern *pattern, const FcChar8 *name)
{
    FcChar8 *own = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &own) == FcResultMatch; i++)
        if (FcStrCmpIgnoreCase(own, name) == 0)
            return true;
    return false;
}

// Whether the family list of desc names font, by one of the font's own
// family names; first_only: only its first family counts.
static bool named_in_list(const Font *font, const VeltoFontDescription *desc, bool first_only)
{
    if (!font || !font->pattern || !desc ||
        !(velto_font_description_get_set_fields(desc) & VELTO_FONT_MASK_FAMILY))
        return false;
    const char *families = velto_font_description_get_family(desc);
    if (!families)
        return false;
    bool named = false;
    char **names = g_strsplit(families, ",", -1);
    for (char **name = names; *name && !named; name++) {
        g_strstrip(*name);
        if (!**name)
            continue;
        if (family_is_generic(*name)) {
            if (first_only)
                break;
            continue;
        }
        named = has_family(font->pattern, (const FcChar8 *) *name);
        if (first_only)
            break;
    }
    g_strfreev(names);
    return named;
}

bool font_is_named_by(const Font *font, const VeltoFontDescription *desc)
{
    return named_in_list(font, desc, false);
}

bool font_is_named_first(const Font *font, const VeltoFontDescription *desc)
{
    return named_in_list(font, desc, true);
}

Font *fontset_primary(FontSet *set)
{
    if (!set)
        return nullptr;
    if (Font *known = set->primary.load(std::memory_order_acquire))
        return known;
    std::lock_guard<std::mutex> guard(set->mutex);
    // Text takes a colour font that fontconfig sorts first only when the
    // set is for emoji or names that font first: a named emoji font goes
    // first under the machine's own rules (they give the request the
    // emoji language and colour), and empty lines would take its metrics.
    // The request's first family is the one the caller named first, as
    // the machine's rules read it (they may put the font an alias such as
    // "emoji" stands for in its place).
    const bool any = set->emoji;
    FcChar8 *first = nullptr;
    if (!set->request || FcPatternGetString(set->request, FC_FAMILY, 0, &first) != FcResultMatch)
        first = nullptr;
    for (;;) {
        Font *colour = nullptr;
        for (auto &entry : set->entries) {
            if (!any && entry_is_color(entry) && !(first && has_family(entry.font, first))) {
                if (!colour)
                    colour = load_entry(set, entry);
                continue;
            }
            if (Font *font = load_entry(set, entry)) {
                set->primary.store(font, std::memory_order_release);
                return font;
            }
        }
        if (set->complete) {
            if (colour)
                set->primary.store(colour, std::memory_order_release);
            return colour;
        }
        sort_fallbacks(set);
    }
}

} // namespace velto
