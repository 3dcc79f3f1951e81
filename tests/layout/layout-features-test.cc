// SPDX-License-Identifier: MIT
// OpenType features, variants and font variations: their text forms,
// how nested settings combine, and what they do to shaped and laid-out
// text (Inter for features and variations, Noto Sans for real small
// capitals, DejaVu Sans for synthetic ones).
#include "fonts/features.hh"
#include "layout-fixture.h"

#include <string>
#include <vector>

namespace {

using velto::Item;
using velto::layout_impl;

// Joins the features with commas in HarfBuzz's own notation, so a list can be compared with one
// string: a value of 0 prints as "-liga", 1 as "liga", others as "cv01=2". The cast is needed
// because hb_feature_to_string takes a non-const pointer though it only reads the feature, and 128
// bytes is ample for one.
std::string feature_text(const std::vector<hb_feature_t> &features)
{
    std::string out;
    for (const hb_feature_t &f : features) {
        char buf[128];
        hb_feature_to_string(const_cast<hb_feature_t *>(&f), buf, sizeof buf);
        if (!out.empty())
            out += ",";
        out += buf;
    }
    return out;
}

TEST(Features, ParseAndMerge)
{
    const struct {
        const char *in;
        bool ok;
        const char *parsed; // as HarfBuzz prints them
    } cases[] = {
        {"smcp", true, "smcp"},
        {"liga, liga=0 ,kern=0", true, "-liga,-kern"}, // one tag: the last setting wins
        {"ss01,cv01=2,+tnum", true, "ss01,cv01=2,tnum"},
        {"", true, ""},
        {" , ,smcp,", true, "smcp"},
        {"smcp[1:3]", false, ""},
        {"toolong", false, ""},
        {"smcp=x", false, ""},
        {"=1", false, ""},
    };
    // Empty entries between commas are skipped, while one bad entry fails the whole string.
    for (const auto &c : cases) {
        std::vector<hb_feature_t> out;
        EXPECT_EQ(velto::parse_features(c.in, out), c.ok) << c.in;
        // Checked for rejected strings too: their expected text is "", so a failed parse must
        // leave the fresh vector empty.
        EXPECT_EQ(feature_text(out), c.parsed) << c.in;
        // Every parsed feature covers the whole buffer. Ranges in brackets are refused above, so
        // limiting a feature to part of the text is left to the attributes.
        for (const hb_feature_t &f : out) {
            EXPECT_EQ(f.start, HB_FEATURE_GLOBAL_START);
            EXPECT_EQ(f.end, HB_FEATURE_GLOBAL_END);
        }
    }
    std::vector<hb_feature_t> outer, inner;
    ASSERT_TRUE(velto::parse_features("tnum,liga=0,ss01", outer));
    ASSERT_TRUE(velto::parse_features("liga,cv01=3", inner));
    // Inner settings win but keep the outer position: liga=0 becomes liga in second place, and
    // cv01=3, which the outer list lacks, goes to the end.
    velto::merge_features(outer, inner);
    EXPECT_EQ(feature_text(outer), "tnum,liga,ss01,cv01=3");

    std::vector<hb_feature_t> variant;
    velto::add_variant_features(VELTO_VARIANT_ALL_PETITE_CAPS, variant);
    EXPECT_EQ(feature_text(variant), "pcap,c2pc");
    variant.clear();
    velto::add_variant_features(VELTO_VARIANT_TITLE_CAPS, variant);
    EXPECT_EQ(feature_text(variant), "titl");
}

TEST(Variations, CanonicalTextAndResolution)
{
    // Numbers come back in one plain form: "-.5" gains its zero, "-0.000" loses its sign, and a
    // repeated axis keeps the last value. Unlike the feature list, a trailing comma is an error
    // here, as are exponents, a lone point, ten digits and tags that are not four letters or
    // digits.
    const struct {
        const char *in;
        bool ok;
        const char *canonical;
    } cases[] = {
        {"wght=650,opsz=14", true, "wght=650,opsz=14"},
        {" wght = +0650.50 ,wght=7", true, "wght=7"},
        {"slnt=-.5", true, "slnt=-0.5"},
        {"slnt=-0.000", true, "slnt=0"},
        {"", true, ""},
        {"wght", false, ""},
        {"wg=1", false, ""},
        {"wght=1,", false, ""},
        {"wght=1e3", false, ""},
        {"wght=.", false, ""},
        {"wght=1234567890", false, ""},
        {"w@ht=1", false, ""},
    };
    for (const auto &c : cases) {
        // Starting from a non-empty string proves that the empty input really writes "". After a
        // failure the contents are not checked, so callers have no promise about them here.
        std::string out = "unchanged";
        EXPECT_EQ(velto::canonical_variations(c.in, &out), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(out, c.canonical) << c.in;
        }
    }

    // Axes like Inter's (weight 100..900, slant -10..0) and an optical size.
    std::vector<hb_ot_var_axis_info_t> axes(3);
    axes[0].tag = HB_TAG('w', 'g', 'h', 't');
    axes[0].min_value = 100, axes[0].default_value = 400, axes[0].max_value = 900;
    axes[1].tag = HB_TAG('s', 'l', 'n', 't');
    axes[1].min_value = -10, axes[1].default_value = 0, axes[1].max_value = 0;
    axes[2].tag = HB_TAG('o', 'p', 's', 'z');
    axes[2].min_value = 14, axes[2].default_value = 14, axes[2].max_value = 32;
    VeltoFontDescription *desc = velto_font_description_from_string("Inter Bold Italic 30");
    velto::VariationRequest request = velto::variation_request(desc, 30);
    EXPECT_EQ(velto::resolve_variations(axes, request, ""), "wght=700,slnt=-10,opsz=30");
    // The description still says 30, yet opsz follows the size passed in: 9 is raised to the axis
    // minimum of 14.
    request = velto::variation_request(desc, 9);
    EXPECT_EQ(velto::resolve_variations(axes, request, ""), "wght=700,slnt=-10,opsz=14");
    // Covers each rule at once: 950 is clamped to 900, slnt=-3 replaces the -10 that Italic gave,
    // wdth is dropped because there is no such axis, and opsz=20 beats the size of 30. The
    // wght=400 passed below as fontconfig's value loses too.
    velto_font_description_set_variations(desc, "wght=950,slnt=-3,wdth=50,opsz=20");
    request = velto::variation_request(desc, 30);
    EXPECT_EQ(velto::resolve_variations(axes, request, "wght=400"), "wght=900,slnt=-3,opsz=20");
    // Without the opsz axis the size has nothing to set, so the next result shows only what comes
    // from fontconfig.
    axes.pop_back();
    velto_font_description_free(desc);
    desc = velto_font_description_from_string("Inter 30");
    request = velto::variation_request(desc, 30);
    // Unset fields leave fontconfig's own values; a font without axes gets none.
    EXPECT_EQ(velto::resolve_variations(axes, request, "wght=300"), "wght=300");
    EXPECT_EQ(velto::resolve_variations({}, request, "wght=300"), "");
    velto_font_description_free(desc);
}

class FeatureLayout : public LayoutTest {
protected:
    int width_of(VeltoLayout *layout)
    {
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        return logical.width;
    }
    // Asking for the line count makes the layout compute its paragraphs; the number itself is not
    // needed. The reference points into the layout, so use it before the layout is released. Only
    // the first paragraph is covered.
    const std::vector<Item> &items_of(VeltoLayout *layout)
    {
        velto_layout_get_line_count(layout);
        return layout_impl(layout)->paragraphs[0].items;
    }
};

TEST_F(FeatureLayout, TabularDigitsShareOneAdvance)
{
    int plain[2], tabular[2];
    const char *digits[] = {"1111", "0000"};
    for (int i = 0; i < 2; i++) {
        VeltoLayout *a = make_layout("Inter 20", digits[i]);
        plain[i] = width_of(a);
        g_object_unref(a);
        VeltoLayout *b = make_layout("Inter 20", digits[i]);
        VeltoAttrList *attrs = velto_attr_list_new();
        velto_attr_list_insert(attrs, velto_attr_font_features_new("tnum"));
        velto_layout_set_attributes(b, attrs);
        velto_attr_list_unref(attrs);
        tabular[i] = width_of(b);
        g_object_unref(b);
    }
    // Guards the next check: the default "1111" must be at least a tenth narrower than "0000", or
    // equal widths under tnum would prove nothing.
    EXPECT_LT(plain[0], plain[1] * 9 / 10);
    EXPECT_EQ(tabular[0], tabular[1]);
}

TEST_F(FeatureLayout, ItemsSplitWhereTheSettingsChangeAndInnerSettingsWin)
{
    VeltoLayout *layout = markup_layout(
        "Inter 20", "11<span font_features='tnum'>11<span font_features='tnum=0'>11</span></span>");
    const std::vector<Item> &items = items_of(layout);
    ASSERT_EQ(items.size(), 3u);
    // Same font object on both sides, so it is the feature change alone that splits the items.
    EXPECT_EQ(items[0].font, items[1].font);
    int advance[3];
    // The first glyph of each item is a "1", so the advances can be compared directly.
    for (int i = 0; i < 3; i++)
        advance[i] = items[i].glyphs[0].advance;
    EXPECT_GT(advance[1], advance[0]);
    EXPECT_EQ(advance[2], advance[0]);
    g_object_unref(layout);

    // A setting that HarfBuzz cannot read is skipped, not fatal.
    layout = make_layout("Inter 20", "1111");
    VeltoAttrList *attrs = velto_attr_list_new();
    // The parser refuses ranges, so this attribute has no effect and the width must match plain
    // text.
    velto_attr_list_insert(attrs, velto_attr_font_features_new("tnum[1:2]"));
    velto_layout_set_attributes(layout, attrs);
    velto_attr_list_unref(attrs);
    VeltoLayout *plain = make_layout("Inter 20", "1111");
    EXPECT_EQ(width_of(layout), width_of(plain));
    g_object_unref(plain);
    g_object_unref(layout);
}

TEST_F(FeatureLayout, SmallCapitalsFromTheFontOrMadeFromCapitals)
{
    // Noto Sans has smcp and c2sc: one item, the font's own small capitals.
    VeltoLayout *noto = markup_layout("Noto Sans 20", "<span variant='all-small-caps'>Ab</span>");
    const std::vector<Item> &own = items_of(noto);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_FALSE(own[0].synthetic_caps);
    hb_codepoint_t capital_a = 0;
    // The nominal glyph is what the character map gives for "A" before any substitution, so a
    // different glyph in the item shows that the font's feature was applied.
    hb_font_get_nominal_glyph(own[0].font->hb, 'A', &capital_a);
    EXPECT_NE(own[0].glyphs[0].glyph, capital_a);
    g_object_unref(noto);

    // DejaVu Sans has none: capitals of the same family at 0.8 of the size,
    // clusters still the bytes of the text.
    VeltoLayout *made = markup_layout("DejaVu Sans 20", "<span variant='small-caps'>Hé!</span>");
    const std::vector<Item> &items = items_of(made);
    // "H" stays as it is, "é" becomes a smaller "É", and "!" has no case to change, which gives
    // three items.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].synthetic_caps);
    EXPECT_TRUE(items[1].synthetic_caps);
    EXPECT_FALSE(items[2].synthetic_caps);
    EXPECT_EQ(font_family(items[1].font), "DejaVu Sans");
    EXPECT_NEAR(items[1].font->size_px, items[0].font->size_px * 0.8, 0.05);
    hb_codepoint_t capital_e = 0;
    hb_font_get_nominal_glyph(items[1].font->hb, 0xC9, &capital_e);
    ASSERT_EQ(items[1].glyphs.size(), 1u);
    EXPECT_EQ(items[1].glyphs[0].glyph, capital_e);
    // In UTF-8 "é" takes bytes 1 and 2, so its cluster is 1, counted from the start of the text
    // and not of the item, and "!" starts at byte 3.
    EXPECT_EQ(items[1].glyphs[0].cluster, 1u);
    EXPECT_EQ(items[2].offset, 3);
    g_object_unref(made);

    // all-small-caps shrinks the capitals too.
    VeltoLayout *all = markup_layout("DejaVu Sans 20", "<span variant='all-small-caps'>Hé</span>");
    ASSERT_EQ(items_of(all).size(), 1u);
    EXPECT_TRUE(items_of(all)[0].synthetic_caps);
    g_object_unref(all);
}

TEST_F(FeatureLayout, VariableFontTakesTheDescribedCoordinates)
{
    // The last row sets a weight name against an explicit coordinate: @wght=250 wins over Heavy.
    const struct {
        const char *desc;
        const char *family;
        const char *wght; // the weight coordinate the font is set to
    } cases[] = {
        {"Inter 20 @wght=900", "Inter", "wght=900"},
        {"Inter 20 @wght=100", "Inter", "wght=100"},
        {"Inter Bold 20", "Inter", "wght=700"},
        {"Inter Weight=650 20", "Inter", "wght=650"},
        {"Inter Heavy 20 @wght=250", "Inter", "wght=250"},
    };
    for (const auto &c : cases) {
        VeltoLayout *layout = make_layout(c.desc, "H");
        const std::vector<Item> &items = items_of(layout);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(font_family(items[0].font), c.family) << c.desc;
        // A substring search, because the string can list further axes besides the weight.
        EXPECT_NE(items[0].font->variations.find(c.wght), std::string::npos)
            << c.desc << ": " << items[0].font->variations;
        g_object_unref(layout);
    }
    VeltoLayout *thin = make_layout("Inter 20 @wght=100", "Hamburg");
    VeltoLayout *black = make_layout("Inter 20 @wght=900", "Hamburg");
    // Shows that the coordinate reaches the glyph advances and not just the stored string.
    EXPECT_GT(width_of(black), width_of(thin) * 11 / 10);
    g_object_unref(black);
    g_object_unref(thin);

    // A font without axes ignores variations and shares its face.
    VeltoLayout *plain = make_layout("DejaVu Sans 20", "H");
    VeltoLayout *asked = make_layout("DejaVu Sans 20 @wght=900", "H");
    // Both layouts are still alive here, so equal pointers mean one shared font and not a reused
    // address.
    EXPECT_EQ(items_of(plain)[0].font, items_of(asked)[0].font);
    EXPECT_EQ(items_of(asked)[0].font->variations, "");
    g_object_unref(asked);
    g_object_unref(plain);
}

} // namespace
