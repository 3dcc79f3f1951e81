// Font maps: fontconfig matching and fallback lists, and the caches that
// keep fallback lists and loaded faces for the map's lifetime.
#include "fonts.h"

#include "features.hh"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velto {

// Answers which loaded face draws a character under a given description, language, matrix and
// gravity. font_map_load_fontset looks the request up by key and, on a miss, builds a fontconfig
// pattern, runs substitution over it and starts a set from the single best match. The fontset
// lookups then walk the set's entries in order, load faces through the map's face cache, and sort
// the full fallback list when the best match does not serve. The map owns sets and faces, callers
// borrow them, and font_map_changed retires both so that borrowed pointers stay valid until the
// map is finalized.
struct FontSet {
    // One entry per font of the sorted fallback list.
    struct Entry {
        FcPattern *font = nullptr;   // borrowed from the set's FcFontSet
        // Points into font's own pattern, so it lives as long as sorted does. Null when the
        // pattern has no charset; the lookups by character then pass over the entry.
        FcCharSet *charset = nullptr;
        Font *loaded = nullptr;      // owned by the map's face cache
        // Remembers a load that gave no face, so later lookups do not prepare the same pattern
        // again.
        bool failed = false;
    };

    // Not owned: the map owns the set, and load_entry reaches the face cache through this pointer.
    FontMapImpl *map = nullptr;
    FcPattern *request = nullptr;    // the substituted request (owned)
    // The best match alone at first; the whole sorted fallback list once a
    // character needs it (sorting every font costs more than the rest of
    // a short run).
    FcFontSet *sorted = nullptr;     // owned
    // Also set when sorting fails, since the lookup loops rely on it to end.
    bool complete = false;           // sorted holds the whole list
    std::vector<Entry> entries;
    double size_px = 0;
    VeltoMatrix ctm = VELTO_MATRIX_INIT;
    VeltoGravity gravity = VELTO_GRAVITY_SOUTH;
    VariationRequest variations;     // what a variable font of the set is set to

    ~FontSet()
    {
        if (sorted)
            FcFontSetDestroy(sorted);
        if (request)
            FcPatternDestroy(request);
    }
};

}  // namespace velto

using namespace velto;

struct FontMapImpl {
    FontMapInfo info;
    FT_Library library = nullptr;
    std::map<std::string, std::unique_ptr<FontSet>> fontsets;
    // Faces are shared between sets: two requests that resolve to the same file, size, matrix,
    // gravity and variations get one Font.
    std::map<std::string, std::unique_ptr<Font>> faces;   // a null entry: the file failed
    // Variation axes per face of a file ("index|file"), empty for most fonts.
    std::map<std::string, std::vector<hb_ot_var_axis_info_t>> axes;
    // What a change of the map dropped from the caches: layouts laid out
    // before the change may still point at it until they re-lay out.
    std::vector<std::unique_ptr<FontSet>> retired_fontsets;
    std::vector<std::unique_ptr<Font>> retired_faces;
    // Counts successful loads over the map's whole life; retiring faces does not lower it.
    int loaded_faces = 0;

    FontMapImpl() { FT_Init_FreeType(&library); }
    // The caches are emptied by hand because members are destroyed after this body, which would be
    // after FT_Done_FreeType. That call discards the faces still open in the library, so the fonts
    // made with it have to go first.
    ~FontMapImpl()
    {
        if (info.substitute_notify)
            info.substitute_notify(info.substitute_data);
        fontsets.clear();
        retired_fontsets.clear();
        faces.clear();
        retired_faces.clear();
        if (library)
            FT_Done_FreeType(library);
    }
};

typedef struct {
    GObjectClass parent_class;
} VeltoFontMapClass;

G_DEFINE_TYPE(VeltoFontMap, velto_font_map, G_TYPE_OBJECT)

static void velto_font_map_init(VeltoFontMap *map)
{
    // GObject allocates the instance as zeroed memory and runs no C++ constructors, so the C++
    // state lives in a separate object that finalize deletes.
    map->impl = new FontMapImpl;
}

static void velto_font_map_finalize(GObject *object)
{
    delete reinterpret_cast<VeltoFontMap *>(object)->impl;
    G_OBJECT_CLASS(velto_font_map_parent_class)->finalize(object);
}

static void velto_font_map_class_init(VeltoFontMapClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = velto_font_map_finalize;
}

namespace velto {

namespace {

FontMapImpl *impl_of(VeltoFontMap *map)
{
    return map->impl;
}

// ------------------------------------------------------ request pattern

int fc_slant(VeltoStyle style)
{
    switch (style) {
    case VELTO_STYLE_OBLIQUE: return FC_SLANT_OBLIQUE;
    case VELTO_STYLE_ITALIC: return FC_SLANT_ITALIC;
    default: return FC_SLANT_ROMAN;
    }
}

// Uses the enum value as an index into the table: 0 gives ultracondensed and 4 gives normal. A
// value outside 0 to 8 falls back to normal instead of reading past the array.
int fc_width(VeltoStretch stretch)
{
    static const int widths[] = {
        FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
        FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
        FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED,
    };
    int i = int(stretch);
    return i >= 0 && i < int(G_N_ELEMENTS(widths)) ? widths[i] : FC_WIDTH_NORMAL;
}

// Adds the names of a comma-separated list in order, which fontconfig takes as order of
// preference. Blank items are skipped, so "A, ,B" adds A and B. The pattern ends up with at least
// one family: null, empty or all-blank input gives sans-serif.
void add_families(FcPattern *pattern, const char *families)
{
    bool any = false;
    if (families) {
        char **names = g_strsplit(families, ",", -1);
        for (char **name = names; *name; name++) {
            g_strstrip(*name);
            if (**name) {
                FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *) *name);
                any = true;
            }
        }
        g_strfreev(names);
    }
    if (!any)
        FcPatternAddString(pattern, FC_FAMILY, (const FcChar8 *) "sans-serif");
}

struct RequestSize {
    double points = 12;
    bool absolute = false;
    double px = 0;   // only when absolute
};

// Yields the size in points, plus pixels when the description is absolute. At 96 dpi an absolute
// size of 16 units gives px 16 and points 16 * 72 / 96 = 12. An unset size keeps the default of 12
// points, while a negative one becomes 0.
RequestSize request_size(const VeltoFontDescription *desc, double dpi)
{
    RequestSize size;
    if (!desc || !(velto_font_description_get_set_fields(desc) & VELTO_FONT_MASK_SIZE))
        return size;
    double value = std::max(0, velto_font_description_get_size(desc)) / double(VELTO_SCALE);
    if (velto_font_description_get_size_is_absolute(desc)) {
        size.absolute = true;
        size.px = value;
        size.points = value * 72.0 / dpi;
    } else {
        size.points = value;
    }
    return size;
}

// Adding a value appends it to those already there, and readers here take index 0, so the old
// values must be deleted first.
void replace_double(FcPattern *pattern, const char *object, double value)
{
    FcPatternDel(pattern, object);
    FcPatternAddDouble(pattern, object, value);
}

// Builds the pattern before any substitution; the caller owns it. Slant and width are left out
// when the description does not set them, so that the configuration or the defaults can supply
// them, but a weight and a size are put in regardless.
FcPattern *request_pattern(const FontMapInfo &info, const VeltoFontDescription *desc,
                           VeltoLanguage *language, RequestSize size)
{
    FcPattern *pattern = FcPatternCreate();
    VeltoFontMask set = desc ? velto_font_description_get_set_fields(desc) : VeltoFontMask(0);
    add_families(pattern, set & VELTO_FONT_MASK_FAMILY ? velto_font_description_get_family(desc)
                                                       : nullptr);
    if (set & VELTO_FONT_MASK_STYLE)
        FcPatternAddInteger(pattern, FC_SLANT, fc_slant(velto_font_description_get_style(desc)));
    int weight = set & VELTO_FONT_MASK_WEIGHT ? int(velto_font_description_get_weight(desc))
                                              : int(VELTO_WEIGHT_NORMAL);
    // Converts from the OpenType scale to fontconfig's own, where 400 becomes 80 and 700 becomes
    // 200. The clamp keeps odd weights within the range the conversion covers.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    if (set & VELTO_FONT_MASK_STRETCH)
        FcPatternAddInteger(pattern, FC_WIDTH, fc_width(velto_font_description_get_stretch(desc)));
    // A size of 12 points at 96 dpi gives 16 pixels. Pixel size, point size and resolution all go
    // in, so configuration rules and the hook can read whichever they need.
    double px = size.absolute ? size.px : size.points * info.dpi_y / 72.0;
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, px);
    FcPatternAddDouble(pattern, FC_SIZE, size.points);
    FcPatternAddDouble(pattern, FC_DPI, info.dpi_y);
    if (language) {
        const char *tag = velto_language_to_string(language);
        if (tag && *tag)
            FcPatternAddString(pattern, FC_LANG, (const FcChar8 *) tag);
    }
    return pattern;
}

// Runs the configuration, the registered hook and the defaults.  A hook
// may change the resolution (the Xft binding sets "dpi"): a size in points
// then follows it.
void substitute(const FontMapInfo &info, FcPattern *pattern, RequestSize size)
{
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    if (info.substitute)
        info.substitute(pattern, info.substitute_data);
    // The pixel size in the pattern was computed from the old resolution. If the hook turns 96 dpi
    // into 192, 12 points must become 32 pixels instead of 16. An absolute size was asked for in
    // pixels and is not recomputed from the resolution.
    if (!size.absolute) {
        double points = size.points, dpi = info.dpi_y;
        FcPatternGetDouble(pattern, FC_SIZE, 0, &points);
        FcPatternGetDouble(pattern, FC_DPI, 0, &dpi);
        // A result that is not finite, or a resolution of zero or less, leaves the earlier pixel
        // size in place.
        if (std::isfinite(points * dpi) && dpi > 0)
            replace_double(pattern, FC_PIXEL_SIZE, points * dpi / 72.0);
    }
    // Runs last because it fills in just what is still missing; run earlier, its defaults would
    // already be in the pattern when the hook looked.
    FcDefaultSubstitute(pattern);
}

// Writes the numbers as hexadecimal floats, which are exact, so two nearly equal matrices do not
// share a key through rounding. Null gives the same key as the identity. The translation is left
// out, as make_fontset clears it.
std::string matrix_key(const VeltoMatrix *m)
{
    VeltoMatrix id = VELTO_MATRIX_INIT;
    if (!m)
        m = &id;
    char *s = g_strdup_printf("%a %a %a %a", m->xx, m->xy, m->yx, m->yy);
    std::string key(s);
    g_free(s);
    return key;
}

// Must tell apart whatever make_fontset reads from its arguments, or two different requests would
// share one set. Unset fields are written as fixed values beside the field mask, so unset and
// explicitly set stay distinct. Resolution and hook are not part of the key: changing them goes
// through font_map_changed, which empties the cache.
std::string fontset_key(const VeltoFontDescription *desc, VeltoLanguage *language,
                        const VeltoMatrix *ctm, VeltoGravity gravity)
{
    char *d = desc ? velto_font_description_to_string(desc) : nullptr;
    VeltoFontMask set = desc ? velto_font_description_get_set_fields(desc) : VeltoFontMask(0);
    char *s = g_strdup_printf(
        "%s|%x|%d|%d|%d|%d|%d|%d|%d|%s|%d", d ? d : "", unsigned(set),
        set & VELTO_FONT_MASK_STYLE ? int(velto_font_description_get_style(desc)) : -1,
        set & VELTO_FONT_MASK_VARIANT ? int(velto_font_description_get_variant(desc)) : -1,
        set & VELTO_FONT_MASK_WEIGHT ? int(velto_font_description_get_weight(desc)) : -1,
        set & VELTO_FONT_MASK_STRETCH ? int(velto_font_description_get_stretch(desc)) : -1,
        set & VELTO_FONT_MASK_SIZE ? velto_font_description_get_size(desc) : -1,
        set & VELTO_FONT_MASK_SIZE ? int(velto_font_description_get_size_is_absolute(desc)) : 0,
        set & VELTO_FONT_MASK_GRAVITY ? int(velto_font_description_get_gravity(desc)) : -1,
        language ? velto_language_to_string(language) : "", int(gravity));
    std::string key = std::string(s) + "|" + matrix_key(ctm);
    g_free(s);
    g_free(d);
    return key;
}

FontSet::Entry entry_of(FcPattern *font)
{
    FontSet::Entry entry;
    entry.font = font;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &entry.charset) != FcResultMatch)
        entry.charset = nullptr;
    return entry;
}

// Replaces the best match by the whole fallback list, best match first.
// Fonts already loaded come back from the face cache.
void sort_fallbacks(FontSet *set)
{
    // Set before the sort can fail: a null result then keeps the entries there are, and the
    // callers' loops still end instead of sorting again.
    set->complete = true;
    FcResult result = FcResultMatch;
    // FcTrue trims the list, dropping fonts that add no characters to those before them.
    FcFontSet *sorted = FcFontSort(nullptr, set->request, FcTrue, nullptr, &result);
    if (!sorted)
        return;
    // Destroying the old set leaves the font and charset pointers in entries dangling until they
    // are rebuilt below. Callers must not hold a reference to an entry across this function.
    if (set->sorted)
        FcFontSetDestroy(set->sorted);
    set->sorted = sorted;
    set->entries.clear();
    for (int i = 0; i < sorted->nfont; i++)
        set->entries.push_back(entry_of(sorted->fonts[i]));
}

std::unique_ptr<FontSet> make_fontset(FontMapImpl *impl, const VeltoFontDescription *desc,
                                      VeltoLanguage *language, const VeltoMatrix *ctm,
                                      VeltoGravity gravity)
{
    auto set = std::make_unique<FontSet>();
    set->map = impl;
    if (ctm) {
        set->ctm = *ctm;
        // Glyph shapes do not depend on the translation, so requests that differ just in position
        // can share a set.
        set->ctm.x0 = set->ctm.y0 = 0;
    }
    set->gravity = gravity;

    RequestSize size = request_size(desc, impl->info.dpi_y);
    set->request = request_pattern(impl->info, desc, language, size);
    // Emoji text asks for colour: fontconfig ranks colour above family.
    const char *tag = language ? velto_language_to_string(language) : nullptr;
    if (tag && g_ascii_strcasecmp(tag, "und-zsye") == 0)
        FcPatternAddBool(set->request, FC_COLOR, FcTrue);
    substitute(impl->info, set->request, size);
    set->size_px = size.absolute ? size.px : 0;
    FcPatternGetDouble(set->request, FC_PIXEL_SIZE, 0, &set->size_px);
    // Read back after substitution, since the configuration or the hook may have changed the point
    // size; the variations must follow the size actually in use.
    double points = size.points;
    FcPatternGetDouble(set->request, FC_SIZE, 0, &points);
    if (desc)
        set->variations = variation_request(desc, points);
    else
        set->variations.points = points;

    FcResult result = FcResultMatch;
    if (FcPattern *best = FcFontMatch(nullptr, set->request, &result)) {
        set->sorted = FcFontSetCreate();
        // The font set takes over the pattern without copying it, so destroying sorted frees best
        // too, and the entry may borrow it.
        FcFontSetAdd(set->sorted, best);
        set->entries.push_back(entry_of(best));
    } else {
        // With no best match the whole list is tried at once. If that fails as well, the set is
        // still cached, with no entries, and its lookups return null.
        sort_fallbacks(set.get());
    }
    return set;
}

// ----------------------------------------------------------- face cache

std::string face_key(const std::string &file, int index, double size_px, const VeltoMatrix &ctm,
                     VeltoGravity gravity, const std::string &variations)
{
    char *s = g_strdup_printf("%d|%a|%d|", index, size_px, int(gravity));
    std::string key = std::string(s) + matrix_key(&ctm) + "|" + variations + "|" + file;
    g_free(s);
    return key;
}

const std::vector<hb_ot_var_axis_info_t> &cached_axes(FontMapImpl *impl, const std::string &file,
                                                      int index)
{
    // The low 16 bits number the face within the file, and the higher ones select a named
    // instance. Instances share their face's axes, so index 0x20001 is stored under "1|file"
    // together with index 1.
    std::string key = std::to_string(index & 0xFFFF) + "|" + file;
    auto it = impl->axes.find(key);
    if (it == impl->axes.end())
        it = impl->axes.emplace(key, file_axes(file, index)).first;
    return it->second;
}

// Settles the variations before building the key, so requests that come to the same axis settings
// share one face. The base string comes from the prepared pattern and is empty when that has none.
Font *cached_face(FontMapImpl *impl, FcPattern *prepared, const std::string &file, int index,
                  double size_px, const VeltoMatrix &ctm, VeltoGravity gravity,
                  const VariationRequest &request)
{
    FcChar8 *base = nullptr;
    FcPatternGetString(prepared, FC_FONT_VARIATIONS, 0, &base);
    std::string variations = resolve_variations(cached_axes(impl, file, index), request,
                                                base ? (const char *) base : "");
    std::string key = face_key(file, index, size_px, ctm, gravity, variations);
    auto it = impl->faces.find(key);
    // A hit may be a null entry, which reports the earlier failure without opening the file again.
    // The file gets another try after font_map_changed empties the cache.
    if (it != impl->faces.end())
        return it->second.get();
    Font *font = font_new(impl->library, prepared, file, index, size_px, ctm, gravity, variations);
    if (font)
        impl->loaded_faces++;
    impl->faces.emplace(key, std::unique_ptr<Font>(font));
    return font;
}

// Loads the entry's face on first use and records the outcome in the entry, so later calls return
// at once. The request is merged into the font's pattern first, which applies the configuration's
// rules for that font; a pattern without a file counts as a failure.
Font *load_entry(FontSet *set, FontSet::Entry &entry)
{
    if (entry.loaded || entry.failed)
        return entry.loaded;
    FcPattern *prepared = FcFontRenderPrepare(nullptr, set->request, entry.font);
    FcChar8 *file = nullptr;
    int index = 0;
    double size_px = set->size_px;
    if (prepared && FcPatternGetString(prepared, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(prepared, FC_INDEX, 0, &index);
        FcPatternGetDouble(prepared, FC_PIXEL_SIZE, 0, &size_px);
        // A bitmap font's pattern carries its strike's size; it is drawn
        // scaled to the size asked for.
        FcBool outline = FcTrue;
        // A font that does not state whether it is an outline is taken as one and keeps the
        // prepared size. For a bitmap font with a strike of 109 pixels and a request for 16, both
        // the number and the pattern are set to 16, so the two agree.
        if (FcPatternGetBool(entry.font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline &&
            set->size_px > 0) {
            size_px = set->size_px;
            replace_double(prepared, FC_PIXEL_SIZE, size_px);
        }
        entry.loaded = cached_face(set->map, prepared, (const char *) file, index, size_px,
                                   set->ctm, set->gravity, set->variations);
    }
    // Comes after cached_face because file points into this pattern.
    if (prepared)
        FcPatternDestroy(prepared);
    entry.failed = !entry.loaded;
    return entry.loaded;
}

}  // namespace

VeltoFontMap *font_map_new(FontMapKind kind)
{
    auto *map = static_cast<VeltoFontMap *>(g_object_new(velto_font_map_get_type(), nullptr));
    map->impl->info.kind = kind;
    return map;
}

FontMapInfo &font_map_info(VeltoFontMap *map)
{
    return impl_of(map)->info;
}

// To be called after changing a setting that the cached sets depend on, such as the resolution.
// Sets and faces move to the retired lists, which are freed with the map, so each change that
// follows new loads adds to the memory held. Null faces are dropped, which lets failed files be
// tried again. The axes stay, being a property of the file alone.
void font_map_changed(VeltoFontMap *map)
{
    FontMapImpl *impl = impl_of(map);
    for (auto &[key, set] : impl->fontsets)
        impl->retired_fontsets.push_back(std::move(set));
    for (auto &[key, font] : impl->faces)
        if (font)
            impl->retired_faces.push_back(std::move(font));
    impl->fontsets.clear();
    impl->faces.clear();
    impl->info.serial++;
}

// Installs the new hook before releasing the old data, so a notify that calls back into the map
// does not find the data being freed. The cached sets were built with the old hook, hence the
// change at the end.
void font_map_set_substitute(VeltoFontMap *map, VeltoSubstituteFunc func, gpointer data,
                             GDestroyNotify notify)
{
    FontMapInfo &info = font_map_info(map);
    GDestroyNotify old_notify = info.substitute_notify;
    gpointer old_data = info.substitute_data;
    info.substitute = func;
    info.substitute_data = data;
    info.substitute_notify = notify;
    if (old_notify)
        old_notify(old_data);
    font_map_changed(map);
}

// The returned set is borrowed and stays valid until the map is finalized, even across
// font_map_changed, though by then a new call gives a different set.
FontSet *font_map_load_fontset(VeltoFontMap *map, const VeltoFontDescription *desc,
                               VeltoLanguage *language, const VeltoMatrix *ctm,
                               VeltoGravity gravity)
{
    FontMapImpl *impl = impl_of(map);
    std::string key = fontset_key(desc, language, ctm, gravity);
    auto it = impl->fontsets.find(key);
    if (it != impl->fontsets.end())
        return it->second.get();
    auto set = make_fontset(impl, desc, language, ctm, gravity);
    FontSet *result = set.get();
    impl->fontsets.emplace(key, std::move(set));
    return result;
}

// Makes at most two passes: over the best match alone, then over the sorted list. The second
// starts from the beginning because sorting rebuilds the entries. A font that covers the character
// but fails to load is passed over for the next; null means that no font of the set can draw it.
Font *fontset_font_for_char(FontSet *set, gunichar ch)
{
    if (!set)
        return nullptr;
    for (;;) {
        for (auto &entry : set->entries) {
            if (entry.failed || !entry.charset || !FcCharSetHasChar(entry.charset, ch))
                continue;
            if (Font *font = load_entry(set, entry))
                return font;
        }
        if (set->complete)
            return nullptr;
        sort_fallbacks(set);
    }
}

Font *fontset_font_for_char_without_color(FontSet *set, gunichar ch)
{
    if (!set)
        return nullptr;
    // Sorts right away, without trying the best match on its own first. A font whose pattern says
    // nothing about colour counts as having none.
    if (!set->complete)
        sort_fallbacks(set);
    for (auto &entry : set->entries) {
        FcBool color = FcFalse;
        if (entry.failed || !entry.charset || !FcCharSetHasChar(entry.charset, ch) ||
            (FcPatternGetBool(entry.font, FC_COLOR, 0, &color) == FcResultMatch && color))
            continue;
        if (Font *font = load_entry(set, entry))
            return font;
    }
    return nullptr;
}

// Tells a font the description asked for by name from one reached through a generic family or
// fallback. For "Foo, serif" a font of family Foo gives true, while whatever font serif resolved
// to gives false unless it is itself called Foo.
bool font_is_named_by(const Font *font, const VeltoFontDescription *desc)
{
    static const char *const generic[] = {"sans", "sans-serif", "serif", "monospace", "mono",
                                          "cursive", "fantasy", "system-ui", "emoji", "math"};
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
        bool is_generic = !**name;
        for (const char *g : generic)
            is_generic = is_generic || g_ascii_strcasecmp(*name, g) == 0;
        if (is_generic)
            continue;
        FcChar8 *own = nullptr;
        // A font may carry several family names, for instance one per language, so each index is
        // tried until one matches or fontconfig reports no more.
        for (int i = 0; !named && FcPatternGetString(font->pattern, FC_FAMILY, i, &own) == FcResultMatch; i++)
            named = FcStrCmpIgnoreCase(own, (const FcChar8 *) *name) == 0;
    }
    g_strfreev(names);
    return named;
}

// Gives the first font of the set that loads, whatever characters it covers. The full sort is paid
// for just when the best match cannot be loaded.
Font *fontset_primary(FontSet *set)
{
    if (!set)
        return nullptr;
    for (;;) {
        for (auto &entry : set->entries)
            if (Font *font = load_entry(set, entry))
                return font;
        if (set->complete)
            return nullptr;
        sort_fallbacks(set);
    }
}

int font_map_loaded_face_count(VeltoFontMap *map)
{
    return impl_of(map)->loaded_faces;
}

}  // namespace velto
