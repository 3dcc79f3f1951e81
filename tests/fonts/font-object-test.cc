// SPDX-License-Identifier: MIT
// The public fonts: metrics against the font files' own tables (read with
// FreeType and HarfBuzz here), what a font describes itself as, and the
// families and faces of a map against fontconfig's list.
#include <velto/velto-ft2.h>

#include "velto-internal.hh"

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include FT_TRUETYPE_TABLES_H

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

// Compares what the public font objects report with figures read separately from the same font
// files and with fontconfig's own list. run_font lays out a short text and hands over the font of
// its first run; file_metrics then reads that font's file at the same scale, and the two sets of
// numbers must agree. Other tests turn a font or face back into a description and check that it
// names the face really used. The context is made from the map and released before it, and listed
// families and faces are references that the tests give back one by one.
class FontObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = velto_ft2_font_map_new();
        context = velto_font_map_create_context(map);
    }
    void TearDown() override
    {
        g_object_unref(context);
        g_object_unref(map);
    }
    // The font of the first run of a layout of "Hxg" in desc_text (a
    // reference of the caller's).
    VeltoFont *run_font(const char *desc_text, int *line_height)
    {
        VeltoLayout *layout = velto_layout_new(context);
        VeltoFontDescription *desc = velto_font_description_from_string(desc_text);
        velto_layout_set_font_description(layout, desc);
        velto_font_description_free(desc);
        velto_layout_set_text(layout, "Hxg", -1);
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        *line_height = logical.height;
        VeltoLayoutIter *iter = velto_layout_get_iter(layout);
        VeltoLayoutRun *run = velto_layout_iter_get_run_readonly(iter);
        // The reference is taken before the iterator and the layout go, because the run is only
        // borrowed from them. A layout without a run gives null, which the callers assert against.
        VeltoFont *font =
            run ? (VeltoFont *) g_object_ref(velto_layout_run_get_font(run)) : nullptr;
        velto_layout_iter_free(iter);
        g_object_unref(layout);
        return font;
    }

    VeltoFontMap *map = nullptr;
    VeltoContext *context = nullptr;
};

// The figures of a font file's tables at a scale of `scale` units per em.
struct FileMetrics {
    // All are in layout units. Positions keep the font file's upward axis, so an underline below
    // the baseline is negative, while descent is turned positive.
    int ascent, descent, underline_position, underline_thickness, strikeout_position,
        strikeout_size, digit_width;
};

// FreeType supplies the raw underline and strikeout values, which are scaled here; HarfBuzz
// supplies ascent, descent and advances already scaled. HarfBuzz then checks the first group, so
// an error in this function's own arithmetic shows up before it is blamed on the library.
FileMetrics file_metrics(const char *path, int index, int scale)
{
    // Zeroed, so a missing table leaves its figures at 0 and the digit maximum starts from 0.
    FileMetrics m{};
    FT_Library library;
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    EXPECT_EQ(FT_New_Face(library, path, index, &face), 0);
    auto *post = static_cast<TT_Postscript *>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    auto *os2 = static_cast<TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    EXPECT_NE(post, nullptr);
    EXPECT_NE(os2, nullptr);
    const double em = face->units_per_EM;
    // For DejaVu Sans with 2048 units per em and a scale of 12288, an underline position of -40
    // becomes -40 * 12288 / 2048 = -240.
    auto scaled = [&](double v) { return int(std::lround(v * scale / em)); };
    if (post) {
        m.underline_position = scaled(post->underlinePosition);
        m.underline_thickness = scaled(post->underlineThickness);
    }
    if (os2) {
        m.strikeout_position = scaled(os2->yStrikeoutPosition);
        m.strikeout_size = scaled(os2->yStrikeoutSize);
    }
    // post and os2 point into memory owned by the face, so their values had to be copied out
    // before this.
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    hb_blob_t *blob = hb_blob_create_from_file(path);
    hb_face_t *hb_face = hb_face_create(blob, index);
    hb_font_t *font = hb_font_create(hb_face);
    // With this scale HarfBuzz returns its results in layout units, so they need no further
    // conversion.
    hb_font_set_scale(font, scale, scale);
    hb_font_extents_t extents;
    hb_font_get_h_extents(font, &extents);
    m.ascent = extents.ascender;
    // HarfBuzz gives the descender as a negative number below the baseline.
    m.descent = -extents.descender;
    // HarfBuzz's reading of the same tables agrees.
    hb_position_t v = 0;
    EXPECT_TRUE(hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &v));
    // One unit of difference is allowed because the two sides may round the same value
    // differently.
    EXPECT_NEAR(v, m.strikeout_position, 1);
    EXPECT_TRUE(hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &v));
    EXPECT_NEAR(v, m.underline_position, 1);
    // The widest digit counts, and a digit the font lacks is skipped.
    for (hb_codepoint_t digit = '0'; digit <= '9'; digit++) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(font, digit, &glyph))
            m.digit_width = std::max(m.digit_width, (int) hb_font_get_glyph_h_advance(font, glyph));
    }
    hb_font_destroy(font);
    hb_face_destroy(hb_face);
    hb_blob_destroy(blob);
    return m;
}

TEST_F(FontObjectTest, MetricsAreTheFontFilesAtEachSize)
{
    // The resolution comes from the map, so the expected scale follows whatever the map uses.
    const double dpi = velto::font_map_info(map).dpi_y;
    for (const char *family : {"DejaVu Sans", "DejaVu Serif", "Noto Sans"}) {
        for (double points : {9.0, 14.5, 40.0}) {
            std::string text = std::string(family) + " " + std::to_string(points);
            SCOPED_TRACE(text);
            int line_height = 0;
            VeltoFont *font = run_font(text.c_str(), &line_height);
            ASSERT_NE(font, nullptr);
            int index = -1;
            const char *file = velto_font_get_file(font, &index);
            ASSERT_NE(file, nullptr);
            // At 96 dpi, 9 points are 12 pixels or 12288 layout units. 14.5 points are 19.33
            // pixels, 19797.33 units, which rounds to 19797, so this size also tests the rounding.
            const int scale = int(std::lround(points * dpi / 72.0 * VELTO_SCALE));
            FileMetrics want = file_metrics(file, index, scale);

            VeltoFontDescription *desc = velto_font_description_from_string(text.c_str());
            VeltoFontMetrics *from_context = velto_context_get_metrics(context, desc, nullptr);
            VeltoFontMetrics *from_font = velto_font_get_metrics(font, nullptr);
            // The same figures must come out whether the metrics are asked of the font itself or
            // of the context with a description.
            for (VeltoFontMetrics *m : {from_font, from_context}) {
                EXPECT_EQ(velto_font_metrics_get_ascent(m), want.ascent);
                EXPECT_EQ(velto_font_metrics_get_descent(m), want.descent);
                EXPECT_EQ(velto_font_metrics_get_height(m), want.ascent + want.descent);
                // Ties the metrics to the layout: a line in one font is exactly ascent plus
                // descent high.
                EXPECT_EQ(velto_font_metrics_get_height(m), line_height);
                EXPECT_NEAR(velto_font_metrics_get_underline_position(m), want.underline_position,
                            1);
                EXPECT_NEAR(velto_font_metrics_get_underline_thickness(m), want.underline_thickness,
                            1);
                EXPECT_NEAR(velto_font_metrics_get_strikethrough_position(m),
                            want.strikeout_position, 1);
                EXPECT_NEAR(velto_font_metrics_get_strikethrough_thickness(m), want.strikeout_size,
                            1);
                EXPECT_EQ(velto_font_metrics_get_approximate_digit_width(m), want.digit_width);
                // The average character width has no single field in the file to compare with, so
                // it is only bounded between a quarter of an em and one em.
                int char_width = velto_font_metrics_get_approximate_char_width(m);
                EXPECT_GT(char_width, scale / 4);
                EXPECT_LT(char_width, scale);
            }
            velto_font_metrics_unref(from_context);
            velto_font_metrics_unref(from_font);

            VeltoFontDescription *described = velto_font_describe(font);
            EXPECT_STREQ(velto_font_description_get_family(described), family);
            // The description must return the size in points as it was asked for, not the pixel
            // size computed from it.
            EXPECT_EQ(velto_font_description_get_size(described),
                      velto_font_description_get_size(desc));
            EXPECT_EQ(velto_font_description_get_weight(described), VELTO_WEIGHT_NORMAL);
            velto_font_description_free(described);
            velto_font_description_free(desc);
            g_object_unref(font);
        }
    }
}

TEST_F(FontObjectTest, DescribeGivesTheFaceReallyUsed)
{
    // The expected values are those of the face found, not of the request: italic gives DejaVu's
    // oblique, condensed its semi-condensed face, and heavy ends at bold because that is the
    // heaviest face the family offers here. Only the variable font can take 650 as it stands.
    struct Case {
        const char *asked;
        const char *family; // NULL: the map's first choice for the description
        VeltoStyle style;
        VeltoWeight weight;
        VeltoStretch stretch;
        const char *variations; // NULL: none
    } cases[] = {
        {"DejaVu Sans Bold Italic 12", "DejaVu Sans", VELTO_STYLE_OBLIQUE, VELTO_WEIGHT_BOLD,
         VELTO_STRETCH_NORMAL, nullptr},
        {"DejaVu Sans Condensed 12", "DejaVu Sans", VELTO_STYLE_NORMAL, VELTO_WEIGHT_NORMAL,
         VELTO_STRETCH_SEMI_CONDENSED, nullptr},
        {"DejaVu Serif Heavy 12", "DejaVu Serif", VELTO_STYLE_NORMAL, VELTO_WEIGHT_BOLD,
         VELTO_STRETCH_NORMAL, nullptr},
        {"No Such Family 12", nullptr, VELTO_STYLE_NORMAL, VELTO_WEIGHT_NORMAL,
         VELTO_STRETCH_NORMAL, nullptr},
        {"Inter 12 @wght=650", "Inter", VELTO_STYLE_NORMAL, VeltoWeight(650), VELTO_STRETCH_NORMAL,
         "wght=650"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        int height = 0;
        VeltoFont *font = run_font(c.asked, &height);
        ASSERT_NE(font, nullptr);
        VeltoFontDescription *d = velto_font_describe(font);
        VeltoFontDescription *asked = velto_font_description_from_string(c.asked);
        // Supplies the expected family for the row whose family is null, where the choice depends
        // on the configured fallbacks.
        char *first = velto_font_map_match_family(map, asked, nullptr);
        velto_font_description_free(asked);
        EXPECT_STREQ(velto_font_description_get_family(d), c.family ? c.family : first);
        // Needed besides the comparison above, which would also pass if both calls merely repeated
        // the unknown name that was asked for.
        EXPECT_STRNE(velto_font_description_get_family(d), "No Such Family");
        g_free(first);
        EXPECT_EQ(velto_font_description_get_style(d), c.style);
        EXPECT_EQ(velto_font_description_get_weight(d), c.weight);
        EXPECT_EQ(velto_font_description_get_stretch(d), c.stretch);
        const char *variations = velto_font_description_get_variations(d);
        // A substring is enough, so the font may list further axes beside the one requested.
        if (c.variations) {
            EXPECT_TRUE(variations && strstr(variations, c.variations)) << variations;
        } else {
            EXPECT_EQ(variations, nullptr);
        }
        velto_font_description_free(d);
        g_object_unref(font);
    }
}

TEST_F(FontObjectTest, FamiliesAndFacesAreFontconfigs)
{
    // What fontconfig lists with the suite's configuration.
    FcPattern *all = FcPatternCreate();
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_VARIABLE, nullptr);
    FcFontSet *fonts = FcFontList(nullptr, all, objects);
    std::map<std::string, std::set<std::string>> want;
    for (int i = 0; i < fonts->nfont; i++) {
        FcChar8 *family = nullptr, *style = nullptr;
        // Stays false for a pattern that has no such property, so it counts as an ordinary face.
        FcBool variable = FcFalse;
        FcPatternGetBool(fonts->fonts[i], FC_VARIABLE, 0, &variable);
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        // The lookup creates the family's entry even when no style is added below. A family with
        // only a variable font therefore still counts in the number of families, with an empty set
        // of styles.
        auto &styles = want[(const char *) family];
        if (!variable && FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style) == FcResultMatch)
            styles.insert((const char *) style);
    }
    // The names were copied into std::string keys above, so the patterns that own the originals
    // can go.
    FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);

    VeltoFontFamily **families = nullptr;
    int n = 0;
    velto_font_map_list_families(map, &families, &n);
    ASSERT_EQ(n, (int) want.size());
    std::map<std::string, VeltoFontFamily *> by_name;
    for (int i = 0; i < n; i++) {
        // Neighbours are compared without regard to case, and equal names would be allowed here;
        // the count and the lookups by name below rule out duplicates.
        if (i > 0) {
            EXPECT_LE(g_ascii_strcasecmp(velto_font_family_get_name(families[i - 1]),
                                         velto_font_family_get_name(families[i])),
                      0);
        }
        // The map borrows the pointers. Their references are given back only at the end, after the
        // last use of by_name.
        by_name[velto_font_family_get_name(families[i])] = families[i];
    }
    for (const auto &[name, styles] : want) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(by_name.count(name));
        VeltoFontFace **faces = nullptr;
        int n_faces = 0;
        velto_font_family_list_faces(by_name[name], &faces, &n_faces);
        std::set<std::string> got;
        for (int i = 0; i < n_faces; i++) {
            got.insert(velto_font_face_get_face_name(faces[i]));
            EXPECT_EQ(velto_font_face_get_family(faces[i]), by_name[name]);
            // Each face is a reference of its own, and the array that held them is freed
            // separately.
            g_object_unref(faces[i]);
        }
        g_free(faces);
        // An empty set means that fontconfig listed no named, non-variable face for the family, so
        // there are no names to compare.
        if (!styles.empty())
            EXPECT_EQ(got, styles);
        else
            EXPECT_EQ(n_faces, 1) << "a variable font alone is its one face";
    }
    struct Kind {
        const char *family;
        bool monospace, variable;
    } kinds[] = {
        {"DejaVu Sans Mono", true, false},
        {"DejaVu Sans", false, false},
        {"Inter", false, true},
    };
    for (const Kind &k : kinds) {
        ASSERT_TRUE(by_name.count(k.family)) << k.family;
        EXPECT_EQ(velto_font_family_is_monospace(by_name[k.family]), k.monospace) << k.family;
        EXPECT_EQ(velto_font_family_is_variable(by_name[k.family]), k.variable) << k.family;
    }
    for (int i = 0; i < n; i++)
        g_object_unref(families[i]);
    g_free(families);
}

TEST_F(FontObjectTest, EachFaceDescribesAFontThatIsItself)
{
    VeltoFontFamily **families = nullptr;
    int n = 0;
    velto_font_map_list_families(map, &families, &n);
    for (int i = 0; i < n; i++) {
        if (strcmp(velto_font_family_get_name(families[i]), "DejaVu Sans") != 0)
            continue;
        VeltoFontFace **faces = nullptr;
        int n_faces = 0;
        velto_font_family_list_faces(families[i], &faces, &n_faces);
        // Regular, bold, oblique and bold oblique are the least this family must have.
        EXPECT_GE(n_faces, 4);
        for (int f = 0; f < n_faces; f++) {
            VeltoFontDescription *d = velto_font_face_describe(faces[f]);
            // A face has no size of its own, so 12 points are added below to make a complete
            // request.
            EXPECT_FALSE(velto_font_description_get_set_fields(d) & VELTO_FONT_MASK_SIZE);
            velto_font_description_set_size(d, 12 * VELTO_SCALE);
            // The description goes through its text form, so the round trip covers writing and
            // parsing it as well as choosing the font.
            char *text = velto_font_description_to_string(d);
            SCOPED_TRACE(text);
            int height = 0;
            VeltoFont *font = run_font(text, &height);
            ASSERT_NE(font, nullptr);
            VeltoFontDescription *used = velto_font_describe(font);
            // The whole description must survive, so two faces that described themselves alike, or
            // a face whose description led to another one, would fail here.
            EXPECT_TRUE(velto_font_description_equal(used, d));
            velto_font_description_free(used);
            g_object_unref(font);
            g_free(text);
            velto_font_description_free(d);
            g_object_unref(faces[f]);
        }
        g_free(faces);
    }
    for (int i = 0; i < n; i++)
        g_object_unref(families[i]);
    g_free(families);
}

} // namespace
