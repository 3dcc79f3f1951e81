// SPDX-License-Identifier: MIT
// Font choice, fallback, the face cache, metrics, resolution and the
// substitute hook of a font map.
#include "font-fixture.h"

#include <hb-ot.h>

#include <cmath>
#include <cstring>

using namespace velto;

namespace {

// Checks which font a map picks for a request and a character, at which pixel size and with which
// metrics, and how its caches behave. Most tests go through fontset() and font_for(), which keep
// each set in held, so that equal pointers mean a cache hit and different ones a separate entry.
// The loaded face count tells whether a request really opened something new. Later tests change
// the resolution or the substitute hook between requests and expect new sets, while fonts already
// handed out stay as they were.
struct FallbackCase {
    const char *name;
    gunichar ch;
    const char *family; // "" when no font covers ch
};

// The request has no description, so the list starts with the default sans-serif font. Latin and
// Arabic are found in that first font, the next three need a fallback, and the private-use
// characters have no font at all.
const FallbackCase fallback_cases[] = {
    {"latin", 'A', "DejaVu Sans"},
    {"arabic", 0x0628, "DejaVu Sans"},
    {"han", 0x4E2D, "WenQuanYi Micro Hei"},
    {"devanagari", 0x0915, "Noto Sans Devanagari"},
    {"thai", 0x0E01, "Noto Sans Thai"},
    {"private_use", 0xE000, ""},
    {"supplementary_private_use", 0xF0000, ""},
};

// Failures name the case, not its bytes.
void PrintTo(const FallbackCase &c, std::ostream *out)
{
    *out << c.name;
}

class FallbackTest : public FontMapTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FallbackTest, FirstCoveringFontOfTheList)
{
    const FallbackCase &c = GetParam();
    Font *font = font_for(c.ch);
    // font_for gives null when nothing covers the character, and family_of turns null into "", so
    // the uncovered cases need no branch of their own.
    EXPECT_EQ(family_of(font), c.family);
    if (font) {
        EXPECT_TRUE(font_has_char(font, c.ch));
    }
}

// The case name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Chars, FallbackTest, ::testing::ValuesIn(fallback_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FontMapTest, PrimaryFontIsTheRequestedFamily)
{
    EXPECT_EQ(family_of(fontset_primary(fontset(nullptr))), "DejaVu Sans");
    EXPECT_EQ(family_of(fontset_primary(fontset("Serif 10"))), "DejaVu Serif");
    // The unknown first family is passed over and the next one in the list becomes the primary
    // font.
    EXPECT_EQ(family_of(fontset_primary(fontset("NoSuchFamily,Monospace 10"))), "DejaVu Sans Mono");
    EXPECT_EQ(family_of(fontset_primary(fontset("WenQuanYi Micro Hei 10"))), "WenQuanYi Micro Hei");
}

TEST_F(FontMapTest, StyleAndWeightChooseTheFace)
{
    const struct {
        const char *desc;
        const char *file;
    } cases[] = {
        {"Sans 12", "DejaVuSans.ttf"},
        {"Sans Bold 12", "DejaVuSans-Bold.ttf"},
        {"Sans Italic 12", "DejaVuSans-Oblique.ttf"},
        {"Sans Bold Oblique 12", "DejaVuSans-BoldOblique.ttf"},
        {"Sans Condensed 12", "DejaVuSansCondensed.ttf"},
    };
    for (const auto &c : cases) {
        Font *font = fontset_primary(fontset(c.desc));
        ASSERT_NE(font, nullptr) << c.desc;
        // Only the end of the path is compared, so the folder the fonts are installed in does not
        // matter.
        EXPECT_TRUE(g_str_has_suffix(font->file.c_str(), c.file)) << c.desc << ": " << font->file;
    }
}

TEST_F(FontMapTest, SecondRequestLoadsNothingNew)
{
    FontSet *first = fontset("Sans 12");
    Font *latin = fontset_font_for_char(first, 'a');
    Font *han = fontset_font_for_char(first, 0x4E2D);
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(han, nullptr);
    const int loaded = font_map_loaded_face_count(map);
    // One face for the Latin letter and one for the Han character: the other fonts in the fallback
    // list must not be loaded just to find these two.
    EXPECT_EQ(loaded, 2);

    FontSet *second = fontset("Sans 12");
    EXPECT_EQ(second, first);
    // Characters not asked for before, so the answer has to come from fonts already loaded and not
    // from a remembered character.
    EXPECT_EQ(fontset_font_for_char(second, 'b'), latin);
    EXPECT_EQ(fontset_font_for_char(second, 0x6587), han);
    EXPECT_EQ(font_map_loaded_face_count(map), loaded);

    // Another language gives another list, but the same file at the same
    // size is the same face.
    EXPECT_EQ(fontset_font_for_char(fontset("Sans 12", "de"), 'a'), latin);
    EXPECT_EQ(font_map_loaded_face_count(map), loaded);
}

TEST_F(FontMapTest, SizeMatrixAndGravityMakeDistinctFaces)
{
    Font *base = font_for('a', "Sans 12");
    // A quarter turn with an offset of 5 and 7. The offset is there to show below that it is
    // dropped.
    VeltoMatrix rotated = {0, -1, 1, 0, 5, 7};
    Font *turned =
        fontset_font_for_char(fontset("Sans 12", "en", VELTO_GRAVITY_SOUTH, &rotated), 'a');
    Font *east = font_for('a', "Sans 12", "en", VELTO_GRAVITY_EAST);
    Font *bigger = font_for('a', "Sans 13");
    for (Font *f : {turned, east, bigger}) {
        ASSERT_NE(f, nullptr);
        EXPECT_NE(f, base);
    }
    // Base, turned, east and bigger: each difference costs exactly one more face of the same file.
    EXPECT_EQ(font_map_loaded_face_count(map), 4);
    EXPECT_EQ(turned->ctm.xy, -1);
    EXPECT_EQ(turned->ctm.x0, 0); // only the linear part is kept
    EXPECT_FALSE(base->vertical);
    EXPECT_TRUE(east->vertical);
    EXPECT_EQ(east->gravity, VELTO_GRAVITY_EAST);
}

// The context's own cache of sets must tell apart every request the map's
// cache tells apart, and follow the map when it changes.
TEST_F(FontMapTest, ContextCacheKeepsRequestsApart)
{
    VeltoContext *context = velto_font_map_create_context(map);
    auto load = [&](const char *desc_text, const char *lang = "en",
                    VeltoGravity gravity = VELTO_GRAVITY_SOUTH, const VeltoMatrix *ctm = nullptr) {
        VeltoFontDescription *desc =
            desc_text ? velto_font_description_from_string(desc_text) : nullptr;
        auto set =
            context_load_fontset(context, desc, velto_language_from_string(lang), ctm, gravity);
        velto_font_description_free(desc);
        return set;
    };
    const VeltoMatrix rotated = {0, -1, 1, 0, 0, 0};
    // Moves without turning or scaling. Its linear part is the identity, so it must find the same
    // set as no matrix at all.
    const VeltoMatrix moved = {1, 0, 0, 1, 30, 40};
    auto base = load("DejaVu Sans 12");
    EXPECT_EQ(load("dejavu sans 12"), base);
    EXPECT_EQ(load("DejaVu Sans 12", "en", VELTO_GRAVITY_SOUTH, &moved), base);
    // Each differs from the base in one thing.
    std::vector<std::shared_ptr<FontSet>> others = {
        load("DejaVu Sans 13"),
        load("DejaVu Sans 12px"),
        load("DejaVu Sans Bold 12"),
        load("DejaVu Sans Italic 12"),
        load("DejaVu Sans 12 @wght=700"),
        load("DejaVu Sans"),
        load(nullptr),
        load("DejaVu Sans 12", "ar"),
        load("DejaVu Sans 12", "en", VELTO_GRAVITY_EAST),
        load("DejaVu Sans 12", "en", VELTO_GRAVITY_SOUTH, &rotated),
    };
    for (size_t i = 0; i < others.size(); i++) {
        EXPECT_NE(others[i], base) << i;
        // Each set must also be able to supply a font, not just be a different object.
        EXPECT_EQ(fontset_font_for_char(others[i].get(), 'a') == nullptr, false) << i;
    }
    // An explicit "Normal" style sets a field the base leaves unset: the
    // map's cache keeps them apart, so does the context's.
    VeltoFontDescription *normal = velto_font_description_from_string("DejaVu Sans 12");
    velto_font_description_set_style(normal, VELTO_STYLE_NORMAL);
    EXPECT_NE(context_load_fontset(context, normal, velto_language_from_string("en"), nullptr,
                                   VELTO_GRAVITY_SOUTH),
              base);
    velto_font_description_free(normal);

    // Clears the way for a new set under an unchanged description: 12 points are 16 pixels at 96
    // dpi and 12 pixels at 72. The base set is still held and must keep its old size.
    velto_ft2_font_map_set_resolution(map, 72, 72);
    auto after = load("DejaVu Sans 12");
    EXPECT_NE(after, base);
    EXPECT_DOUBLE_EQ(fontset_primary(after.get())->size_px, 12.0);
    EXPECT_DOUBLE_EQ(fontset_primary(base.get())->size_px, 16.0);
    g_object_unref(context);
}

// DejaVu Sans: 2048 units per em, hhea ascender 1901 and descender -483,
// post underline -40 / 90, OS/2 strikeout 530 / 102.  At 16 px one font
// unit is 8 layout units.
TEST_F(FontMapTest, MetricsOfDejaVuSans12At96Dpi)
{
    Font *font = fontset_primary(fontset(nullptr));
    ASSERT_NE(font, nullptr);
    EXPECT_DOUBLE_EQ(font->size_px, 16.0);
    EXPECT_EQ(font->ascent, 1901 * 8);
    EXPECT_EQ(font->descent, 483 * 8);
    // The font object counts the underline position downwards from the baseline, so the file's -40
    // appears here as +40.
    EXPECT_EQ(font->underline_position, 40 * 8);
    EXPECT_EQ(font->underline_thickness, 90 * 8);
    EXPECT_EQ(font->strikethrough_position, 530 * 8);
    EXPECT_EQ(font->strikethrough_thickness, 102 * 8);
    {
        // The face is looked at under the font's lock, and font->face is read only after
        // font_face() has returned one.
        std::lock_guard<std::mutex> guard(font->mutex);
        ASSERT_NE(font_face(font), nullptr);
        EXPECT_EQ(font->face->size->metrics.y_ppem, 16);
    }
    int x_scale = 0, y_scale = 0;
    hb_font_get_scale(font->hb, &x_scale, &y_scale);
    EXPECT_EQ(x_scale, 16 * VELTO_SCALE);
}

// The underline is read from the post table directly (HarfBuzz's reading
// builds a glyph-name index first); it must be HarfBuzz's own figure for
// every font of the suite at sizes whose scaling rounds either way.
TEST_F(FontMapTest, UnderlineIsHarfBuzzsFigure)
{
    // The set belongs to the current fontconfig configuration and so is not destroyed here.
    FcFontSet *fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    ASSERT_NE(fonts, nullptr);
    auto library = std::make_shared<FtLibrary>();
    int checked = 0;
    for (int i = 0; i < fonts->nfont; i++) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        hb_blob_t *blob = hb_blob_create_from_file((const char *) file);
        // Fontconfig puts the number of a variable font's named instance in the upper 16 bits of
        // the index. The mask leaves the face's place in the file: 0x20001 becomes 1.
        hb_face_t *face = hb_face_create(blob, unsigned(index) & 0xFFFF);
        // The face keeps its own reference to the blob.
        hb_blob_destroy(blob);
        for (double size : {7.0, 12.5, 16.0, 33.3, 250.0}) {
            std::unique_ptr<Font> font(font_new(library, fonts->fonts[i], (const char *) file,
                                                index, face, size, VeltoMatrix VELTO_MATRIX_INIT,
                                                VELTO_GRAVITY_SOUTH));
            // A font that cannot be made at this size is skipped and not counted.
            if (!font)
                continue;
            hb_position_t offset = 0, thickness = 0;
            hb_ot_metrics_get_position_with_fallback(font->hb, HB_OT_METRICS_TAG_UNDERLINE_OFFSET,
                                                     &offset);
            hb_ot_metrics_get_position_with_fallback(font->hb, HB_OT_METRICS_TAG_UNDERLINE_SIZE,
                                                     &thickness);
            if (thickness > 0) {
                EXPECT_EQ(font->underline_thickness, thickness) << file << " " << size;
            }
            // HarfBuzz counts upwards and the font object downwards, hence the changed sign.
            // Underlines at or above the baseline are left out of the comparison.
            if (thickness > 0 && offset < 0) {
                EXPECT_EQ(font->underline_position, -offset) << file << " " << size;
            }
            checked++;
        }
        hb_face_destroy(face);
    }
    // Each pattern adds at most five, one for each size, so passing takes at least eleven patterns
    // and an empty font list cannot succeed unnoticed.
    EXPECT_GT(checked, 50);
}

TEST_F(FontMapTest, AbsoluteSizeIgnoresResolution)
{
    velto_ft2_font_map_set_resolution(map, 300, 300);
    // A size in pixels is final: 300 dpi would otherwise enlarge it.
    Font *font = fontset_primary(fontset("Sans 20px"));
    ASSERT_NE(font, nullptr);
    EXPECT_DOUBLE_EQ(font->size_px, 20.0);
}

TEST_F(FontMapTest, ResolutionChangesMetrics)
{
    Font *at96 = fontset_primary(fontset(nullptr));
    ASSERT_NE(at96, nullptr);
    // Kept as a number, so the last check compares the old font with its value from before the
    // change.
    const int ascent96 = at96->ascent;
    const unsigned serial = font_map_info(map).serial;

    velto_ft2_font_map_set_resolution(map, 72, 72);
    EXPECT_GT(font_map_info(map).serial, serial);
    Font *at72 = fontset_primary(fontset(nullptr));
    ASSERT_NE(at72, nullptr);
    EXPECT_DOUBLE_EQ(at72->size_px, 12.0);
    // The pixel size falls from 16 to 12, so the ascent falls from 1901 * 8 = 15208 to 1901 * 6 =
    // 11406.
    EXPECT_EQ(at72->ascent, ascent96 * 3 / 4);
    // The font laid out before the change stays readable.
    EXPECT_EQ(at96->ascent, ascent96);
}

TEST_F(FontMapTest, BadResolutionIsIgnored)
{
    // NaN needs its own case because every ordered comparison with it is false, so a plain "dpi <=
    // 0" check would let it through.
    for (double dpi : {0.0, -10.0, double(NAN)})
        velto_ft2_font_map_set_resolution(map, dpi, dpi);
    EXPECT_EQ(font_map_info(map).dpi_y, 96.0);
}

TEST_F(FontMapTest, HugeAndZeroSizesDoNotOverflow)
{
    // 2000000 points would be over 2.6 million pixels. At the limit of 100000 pixels the ascent of
    // DejaVu Sans is about 95 million units, which fits an int; an overflow could show as a
    // negative ascent.
    for (const char *desc : {"Sans 2000000", "Sans 0", "Sans 9999999px"}) {
        Font *font = fontset_primary(fontset(desc));
        ASSERT_NE(font, nullptr) << desc;
        EXPECT_GE(font->ascent, 0) << desc;
        EXPECT_LE(font->size_px, 100000.0) << desc;
    }
}

// Shared by the hook and its notify function through the data pointer. saw_request reflects the
// latest call only.
struct HookRecord {
    int calls = 0;
    int notified = 0;
    bool saw_request = false;
};

void serif_hook(void *pattern, gpointer data)
{
    auto *record = static_cast<HookRecord *>(data);
    record->calls++;
    double size = 0;
    auto *p = static_cast<FcPattern *>(pattern);
    // Shows that the hook runs on a pattern that already has the requested size in points.
    record->saw_request = FcPatternGetDouble(p, FC_SIZE, 0, &size) == FcResultMatch && size == 12;
    // Adding a value appends it to those present, so without the deletion the requested family
    // would still come first.
    FcPatternDel(p, FC_FAMILY);
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8 *>("DejaVu Serif"));
}

void count_notify(gpointer data)
{
    static_cast<HookRecord *>(data)->notified++;
}

TEST_F(FontMapTest, SubstituteHookEditsEveryRequest)
{
    HookRecord record;
    velto_ft2_font_map_set_default_substitute(map, serif_hook, &record, count_notify);
    EXPECT_EQ(family_of(fontset_primary(fontset("Sans 12"))), "DejaVu Serif");
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.saw_request);
    fontset("Sans 12");
    EXPECT_EQ(record.calls, 1); // the cached list is not substituted again

    HookRecord second;
    // Setting a hook releases the data of the one before it, once. Both records must outlive their
    // time as hook data, since the map keeps only the pointer.
    velto_ft2_font_map_set_default_substitute(map, serif_hook, &second, count_notify);
    EXPECT_EQ(record.notified, 1);
    velto_ft2_font_map_set_default_substitute(map, nullptr, nullptr, nullptr);
    EXPECT_EQ(second.notified, 1);
    // The description is the same as in the first request, so this also shows that sets made under
    // the old hook are no longer handed out.
    EXPECT_EQ(family_of(fontset_primary(fontset("Sans 12"))), "DejaVu Sans");
}

// Uses no fixture because the test itself must drop the last reference and look at the record
// right afterwards.
TEST(FontMapLifetime, FinalizeReleasesHookData)
{
    HookRecord record;
    VeltoFontMap *map = velto_ft2_font_map_new();
    velto_ft2_font_map_set_default_substitute(map, serif_hook, &record, count_notify);
    g_object_unref(map);
    EXPECT_EQ(record.notified, 1);
}

void dpi_hook(void *pattern, gpointer)
{
    auto *p = static_cast<FcPattern *>(pattern);
    // The resolution the map put in is removed first; otherwise 144 would only be a second value
    // behind it.
    FcPatternDel(p, FC_DPI);
    FcPatternAddInteger(p, FC_DPI, 144);
}

// The Xft binding passes the resolution only as the pattern's "dpi".
TEST_F(FontMapTest, HookResolutionSetsThePixelSize)
{
    velto_ft2_font_map_set_default_substitute(map, dpi_hook, nullptr, nullptr);
    Font *font = fontset_primary(fontset("Sans 12"));
    ASSERT_NE(font, nullptr);
    // 12 points at 144 dpi are 12 * 144 / 72 = 24 pixels, so the pattern's resolution overrides
    // the map's own.
    EXPECT_DOUBLE_EQ(font->size_px, 24.0);
}

TEST_F(FontMapTest, RenderDataIsFreedWithTheFont)
{
    // Static because a lambda that captures nothing is needed for the plain function pointer. It
    // is reset below so that the test can run repeatedly in one process.
    static int freed = 0;
    freed = 0;
    Font *font = fontset_primary(fontset(nullptr));
    ASSERT_NE(font, nullptr);
    font->render_data = g_malloc(8);
    font->render_data_free = [](void *p) {
        freed++;
        g_free(p);
    };
    // The font lives as long as its last holder: here the test's set, then the map.
    held.clear();
    // The map's cache still holds the font, so dropping the test's set frees nothing yet.
    EXPECT_EQ(freed, 0);
    g_object_unref(map);
    // TearDown releases map again, so it must point to a live object.
    map = velto_ft2_font_map_new();
    EXPECT_EQ(freed, 1);
}

// A program that asks for endless distinct sizes keeps bounded caches,
// and what a holder (a layout) still uses survives every eviction.
TEST_F(FontMapTest, CachesAreBoundedAndEvictionSparesWhatIsHeld)
{
    FontSet *first = fontset("Sans 7");
    Font *latin = fontset_font_for_char(first, 'a');
    Font *han = fontset_font_for_char(first, 0x4E2D);
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(han, nullptr);
    const int ascent = latin->ascent;
    // Takes over the first set, the only one in held, so that clearing held does not release it.
    auto kept = held.front();
    held.clear();
    for (int size = 1; size <= 600; size++) {
        char desc[32];
        g_snprintf(desc, sizeof desc, "Sans %d.5", size);
        // The Han character makes each of the 600 sizes load a fallback face. The ".5" keeps every
        // one of them different from the "Sans 7" held above.
        fontset_font_for_char(fontset(desc), 0x4E2D);
        held.clear();
    }
    FontMapCacheSizes sizes = font_map_cache_sizes(map);
    EXPECT_LE(sizes.fontsets, 256u);
    EXPECT_LE(sizes.fonts, 128u);
    // Far more than the cache may keep, so this figure counts loads and does not go down when a
    // face is evicted.
    EXPECT_GT(font_map_loaded_face_count(map), 600);
    // Still the same objects, and still usable (the sanitizer build checks).
    EXPECT_EQ(fontset_font_for_char(first, 'b'), latin);
    EXPECT_EQ(fontset_font_for_char(first, 0x6587), han);
    EXPECT_EQ(latin->ascent, ascent);
    hb_codepoint_t glyph = 0;
    hb_glyph_extents_t extents;
    // Reading a glyph's extents uses the font's data and not just the object, which would fail if
    // eviction had released it.
    ASSERT_TRUE(hb_font_get_nominal_glyph(han->hb, 0x4E2D, &glyph));
    EXPECT_TRUE(hb_font_get_glyph_extents(han->hb, glyph, &extents));
    // A fresh request for the evicted description gives a new set.
    EXPECT_NE(fontset("Sans 7"), first);
    kept.reset();
}

TEST(FontMapType, RegisteredNames)
{
    EXPECT_STREQ(g_type_name(VELTO_TYPE_FONT_MAP), "VeltoFontMap");
    EXPECT_STREQ(g_type_name(VELTO_TYPE_CONTEXT), "VeltoContext");
    VeltoFontMap *map = font_map_new();
    // A map starts at 96 dpi before any resolution is set.
    EXPECT_EQ(font_map_info(map).dpi_y, 96.0);
    g_object_unref(map);
}

} // namespace
