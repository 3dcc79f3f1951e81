// SPDX-License-Identifier: MIT
// Colour parsing and printing.
#include <velto/velto.h>

#include <gtest/gtest.h>

namespace {

// A hex spec splits its digits evenly over red, green and blue, and each group is repeated until
// it fills 16 bits. So "f" becomes 0xffff, "80" becomes 0x8080, and "123" becomes 0x1231, the
// fourth digit starting the group again. Names match whatever their case, and blanks within or
// around them are ignored.
TEST(Color, ParsesEveryForm)
{
    const struct {
        const char *spec;
        guint16 r, g, b;
    } cases[] = {
        {"#f00", 0xffff, 0x0000, 0x0000},
        {"#F0a", 0xffff, 0x0000, 0xaaaa},
        {"#808080", 0x8080, 0x8080, 0x8080},
        {"#123456", 0x1212, 0x3434, 0x5656},
        {"#123456789", 0x1231, 0x4564, 0x7897},
        {"#0123456789ab", 0x0123, 0x4567, 0x89ab},
        {"#FFFFFFFFFFFF", 0xffff, 0xffff, 0xffff},
        {"red", 0xffff, 0x0000, 0x0000},
        {"RED", 0xffff, 0x0000, 0x0000},
        {"Dark Slate Gray", 0x2f2f, 0x4f4f, 0x4f4f},
        {"darkslategrey", 0x2f2f, 0x4f4f, 0x4f4f},
        {"AliceBlue", 0xf0f0, 0xf8f8, 0xffff},
        {"gray", 0xbebe, 0xbebe, 0xbebe}, // the X11 value, not CSS's
        {"gray50", 0x7f7f, 0x7f7f, 0x7f7f},
        {"rebeccapurple", 0x6666, 0x3333, 0x9999}, // CSS only
        {"teal", 0x0000, 0x8080, 0x8080},
        {" navy blue ", 0x0000, 0x0000, 0x8080},
    };
    for (const auto &c : cases) {
        // Start values that no row expects, so a channel the parser forgot to write shows up as a
        // mismatch.
        VeltoColor color = {1, 2, 3};
        ASSERT_TRUE(velto_color_parse(&color, c.spec)) << c.spec;
        EXPECT_EQ(color.red, c.r) << c.spec;
        EXPECT_EQ(color.green, c.g) << c.spec;
        EXPECT_EQ(color.blue, c.b) << c.spec;
    }
}

// Only 3, 6, 9 or 12 digits divide into three usable channels, so the other lengths fail. "#-12"
// has three characters after the hash but a sign is not a hex digit, which matters if the parser
// hands its groups to a number function that takes signs.
TEST(Color, RejectsBadInputAndLeavesColorUnchanged)
{
    const char *bad[] = {
        "",     "#",       "#f",        "#ff",  "#ffff", "#fffff", "#1234567", "#1234567890123",
        "#ggg", "#12345g", "notacolor", "redd", "#-12",  "# ",
    };
    for (const char *spec : bad) {
        // "#12345g" has two good pairs before the bad one; the distinct values reveal a parser
        // that stores channels before the whole spec is checked.
        VeltoColor color = {1, 2, 3};
        EXPECT_FALSE(velto_color_parse(&color, spec)) << spec;
        EXPECT_EQ(color.red, 1) << spec;
        EXPECT_EQ(color.green, 2) << spec;
        EXPECT_EQ(color.blue, 3) << spec;
    }
    EXPECT_FALSE(velto_color_parse(nullptr, nullptr));
}

// A null target turns the parser into a plain validity check with the same answers.
TEST(Color, ParseWithoutTarget)
{
    EXPECT_TRUE(velto_color_parse(nullptr, "white"));
    EXPECT_FALSE(velto_color_parse(nullptr, "#12"));
}

// The printed form needs four digits per channel: with two, 0x1234 would read back as 0x1212.
TEST(Color, ToStringRoundTrips)
{
    const VeltoColor colors[] = {{0, 0, 0}, {0xffff, 0x8080, 0x0001}, {0x1234, 0xabcd, 0xef01}};
    for (const VeltoColor &c : colors) {
        // The caller owns the returned text and releases it with g_free.
        char *text = velto_color_to_string(&c);
        VeltoColor back;
        ASSERT_TRUE(velto_color_parse(&back, text)) << text;
        EXPECT_EQ(back.red, c.red);
        EXPECT_EQ(back.green, c.green);
        EXPECT_EQ(back.blue, c.blue);
        g_free(text);
    }
    VeltoColor red = {0xffff, 0, 0};
    char *text = velto_color_to_string(&red);
    EXPECT_STREQ(text, "#ffff00000000");
    g_free(text);
}

TEST(Color, CopyFreeAndBoxedType)
{
    // Copy and free both accept null. The boxed calls below go through the functions registered
    // for the type, so they also prove the registration.
    EXPECT_EQ(velto_color_copy(nullptr), nullptr);
    velto_color_free(nullptr);
    VeltoColor c = {1, 2, 3};
    auto *copy = (VeltoColor *) g_boxed_copy(VELTO_TYPE_COLOR, &c);
    EXPECT_EQ(copy->blue, 3);
    g_boxed_free(VELTO_TYPE_COLOR, copy);
    EXPECT_STREQ(g_type_name(VELTO_TYPE_COLOR), "VeltoColor");
}

} // namespace

// Alpha digits come after the colour; the forms without them are opaque.
TEST(Color, ParsesAlpha)
{
    // With alpha the digits split into four equal groups, giving 4, 8 or 16 digits: in "#f008" the
    // last "8" becomes 0x8888.
    const struct {
        const char *spec;
        guint16 red, green, blue, alpha;
    } cases[] = {
        {"#f008", 0xffff, 0, 0, 0x8888},
        {"#ff000080", 0xffff, 0, 0, 0x8080},
        {"#0000ffff00001234", 0, 0xffff, 0, 0x1234},
        {"#112233", 0x1111, 0x2222, 0x3333, 0xffff},
        {"#111122223333", 0x1111, 0x2222, 0x3333, 0xffff},
        {"Red", 0xffff, 0, 0, 0xffff},
    };
    for (const auto &c : cases) {
        VeltoColor color;
        // Zero is not expected by any row, so the opaque 0xffff has to be written by the parser
        // even when the spec has no alpha digits.
        guint16 alpha = 0;
        ASSERT_TRUE(velto_color_parse_with_alpha(&color, &alpha, c.spec)) << c.spec;
        EXPECT_EQ(color.red, c.red) << c.spec;
        EXPECT_EQ(color.green, c.green) << c.spec;
        EXPECT_EQ(color.blue, c.blue) << c.spec;
        EXPECT_EQ(alpha, c.alpha) << c.spec;
    }
    // 5, 7 and 10 digits fit neither three nor four channels; "#ggg8" has a valid length but bad
    // digits. Alpha must keep its 7 on failure.
    for (const char *spec : {"#12345", "#1234567", "#1234567890", "#ggg8", "", "#"}) {
        guint16 alpha = 7;
        EXPECT_FALSE(velto_color_parse_with_alpha(nullptr, &alpha, spec)) << spec;
        EXPECT_EQ(alpha, 7) << spec;
    }
    // Without alpha, four and eight digits stay invalid.
    EXPECT_FALSE(velto_color_parse(nullptr, "#f008"));
    EXPECT_FALSE(velto_color_parse(nullptr, "#ff000080"));
    // The spec refused just above is accepted here, and both outputs may be null.
    EXPECT_TRUE(velto_color_parse_with_alpha(nullptr, nullptr, "#ff000080"));
}
