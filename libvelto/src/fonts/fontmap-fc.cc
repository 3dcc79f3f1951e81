// SPDX-License-Identifier: MIT
// Font maps: fontconfig matching and fallback lists, and the bounded
// caches that keep fallback lists, loaded fonts and HarfBuzz faces across
// layouts.
//
// Locking: a map's caches are guarded by the map's mutex, a font set's
// lazily filled entries by the set's own mutex, taken in the order set,
// map, FreeType library; the fonts of the map's configuration by its
// config_lock, held alone around the fontconfig calls that read them.  Fontconfig matching and face loading run
// outside the map's lock; two threads that race for the same entry both
// build it and the first to store it wins.  Cached objects are reference
// counted: a layout holds its font sets, a set holds every font it handed
// out, so eviction frees nothing that a live layout or draw list uses.
// What the caches evict is freed after the map's lock is released: a
// font's last reference frees its binding's objects (cairo fonts, XftFonts),
// and nothing that may free those runs under a lock of ours.  Adding
// font files and the family questions are in fontmap-files.cc.
#include "fonts/fonts.hh"
#include "base/holders.hh"
#include "base/lru-cache.hh"
#include "fonts/fontmap-impl.hh"
#include "fonts/fontset.hh"

#include "fonts/features.hh"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace velto {

FtLibrary::FtLibrary()
{
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr;
}

FtLibrary::~FtLibrary()
{
    if (library)
        FT_Done_FreeType(library);
}

} // namespace velto

using namespace velto;

typedef struct {
    GObjectClass parent_class;
} VeltoFontMapClass;

G_DEFINE_TYPE(VeltoFontMap, velto_font_map, G_TYPE_OBJECT)

static void velto_font_map_init(VeltoFontMap *map)
{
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
    double px = 0; // only when absolute
};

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

void replace_double(FcPattern *pattern, const char *object, double value)
{
    FcPatternDel(pattern, object);
    FcPatternAddDouble(pattern, object, value);
}

FcPattern *request_pattern(const FontMapInfo &info, const VeltoFontDescription *desc,
                           VeltoLanguage *language, RequestSize size)
{
    FcPattern *pattern = FcPatternCreate();
    VeltoFontMask set = desc ? velto_font_description_get_set_fields(desc) : VeltoFontMask(0);
    add_families(pattern,
                 set & VELTO_FONT_MASK_FAMILY ? velto_font_description_get_family(desc) : nullptr);
    if (set & VELTO_FONT_MASK_STYLE)
        FcPatternAddInteger(pattern, FC_SLANT, fc_slant(velto_font_description_get_style(desc)));
    int weight = set & VELTO_FONT_MASK_WEIGHT ? int(velto_font_description_get_weight(desc))
                                              : int(VELTO_WEIGHT_NORMAL);
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    if (set & VELTO_FONT_MASK_STRETCH)
        FcPatternAddInteger(pattern, FC_WIDTH, fc_width(velto_font_description_get_stretch(desc)));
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
void substitute(const FontMapInfo &info, FcConfig *config, FcPattern *pattern, RequestSize size)
{
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    if (info.substitute)
        info.substitute(pattern, info.substitute_data);
    if (!size.absolute) {
        double points = size.points, dpi = info.dpi_y;
        FcPatternGetDouble(pattern, FC_SIZE, 0, &points);
        FcPatternGetDouble(pattern, FC_DPI, 0, &dpi);
        if (std::isfinite(points * dpi) && dpi > 0)
            replace_double(pattern, FC_PIXEL_SIZE, points * dpi / 72.0);
    }
    FcDefaultSubstitute(pattern);
}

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

} // namespace

// Replaces the best match by the whole fallback list, best match first.
// Fonts already loaded come back from the face cache.
void sort_fallbacks(FontSet *set)
{
    set->complete = true;
    FcResult result = FcResultMatch;
    FcFontSet *sorted;
    {
        std::shared_lock<std::shared_mutex> reading(set->map->config_lock);
        sorted = FcFontSort(set->config, set->request, FcTrue, nullptr, &result);
    }
    if (!sorted)
        return;
    if (set->sorted)
        FcFontSetDestroy(set->sorted);
    set->sorted = sorted;
    set->entries.clear();
    for (int i = 0; i < sorted->nfont; i++)
        set->entries.push_back(entry_of(sorted->fonts[i]));
}

namespace {

// Fontconfig's comparison of family names: ASCII case and blanks ignored.
bool same_family(const char *a, const char *b)
{
    for (;; a++, b++) {
        while (*a == ' ')
            a++;
        while (*b == ' ')
            b++;
        if (g_ascii_tolower(*a) != g_ascii_tolower(*b))
            return false;
        if (!*a)
            return true;
    }
}

// A request naming the family of an added file asks for that file:
// fontconfig ranks the file above every other property, so the file wins
// over an installed font of the same family (an older release of it).
void prefer_app_fonts(const std::vector<AppFont> &fonts, const VeltoFontDescription *desc,
                      FcPattern *request)
{
    if (fonts.empty() || !desc ||
        !(velto_font_description_get_set_fields(desc) & VELTO_FONT_MASK_FAMILY))
        return;
    const char *families = velto_font_description_get_family(desc);
    if (!families)
        return;
    std::vector<const std::string *> files;
    char **names = g_strsplit(families, ",", -1);
    for (char **name = names; *name; name++) {
        g_strstrip(*name);
        for (const AppFont &font : fonts) {
            bool named = false;
            for (const std::string &family : font.families)
                named = named || same_family(family.c_str(), *name);
            if (named && std::find_if(files.begin(), files.end(), [&](const std::string *f) {
                             return *f == font.file;
                         }) == files.end())
                files.push_back(&font.file);
        }
    }
    g_strfreev(names);
    for (const std::string *file : files)
        FcPatternAddString(request, FC_FILE, (const FcChar8 *) file->c_str());
}

std::shared_ptr<FontSet> make_fontset(FontMapImpl *impl, const VeltoFontDescription *desc,
                                      VeltoLanguage *language, const VeltoMatrix *ctm,
                                      VeltoGravity gravity, double dpi)
{
    // A context's own resolution stands in for the map's.
    FontMapInfo info = impl->info;
    if (dpi > 0)
        info.dpi_x = info.dpi_y = dpi;
    auto set = std::make_shared<FontSet>();
    set->map = impl;
    if (ctm) {
        set->ctm = *ctm;
        set->ctm.x0 = set->ctm.y0 = 0;
    }
    set->gravity = gravity;

    RequestSize size = request_size(desc, info.dpi_y);
    set->request = request_pattern(info, desc, language, size);
    // Emoji text asks for colour: fontconfig ranks colour above family.
    const char *tag = language ? velto_language_to_string(language) : nullptr;
    set->emoji = tag && g_ascii_strcasecmp(tag, "und-zsye") == 0;
    if (set->emoji)
        FcPatternAddBool(set->request, FC_COLOR, FcTrue);
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (impl->config)
            set->config = FcConfigReference(impl->config);
        prefer_app_fonts(impl->app_fonts, desc, set->request);
    }
    substitute(info, set->config, set->request, size);
    set->size_px = size.absolute ? size.px : 0;
    FcPatternGetDouble(set->request, FC_PIXEL_SIZE, 0, &set->size_px);
    double points = size.points;
    FcPatternGetDouble(set->request, FC_SIZE, 0, &points);
    if (desc)
        set->variations = variation_request(desc, points);
    else
        set->variations.points = points;

    FcResult result = FcResultMatch;
    FcPattern *best;
    {
        std::shared_lock<std::shared_mutex> reading(impl->config_lock);
        best = FcFontMatch(set->config, set->request, &result);
    }
    if (best) {
        set->sorted = FcFontSetCreate();
        FcFontSetAdd(set->sorted, best);
        set->entries.push_back(entry_of(best));
    } else {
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

std::shared_ptr<hb_face_t> hb_face_for(FontMapImpl *impl, const std::string &file, int index)
{
    std::string key = std::to_string(index & 0xFFFF) + "|" + file;
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (auto *face = impl->hb_faces.find(key))
            return *face;
    }
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob)
        return nullptr;
    std::shared_ptr<hb_face_t> face(hb_face_create(blob, unsigned(index) & 0xFFFF),
                                    hb_face_destroy);
    hb_blob_destroy(blob);
    std::lock_guard<std::mutex> guard(impl->mutex);
    if (auto *other = impl->hb_faces.find(key))
        return *other;
    return impl->hb_faces.insert(key, face);
}

std::vector<hb_ot_var_axis_info_t> cached_axes(FontMapImpl *impl, const std::string &file,
                                               int index)
{
    std::string key = std::to_string(index & 0xFFFF) + "|" + file;
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (auto *axes = impl->axes.find(key))
            return *axes;
    }
    std::vector<hb_ot_var_axis_info_t> axes = file_axes(file, index);
    std::lock_guard<std::mutex> guard(impl->mutex);
    return impl->axes.insert(key, std::move(axes));
}

std::shared_ptr<Font> cached_face(FontMapImpl *impl, FcPattern *prepared, const std::string &file,
                                  int index, double size_px, const VeltoMatrix &ctm,
                                  VeltoGravity gravity, const VariationRequest &request)
{
    FcChar8 *base = nullptr;
    FcPatternGetString(prepared, FC_FONT_VARIATIONS, 0, &base);
    std::string variations = resolve_variations(cached_axes(impl, file, index), request,
                                                base ? (const char *) base : "");
    std::string key = face_key(file, index, size_px, ctm, gravity, variations);
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (auto *font = impl->fonts.find(key))
            return *font;
    }
    std::shared_ptr<Font> font;
    if (auto hb_face = hb_face_for(impl, file, index))
        font.reset(font_new(impl->library, prepared, file, index, hb_face.get(), size_px, ctm,
                            gravity, variations));
    std::vector<std::shared_ptr<Font>> evicted; // freed after unlocking
    std::lock_guard<std::mutex> guard(impl->mutex);
    if (auto *other = impl->fonts.find(key))
        return *other;
    if (font)
        impl->loaded_faces++;
    return impl->fonts.insert(key, std::move(font), &evicted);
}

} // namespace

// Called with the set's lock held.
Font *load_entry(FontSet *set, FontSet::Entry &entry)
{
    if (entry.loaded || entry.failed)
        return entry.loaded;
    PatternPtr prepared;
    {
        std::shared_lock<std::shared_mutex> reading(set->map->config_lock);
        prepared.reset(FcFontRenderPrepare(set->config, set->request, entry.font));
    }
    FcChar8 *file = nullptr;
    int index = 0;
    double size_px = set->size_px;
    if (prepared && FcPatternGetString(prepared.get(), FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(prepared.get(), FC_INDEX, 0, &index);
        FcPatternGetDouble(prepared.get(), FC_PIXEL_SIZE, 0, &size_px);
        // A bitmap font's pattern carries its strike's size; it is drawn
        // scaled to the size asked for.
        FcBool outline = FcTrue;
        if (FcPatternGetBool(entry.font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline &&
            set->size_px > 0) {
            size_px = set->size_px;
            replace_double(prepared.get(), FC_PIXEL_SIZE, size_px);
        }
        // A set re-sorted after its best match was loaded keeps that font.
        for (const auto &font : set->fonts)
            if (font->index == index && font->size_px == size_px &&
                font->file == (const char *) file)
                entry.loaded = font.get();
        if (!entry.loaded) {
            std::shared_ptr<Font> font =
                cached_face(set->map, prepared.get(), (const char *) file, index, size_px, set->ctm,
                            set->gravity, set->variations);
            entry.loaded = font.get();
            if (font)
                set->fonts.push_back(std::move(font));
        }
    }
    entry.failed = !entry.loaded;
    return entry.loaded;
}

VeltoFontMap *font_map_new()
{
    auto *map = reinterpret_cast<VeltoFontMap *>(object_new<velto_font_map_get_type>());
    return map;
}

FontMapInfo &font_map_info(VeltoFontMap *map)
{
    return impl_of(map)->info;
}

void font_map_changed(VeltoFontMap *map)
{
    FontMapImpl *impl = impl_of(map);
    // Layouts laid out before keep what they hold until they re-lay out;
    // what nobody holds is freed after unlocking.
    std::vector<std::shared_ptr<FontSet>> sets;
    std::vector<std::shared_ptr<Font>> fonts;
    std::lock_guard<std::mutex> guard(impl->mutex);
    impl->fontsets.clear(&sets);
    impl->fonts.clear(&fonts);
    impl->info.serial.bump();
}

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

std::shared_ptr<FontSet> font_map_load_fontset(VeltoFontMap *map, const VeltoFontDescription *desc,
                                               VeltoLanguage *language, const VeltoMatrix *ctm,
                                               VeltoGravity gravity, double dpi)
{
    FontMapImpl *impl = impl_of(map);
    std::string key = fontset_key(desc, language, ctm, gravity);
    if (dpi > 0) {
        char buf[G_ASCII_DTOSTR_BUF_SIZE];
        key += std::string("|dpi ") + g_ascii_dtostr(buf, sizeof buf, dpi);
    }
    {
        std::lock_guard<std::mutex> guard(impl->mutex);
        if (auto *set = impl->fontsets.find(key))
            return *set;
    }
    auto set = make_fontset(impl, desc, language, ctm, gravity, dpi);
    std::vector<std::shared_ptr<FontSet>> evicted; // freed after unlocking
    std::lock_guard<std::mutex> guard(impl->mutex);
    if (auto *other = impl->fontsets.find(key))
        return *other;
    return impl->fontsets.insert(key, std::move(set), &evicted);
}

int font_map_loaded_face_count(VeltoFontMap *map)
{
    FontMapImpl *impl = impl_of(map);
    std::lock_guard<std::mutex> guard(impl->mutex);
    return impl->loaded_faces;
}

FontMapCacheSizes font_map_cache_sizes(VeltoFontMap *map)
{
    FontMapImpl *impl = impl_of(map);
    std::lock_guard<std::mutex> guard(impl->mutex);
    return {impl->fontsets.size(), impl->fonts.size(), impl->hb_faces.size()};
}

} // namespace velto
