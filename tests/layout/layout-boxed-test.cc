// SPDX-License-Identifier: MIT
// The boxed types that language bindings copy and free through GType:
// rectangles, attributes and layout lines.  A copied line must stay
// usable after its layout changes or loses its last other reference.
#include "layout-fixture.h"

namespace {

class LayoutBoxedTest : public LayoutTest {};

TEST_F(LayoutBoxedTest, RectanglesAndAttributesCopyThroughTheirTypes)
{
    VeltoRectangle rect = {1, -2, 3, 4};
    auto *copy = static_cast<VeltoRectangle *>(g_boxed_copy(VELTO_TYPE_RECTANGLE, &rect));
    EXPECT_EQ(copy->x, 1);
    EXPECT_EQ(copy->y, -2);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(copy->height, 4);
    g_boxed_free(VELTO_TYPE_RECTANGLE, copy);

    VeltoAttribute *family = velto_attr_family_new("Serif");
    family->start_index = 2;
    auto *attr = static_cast<VeltoAttribute *>(g_boxed_copy(VELTO_TYPE_ATTRIBUTE, family));
    EXPECT_NE(attr->value.string, family->value.string); // a text of its own
    EXPECT_STREQ(attr->value.string, "Serif");
    EXPECT_EQ(attr->start_index, 2u);
    EXPECT_TRUE(velto_attribute_equal(attr, family));
    velto_attribute_destroy(family);
    g_boxed_free(VELTO_TYPE_ATTRIBUTE, attr);
}

TEST_F(LayoutBoxedTest, CopiedLineKeepsItsExtentsAndLayout)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "one two three four five six seven");
    velto_layout_set_width(layout, 60 * VELTO_SCALE);
    ASSERT_GT(velto_layout_get_line_count(layout), 2);
    VeltoLayoutLine *lent = velto_layout_get_line_readonly(layout, 1);
    ASSERT_NE(lent, nullptr);
    VeltoRectangle ink, logical;
    velto_layout_line_get_extents(lent, &ink, &logical);

    auto *line = static_cast<VeltoLayoutLine *>(g_boxed_copy(VELTO_TYPE_LAYOUT_LINE, lent));
    ASSERT_NE(line, lent);
    EXPECT_EQ(line->layout, layout);
    EXPECT_EQ(line->start_index, lent->start_index);
    EXPECT_EQ(line->length, lent->length);

    // A new text frees the layout's lines; the copy's extents stay.
    velto_layout_set_text(layout, "x", -1);
    EXPECT_EQ(velto_layout_get_line_count(layout), 1);
    g_object_unref(layout);
    VeltoRectangle ink2, logical2;
    velto_layout_line_get_extents(line, &ink2, &logical2);
    EXPECT_EQ(ink2.x, ink.x);
    EXPECT_EQ(ink2.width, ink.width);
    EXPECT_EQ(ink2.height, ink.height);
    EXPECT_EQ(logical2.width, logical.width);
    EXPECT_EQ(logical2.height, logical.height);

    // A copy of a copy, and both released (the last releases the layout).
    VeltoLayoutLine *again = velto_layout_line_copy(line);
    velto_layout_line_get_extents(again, nullptr, &logical2);
    EXPECT_EQ(logical2.width, logical.width);
    g_boxed_free(VELTO_TYPE_LAYOUT_LINE, line);
    velto_layout_line_free(again);
    velto_layout_line_free(nullptr);
    EXPECT_EQ(velto_layout_line_copy(nullptr), nullptr);
}

} // namespace
