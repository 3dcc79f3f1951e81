// SPDX-License-Identifier: MIT
// Attributes and attribute lists.
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks single attributes and then lists of them: what the constructors store, what a copy owns,
// what counts as equal, where an insertion lands and when a list is freed. The constructor test
// runs a table of attributes whose value is an integer, then looks at a language, a colour and a
// scale, which are held in other members of value. For the order test, rise_at() makes attributes
// with the rise as a label and rises() reads the labels back in list order. Attributes are
// destroyed by hand unless a list has taken them.
TEST(Attributes, ConstructorsSetTypeValueAndWholeRange)
{
    VeltoLanguage *de = velto_language_from_string("de");
    const struct {
        VeltoAttribute *attr;
        VeltoAttrType type;
        // What value.integer must hold, which can differ from the argument: on/off attributes are
        // stored as 0 or 1, so strikethrough 7 and insert-hyphens 5 both come back as 1.
        int integer;
    } cases[] = {
        {velto_attr_style_new(VELTO_STYLE_ITALIC), VELTO_ATTR_STYLE, VELTO_STYLE_ITALIC},
        {velto_attr_weight_new((VeltoWeight) 650), VELTO_ATTR_WEIGHT, 650},
        {velto_attr_variant_new(VELTO_VARIANT_SMALL_CAPS), VELTO_ATTR_VARIANT, 1},
        {velto_attr_stretch_new(VELTO_STRETCH_EXPANDED), VELTO_ATTR_STRETCH,
         VELTO_STRETCH_EXPANDED},
        {velto_attr_size_new(12288), VELTO_ATTR_SIZE, 12288},
        {velto_attr_size_new_absolute(2048), VELTO_ATTR_ABSOLUTE_SIZE, 2048},
        {velto_attr_foreground_alpha_new(100), VELTO_ATTR_FOREGROUND_ALPHA, 100},
        {velto_attr_background_alpha_new(65535), VELTO_ATTR_BACKGROUND_ALPHA, 65535},
        {velto_attr_underline_new(VELTO_UNDERLINE_ERROR), VELTO_ATTR_UNDERLINE,
         VELTO_UNDERLINE_ERROR},
        {velto_attr_strikethrough_new(7), VELTO_ATTR_STRIKETHROUGH, 1},
        {velto_attr_rise_new(-300), VELTO_ATTR_RISE, -300},
        {velto_attr_letter_spacing_new(1024), VELTO_ATTR_LETTER_SPACING, 1024},
        {velto_attr_fallback_new(FALSE), VELTO_ATTR_FALLBACK, 0},
        {velto_attr_gravity_new(VELTO_GRAVITY_WEST), VELTO_ATTR_GRAVITY, VELTO_GRAVITY_WEST},
        {velto_attr_gravity_hint_new(VELTO_GRAVITY_HINT_LINE), VELTO_ATTR_GRAVITY_HINT, 2},
        {velto_attr_overline_new(VELTO_OVERLINE_SINGLE), VELTO_ATTR_OVERLINE, 1},
        {velto_attr_line_height_new_absolute(20480), VELTO_ATTR_ABSOLUTE_LINE_HEIGHT, 20480},
        {velto_attr_baseline_shift_new(VELTO_BASELINE_SHIFT_SUBSCRIPT), VELTO_ATTR_BASELINE_SHIFT,
         G_MININT},
        {velto_attr_baseline_shift_new(-2048), VELTO_ATTR_BASELINE_SHIFT, -2048},
        {velto_attr_font_scale_new(VELTO_FONT_SCALE_SMALL_CAPS), VELTO_ATTR_FONT_SCALE, 3},
        {velto_attr_text_transform_new(VELTO_TEXT_TRANSFORM_CAPITALIZE), VELTO_ATTR_TEXT_TRANSFORM,
         3},
        {velto_attr_allow_breaks_new(FALSE), VELTO_ATTR_ALLOW_BREAKS, 0},
        {velto_attr_insert_hyphens_new(5), VELTO_ATTR_INSERT_HYPHENS, 1},
        {velto_attr_show_new((VeltoShowFlags) (VELTO_SHOW_SPACES | VELTO_SHOW_IGNORABLES)),
         VELTO_ATTR_SHOW, 5},
        {velto_attr_hyphens_new(VELTO_HYPHENS_AUTO), VELTO_ATTR_HYPHENS, 2},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.attr->type, c.type);
        EXPECT_EQ(c.attr->value.integer, c.integer) << c.type;
        EXPECT_EQ(c.attr->start_index, 0u);
        EXPECT_EQ(c.attr->end_index, VELTO_ATTR_INDEX_TO_TEXT_END);
        VeltoAttribute *copy = velto_attribute_copy(c.attr);
        EXPECT_TRUE(velto_attribute_equal(copy, c.attr)) << c.type;
        velto_attribute_destroy(copy);
        velto_attribute_destroy(c.attr);
    }

    VeltoAttribute *lang = velto_attr_language_new(de);
    EXPECT_EQ(lang->value.language, de);
    VeltoAttribute *fg = velto_attr_foreground_new(1, 2, 3);
    EXPECT_EQ(fg->type, VELTO_ATTR_FOREGROUND);
    EXPECT_EQ(fg->value.color.blue, 3);
    VeltoAttribute *scale = velto_attr_scale_new(1.2);
    EXPECT_DOUBLE_EQ(scale->value.real, 1.2);
    for (VeltoAttribute *a : {lang, fg, scale})
        velto_attribute_destroy(a);
    velto_attribute_destroy(nullptr);
}

// A copied string or font description is a new allocation, as the differing pointers show. If it
// were shared, destroying both attributes at the end would free it twice.
TEST(Attributes, CopiesOwnTheirValues)
{
    VeltoAttribute *family = velto_attr_family_new("Sans");
    VeltoAttribute *family_copy = velto_attribute_copy(family);
    EXPECT_NE(family_copy->value.string, family->value.string);
    EXPECT_STREQ(family_copy->value.string, "Sans");

    VeltoFontDescription *desc = velto_font_description_from_string("Serif Bold 9");
    VeltoAttribute *font = velto_attr_font_desc_new(desc);
    // Freed before the attribute is copied and compared, so the attribute must hold a font
    // description of its own.
    velto_font_description_free(desc);
    VeltoAttribute *font_copy = velto_attribute_copy(font);
    EXPECT_NE(font_copy->value.font_desc, font->value.font_desc);
    EXPECT_TRUE(velto_attribute_equal(font, font_copy));
    // Changing the size in the copy must not reach the original; otherwise the two would still
    // compare equal.
    velto_font_description_set_size(font_copy->value.font_desc, 1024);
    EXPECT_FALSE(velto_attribute_equal(font, font_copy));

    VeltoAttribute *features = velto_attr_font_features_new("smcp,-liga");
    EXPECT_EQ(features->type, VELTO_ATTR_FONT_FEATURES);
    EXPECT_EQ(features->end_index, VELTO_ATTR_INDEX_TO_TEXT_END);
    VeltoAttribute *features_copy = velto_attribute_copy(features);
    EXPECT_NE(features_copy->value.string, features->value.string);
    EXPECT_TRUE(velto_attribute_equal(features, features_copy));
    // NULL features are stored as an empty string, not as a null pointer.
    VeltoAttribute *no_features = velto_attr_font_features_new(nullptr);
    EXPECT_STREQ(no_features->value.string, "");

    for (VeltoAttribute *a :
         {family, family_copy, font, font_copy, features, features_copy, no_features})
        velto_attribute_destroy(a);
}

// The value alone is not enough: a rise of 5 differs from a letter spacing of 5, and one colour as
// foreground differs from the same colour as background. The language tags en and EN count as the
// same value.
TEST(Attributes, EqualComparesTypeAndValueNotRange)
{
    const struct {
        VeltoAttribute *a, *b;
        bool equal;
    } cases[] = {
        {velto_attr_rise_new(5), velto_attr_rise_new(5), true},
        {velto_attr_rise_new(5), velto_attr_letter_spacing_new(5), false},
        {velto_attr_rise_new(5), velto_attr_rise_new(6), false},
        {velto_attr_family_new("A"), velto_attr_family_new("A"), true},
        {velto_attr_family_new("A"), velto_attr_family_new("B"), false},
        {velto_attr_foreground_new(1, 2, 3), velto_attr_foreground_new(1, 2, 3), true},
        {velto_attr_foreground_new(1, 2, 3), velto_attr_background_new(1, 2, 3), false},
        {velto_attr_foreground_new(1, 2, 3), velto_attr_foreground_new(1, 2, 4), false},
        {velto_attr_scale_new(1.5), velto_attr_scale_new(1.5), true},
        {velto_attr_line_height_new(1.5), velto_attr_line_height_new(1.5), true},
        {velto_attr_line_height_new(1.5), velto_attr_line_height_new(2), false},
        {velto_attr_overline_color_new(1, 2, 3), velto_attr_overline_color_new(1, 2, 3), true},
        {velto_attr_overline_color_new(1, 2, 3), velto_attr_underline_color_new(1, 2, 3), false},
        {velto_attr_language_new(velto_language_from_string("en")),
         velto_attr_language_new(velto_language_from_string("EN")), true},
    };
    for (const auto &c : cases) {
        // a keeps the constructor's range over the whole text while b gets [10,20), so every pair
        // differs in range, and the rows that expect true show that the range is left out.
        c.b->start_index = 10;
        c.b->end_index = 20;
        EXPECT_EQ((bool) velto_attribute_equal(c.a, c.b), c.equal) << c.a->type << "/" << c.b->type;
        velto_attribute_destroy(c.a);
        velto_attribute_destroy(c.b);
    }
}

// Covers a single byte; the rise has no meaning here beyond telling the attributes apart.
VeltoAttribute *rise_at(int rise, guint start)
{
    VeltoAttribute *a = velto_attr_rise_new(rise);
    a->start_index = start;
    a->end_index = start + 1;
    return a;
}

// Takes value.integer from each attribute, so the list has to hold integer attributes. An empty
// list gives an empty vector.
std::vector<int> rises(VeltoAttrList *list)
{
    guint n = 0;
    const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(list, &n);
    std::vector<int> out;
    for (guint i = 0; i < n; i++)
        out.push_back(attrs[i]->value.integer);
    return out;
}

// velto_attr_list_insert() goes after attributes with the same start,
// velto_attr_list_insert_before() ahead of them. The first four calls give 2, 4, 1, 3. Then 5 goes
// ahead of 1 and 3, which also start at 5, 6 goes last with start 9, and 7 follows 2 at byte 0.
TEST(AttrList, KeepsStartOrder)
{
    VeltoAttrList *list = velto_attr_list_new();
    EXPECT_TRUE(rises(list).empty());
    velto_attr_list_insert(list, rise_at(1, 5));
    velto_attr_list_insert(list, rise_at(2, 0));
    velto_attr_list_insert(list, rise_at(3, 5)); // after the other at 5
    velto_attr_list_insert(list, rise_at(4, 3));
    velto_attr_list_insert_before(list, rise_at(5, 5)); // before both at 5
    velto_attr_list_insert_before(list, rise_at(6, 9));
    velto_attr_list_insert(list, rise_at(7, 0));
    EXPECT_EQ(rises(list), (std::vector<int>{2, 7, 4, 5, 1, 3, 6}));
    velto_attr_list_unref(list);
}

// A copy holds new attributes and has its own count, while a ref adds one to the same list. The
// count of the first list goes 1, 2, 1, 0, and the copy is released separately.
TEST(AttrList, CopyIsDeepAndRefCounting)
{
    VeltoAttrList *list = velto_attr_list_new();
    VeltoAttribute *family = velto_attr_family_new("Sans");
    // The list stores this very attribute, not a copy, so family may be read further down for as
    // long as the list lives.
    velto_attr_list_insert(list, family);
    velto_attr_list_insert(list, rise_at(1, 2));

    VeltoAttrList *copy = velto_attr_list_copy(list);
    guint n = 0;
    const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(copy, &n);
    ASSERT_EQ(n, 2u);
    EXPECT_NE(attrs[0], family);
    EXPECT_STREQ(attrs[0]->value.string, "Sans");
    EXPECT_EQ(attrs[1]->start_index, 2u);

    EXPECT_EQ(velto_attr_list_ref(list), list);
    velto_attr_list_unref(list);
    EXPECT_STREQ(family->value.string, "Sans"); // still alive: one reference left
    velto_attr_list_unref(list);
    velto_attr_list_unref(copy);
    velto_attr_list_unref(nullptr);
    EXPECT_EQ(velto_attr_list_copy(nullptr), nullptr);

    // Boxed copying adds a reference to the list instead of duplicating it. That is why
    // g_boxed_free() runs twice on one pointer: once for the new list's own reference and once for
    // the added one.
    auto *boxed = (VeltoAttrList *) g_boxed_copy(VELTO_TYPE_ATTR_LIST, velto_attr_list_new());
    g_boxed_free(VELTO_TYPE_ATTR_LIST, boxed);
    g_boxed_free(VELTO_TYPE_ATTR_LIST, boxed);
}

} // namespace
