// SPDX-License-Identifier: MIT
// Font descriptions: fields, the text form and its round trip.
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Lets unique_ptr release a description with the library's own function; no test has to free one
// by hand, even when an ASSERT returns early.
struct DescFree {
    void operator()(VeltoFontDescription *d) const { velto_font_description_free(d); }
};
using Desc = std::unique_ptr<VeltoFontDescription, DescFree>;

// The caller of the library function owns the new description, so it goes straight into a Desc.
Desc parse(const char *s)
{
    return Desc(velto_font_description_from_string(s));
}

// Copies the allocated text into a std::string and frees the original, so results can be compared
// and streamed without tracking ownership.
std::string print(const VeltoFontDescription *d)
{
    char *s = velto_font_description_to_string(d);
    std::string out = s;
    g_free(s);
    return out;
}

// One bit per field, held as unsigned so that rows can combine them with | without casting back to
// the enum type.
constexpr unsigned F = VELTO_FONT_MASK_FAMILY, ST = VELTO_FONT_MASK_STYLE,
                   V = VELTO_FONT_MASK_VARIANT, W = VELTO_FONT_MASK_WEIGHT,
                   SR = VELTO_FONT_MASK_STRETCH, SZ = VELTO_FONT_MASK_SIZE,
                   G = VELTO_FONT_MASK_GRAVITY;

// The words after the family are read from the end: first a size, then style words for as long as
// they are known, and what is left is the family. In "Sans 12 Bold" the 12 is not the last word,
// so it stays in the family. A comma closes the family, which is why "Bold," is a family and "Bold
// 12" has none. When two words set the same field the later one wins: "Thin Light" gives Light.
TEST(FontDescription, ParseAndPrint)
{
    const struct {
        const char *in;
        // Names in a comma list are trimmed and empty ones dropped, while blanks inside a name are
        // kept, as in "Sans   Mono".
        const char *family; // nullptr: unset
        // A word can set a field to its default: "South" sets the gravity bit although the value
        // is the same as when unset. "Normal" alone sets no bit at all.
        unsigned mask;
        // Sizes are stored in 1/1024 units and rounded: 12.5 gives 12800, and 12.34567 gives
        // 12641.97, so 12642. 2097152 times 1024 is 2 to the power 31, one more than an int holds,
        // so that size is dropped. A word such as "-5" is still taken off the family, whereas
        // "nan" or "1e400" remains part of it.
        int size;
        // Set by the px suffix. The scale does not change: 20px is also 20 times 1024, or 20480,
        // so this flag alone tells the two kinds of size apart.
        bool absolute;
        // Fields come out in a fixed order with their standard spelling, and default values are
        // left out. A size of 0 is printed, since it differs from no size. If the last words of
        // the family could be taken for a style or a size, a comma is added: "Foo Bold, 12".
        const char *canonical;
    } cases[] = {
        {"", nullptr, 0, 0, false, ""},
        {"Sans", "Sans", F, 0, false, "Sans"},
        {"Sans 12", "Sans", F | SZ, 12288, false, "Sans 12"},
        {"Sans Bold 12", "Sans", F | W | SZ, 12288, false, "Sans Bold 12"},
        {"sans bold italic 12.5", "sans", F | ST | W | SZ, 12800, false, "sans Italic Bold 12.5"},
        {"DejaVu Sans, Noto Sans, 10", "DejaVu Sans,Noto Sans", F | SZ, 10240, false,
         "DejaVu Sans,Noto Sans 10"},
        {"Sans,  Serif,Bold", "Sans,Serif", F | W, 0, false, "Sans,Serif Bold"},
        {"Bold 12", nullptr, W | SZ, 12288, false, "Bold 12"},
        {"12", nullptr, SZ, 12288, false, "12"},
        {"Sans 20px", "Sans", F | SZ, 20480, true, "Sans 20px"},
        {"Sans 12.5PX", "Sans", F | SZ, 12800, true, "Sans 12.5px"},
        {"Sans Normal", "Sans", F, 0, false, "Sans"},
        {"Sans Regular Roman", "Sans", F | W | ST, 0, false, "Sans"},
        {"Sans semibold", "Sans", F | W, 0, false, "Sans Semi-Bold"},
        {"Sans SEMI-BOLD", "Sans", F | W, 0, false, "Sans Semi-Bold"},
        {"Sans Black", "Sans", F | W, 0, false, "Sans Heavy"},
        {"Sans Thin Light", "Sans", F | W, 0, false, "Sans Light"},
        {"Sans Small-Caps Condensed East 9", "Sans", F | V | SR | G | SZ, 9216, false,
         "Sans Small-Caps Condensed East 9"},
        {"Serif Oblique Ultra-Expanded North", "Serif", F | ST | SR | G, 0, false,
         "Serif Oblique Ultra-Expanded North"},
        {"Sans South", "Sans", F | G, 0, false, "Sans"},
        {"Sans Weight=450 11", "Sans", F | W | SZ, 11264, false, "Sans Weight=450 11"},
        {"Sans Book", "Sans", F | W, 0, false, "Sans Book"},
        {"Bold,", "Bold", F, 0, false, "Bold,"},
        {"Foo Bold, 12", "Foo Bold", F | SZ, 12288, false, "Foo Bold, 12"},
        {"Sans 12,", "Sans 12", F, 0, false, "Sans 12,"},
        {"Sans 12 Bold", "Sans 12", F | W, 0, false, "Sans 12, Bold"},
        {"Sans\tBold\t12", "Sans", F | W | SZ, 12288, false, "Sans Bold 12"},
        {"  Sans   Mono  ,  ", "Sans   Mono", F, 0, false, "Sans   Mono"},
        {",,,", nullptr, 0, 0, false, ""},
        {"Sans .5", "Sans", F | SZ, 512, false, "Sans 0.5"},
        {"Sans 0.001", "Sans", F | SZ, 1, false, "Sans 0.001"},
        {"Sans 12.34567", "Sans", F | SZ, 12642, false, "Sans 12.346"},
        {"Sans 0", "Sans", F | SZ, 0, false, "Sans 0"},
        {"文泉驿微米黑 12", "文泉驿微米黑", F | SZ, 12288, false, "文泉驿微米黑 12"},
        // Sizes that are no finite, non-negative number that fits stay unset.
        {"Sans -5", "Sans", F, 0, false, "Sans"},
        {"Sans 99999999999", "Sans", F, 0, false, "Sans"},
        {"Sans 2097152", "Sans", F, 0, false, "Sans"},
        {"Sans nan", "Sans nan", F, 0, false, "Sans nan"},
        {"Sans inf", "Sans inf", F, 0, false, "Sans inf"},
        {"Sans 1e400", "Sans 1e400", F, 0, false, "Sans 1e400"},
        {"Sans 1.2.3", "Sans 1.2.3", F, 0, false, "Sans 1.2.3"},
        {"Sans px", "Sans px", F, 0, false, "Sans px"},
        {"Sans Weight=0", "Sans Weight=0", F, 0, false, "Sans Weight=0"},
        {"Sans Weight=1001 12", "Sans Weight=1001", F | SZ, 12288, false, "Sans Weight=1001 12"},
    };
    for (const auto &c : cases) {
        Desc d = parse(c.in);
        // Even text that sets nothing yields a description, and the getters below need one.
        ASSERT_NE(d, nullptr) << c.in;
        // EXPECT_STREQ treats two null pointers as equal, so rows with an unset family need no
        // branch.
        EXPECT_STREQ(velto_font_description_get_family(d.get()), c.family) << c.in;
        EXPECT_EQ((unsigned) velto_font_description_get_set_fields(d.get()), c.mask) << c.in;
        EXPECT_EQ(velto_font_description_get_size(d.get()), c.size) << c.in;
        EXPECT_EQ((bool) velto_font_description_get_size_is_absolute(d.get()), c.absolute) << c.in;
        std::string printed = print(d.get());
        EXPECT_EQ(printed, c.canonical) << c.in;
        Desc back = parse(printed.c_str());
        // Compared by equality and not by mask: "Sans South" sets the gravity bit, but prints as
        // "Sans", which reads back without it.
        EXPECT_TRUE(velto_font_description_equal(d.get(), back.get())) << c.in << " -> " << printed;
        // Printing must settle after one pass, so the canonical text prints as itself.
        EXPECT_EQ(print(back.get()), printed) << c.in;
    }
    // A null string is read as a description with no field set.
    Desc null_desc(velto_font_description_from_string(nullptr));
    EXPECT_EQ(velto_font_description_get_set_fields(null_desc.get()), 0);
}

// The table above checks which fields are set; this checks the values the words give. 7.25 times
// 1024 is 7424.
TEST(FontDescription, FieldValuesFromWords)
{
    Desc d = parse("Sans Italic Small-Caps Ultra-Bold Semi-Condensed West 7.25px");
    EXPECT_EQ(velto_font_description_get_style(d.get()), VELTO_STYLE_ITALIC);
    EXPECT_EQ(velto_font_description_get_variant(d.get()), VELTO_VARIANT_SMALL_CAPS);
    EXPECT_EQ(velto_font_description_get_weight(d.get()), VELTO_WEIGHT_ULTRABOLD);
    EXPECT_EQ(velto_font_description_get_stretch(d.get()), VELTO_STRETCH_SEMI_CONDENSED);
    EXPECT_EQ(velto_font_description_get_gravity(d.get()), VELTO_GRAVITY_WEST);
    EXPECT_EQ(velto_font_description_get_size(d.get()), 7424);
    EXPECT_TRUE(velto_font_description_get_size_is_absolute(d.get()));

    // Getters of unset fields return the default instead of failing. Family has no default and
    // gives null, so callers must be ready for that.
    Desc empty(velto_font_description_new());
    EXPECT_EQ(velto_font_description_get_style(empty.get()), VELTO_STYLE_NORMAL);
    EXPECT_EQ(velto_font_description_get_weight(empty.get()), VELTO_WEIGHT_NORMAL);
    EXPECT_EQ(velto_font_description_get_stretch(empty.get()), VELTO_STRETCH_NORMAL);
    EXPECT_EQ(velto_font_description_get_gravity(empty.get()), VELTO_GRAVITY_SOUTH);
    EXPECT_EQ(velto_font_description_get_size(empty.get()), 0);
    EXPECT_EQ(velto_font_description_get_family(empty.get()), nullptr);
}

// Every field combination, odd families and every size up to 20 points
// read back equal from their text.
TEST(FontDescription, RoundTripOfBuiltDescriptions)
{
    // Most of these names imitate another part of the text: a style word at the end, a bare size,
    // a style word after a comma, a weight setting or a pixel size. They read back correctly only
    // if the printer separates them from the fields that follow.
    const char *families[] = {nullptr, "Sans", "Foo Bold", "12", "A,Italic", "Weight=300", "x 1px"};
    for (const char *family : families) {
        // The number is a set of three bits, not a VeltoVariant: 1 sets a weight, 2 a gravity and
        // 4 a style. Bit 4 also changes the weight from light to 455, so 5 means weight 455 and
        // oblique, while 3 means light and north.
        for (int variant = 0; variant < 8; variant++) {
            // A new description for each combination, so no field carries over from the one
            // before.
            Desc d(velto_font_description_new());
            velto_font_description_set_family(d.get(), family);
            if (variant & 1)
                velto_font_description_set_weight(d.get(), variant & 4 ? (VeltoWeight) 455
                                                                       : VELTO_WEIGHT_LIGHT);
            if (variant & 2)
                velto_font_description_set_gravity(d.get(), VELTO_GRAVITY_NORTH);
            if (variant & 4)
                velto_font_description_set_style(d.get(), VELTO_STYLE_OBLIQUE);
            // Without a family each size from 0 to 20480 is tried; the other names take steps of
            // 97 to save time. The step must stay odd: 0, 97, 194 alternate between even and odd,
            // and the parity below picks the kind of size.
            for (int size = 0; size <= 20 * 1024; size += (family ? 97 : 1)) {
                if (size & 1)
                    velto_font_description_set_absolute_size(d.get(), size);
                else
                    velto_font_description_set_size(d.get(), size);
                // Three decimals are not enough for every size. 64 units are 0.0625 points;
                // printed as 0.063 they would read back as 64.5 units and round to 65.
                std::string text = print(d.get());
                Desc back = parse(text.c_str());
                // Ends the test at the first mismatch, as the loops make well over a hundred
                // thousand comparisons.
                ASSERT_TRUE(velto_font_description_equal(d.get(), back.get())) << text;
            }
        }
    }
}

// Families compare without regard to case, and a field set to its default equals an unset one.
// Size is stricter: 0 differs from unset, and 12 differs from 12px.
TEST(FontDescription, Equality)
{
    const struct {
        const char *a, *b;
        bool equal;
    } cases[] = {
        {"Sans 12", "sans 12", true},
        {"Sans", "Sans Normal Roman Regular", true},
        {"Sans", "Serif", false},
        {"Sans", "", false},
        {"Sans 12", "Sans", false},
        {"Sans 12", "Sans 12px", false},
        {"Sans 0", "Sans", false},
        {"Sans Bold", "Sans Heavy", false},
        {"Sans, Serif", "Sans,Serif", true},
    };
    for (const auto &c : cases) {
        Desc a = parse(c.a), b = parse(c.b);
        EXPECT_EQ((bool) velto_font_description_equal(a.get(), b.get()), c.equal)
            << c.a << " / " << c.b;
        // Equal descriptions must share a hash, so the hash has to ignore case and default values
        // just as equality does. Unequal ones may collide, so nothing is checked for them.
        if (c.equal) {
            EXPECT_EQ(velto_font_description_hash(a.get()), velto_font_description_hash(b.get()))
                << c.a;
        }
    }
    // Null equals null but no description.
    EXPECT_TRUE(velto_font_description_equal(nullptr, nullptr));
    Desc a = parse("Sans");
    EXPECT_FALSE(velto_font_description_equal(a.get(), nullptr));
}

// Without replace, only fields the base has not set are filled in: "Sans 12" with "Serif Bold 20"
// gains just the weight. With replace, each field set in the second wins and the rest of the base
// stays. The kind of size goes with its value, so "Sans 12px" with "10" becomes "Sans 10".
TEST(FontDescription, Merge)
{
    const struct {
        const char *base, *merge;
        bool replace;
        const char *result;
    } cases[] = {
        {"Sans 12", "Serif Bold 20", false, "Sans Bold 12"},
        {"Sans 12", "Serif Bold 20", true, "Serif Bold 20"},
        {"", "Serif Italic 20px", false, "Serif Italic 20px"},
        {"Sans Light", "Bold", false, "Sans Light"},
        {"Sans Light", "Bold", true, "Sans Bold"},
        {"Sans 12px", "10", true, "Sans 10"},
    };
    for (const auto &c : cases) {
        Desc base = parse(c.base), merge = parse(c.merge);
        velto_font_description_merge(base.get(), merge.get(), c.replace);
        EXPECT_EQ(print(base.get()), c.result) << c.base << " + " << c.merge;
    }
    Desc base = parse("Sans");
    // Merging null changes nothing, even with replace on.
    velto_font_description_merge(base.get(), nullptr, TRUE);
    EXPECT_EQ(print(base.get()), "Sans");
}

TEST(FontDescription, UnsetFields)
{
    Desc d = parse("Sans Bold Italic East 12");
    // 32 is the size bit, given as a plain number, so only the 12 disappears from the text.
    velto_font_description_unset_fields(d.get(), (VeltoFontMask) 32);
    EXPECT_EQ(print(d.get()), "Sans Italic Bold East");
    // Combining enum values with | gives an integer in C++, hence the cast back to the mask type.
    velto_font_description_unset_fields(
        d.get(), (VeltoFontMask) (VELTO_FONT_MASK_FAMILY | VELTO_FONT_MASK_WEIGHT));
    EXPECT_EQ(print(d.get()), "Italic East");
    // The weight was bold; once unset, the getter falls back to the default.
    EXPECT_EQ(velto_font_description_get_weight(d.get()), VELTO_WEIGHT_NORMAL);
    EXPECT_EQ(velto_font_description_get_family(d.get()), nullptr);
}

TEST(FontDescription, SettersAndCopies)
{
    Desc d(velto_font_description_new());
    // The setter tidies the list as the parser does: outer blanks and the empty item go.
    velto_font_description_set_family(d.get(), " DejaVu Sans , ,Noto Sans ");
    EXPECT_STREQ(velto_font_description_get_family(d.get()), "DejaVu Sans,Noto Sans");
    velto_font_description_set_family(d.get(), nullptr);
    EXPECT_EQ(velto_font_description_get_set_fields(d.get()), 0);

    velto_font_description_set_gravity(d.get(), VELTO_GRAVITY_EAST);
    // Auto is not stored as a gravity. It clears the field, so the mask falls back to 0.
    velto_font_description_set_gravity(d.get(), VELTO_GRAVITY_AUTO);
    EXPECT_EQ(velto_font_description_get_set_fields(d.get()), 0);

    // The argument is a double and is rounded to the nearest unit: 15.4 times 1024 is 15769.6,
    // stored as 15770.
    velto_font_description_set_absolute_size(d.get(), 15.4 * 1024);
    EXPECT_EQ(velto_font_description_get_size(d.get()), 15770);
    EXPECT_TRUE(velto_font_description_get_size_is_absolute(d.get()));
    // Setting a size in points also clears the absolute flag left by the call above.
    velto_font_description_set_size(d.get(), 10240);
    EXPECT_FALSE(velto_font_description_get_size_is_absolute(d.get()));

    Desc copy(velto_font_description_copy(d.get()));
    EXPECT_TRUE(velto_font_description_equal(d.get(), copy.get()));
    // Changes the copy to show that the original does not follow.
    velto_font_description_set_size(copy.get(), 1);
    EXPECT_EQ(velto_font_description_get_size(d.get()), 10240);
    EXPECT_EQ(velto_font_description_copy(nullptr), nullptr);
    velto_font_description_free(nullptr);

    // Held as a raw pointer because it has to go back through g_boxed_free and not the Desc
    // deleter.
    auto *boxed = (VeltoFontDescription *) g_boxed_copy(VELTO_TYPE_FONT_DESCRIPTION, d.get());
    EXPECT_TRUE(velto_font_description_equal(d.get(), boxed));
    g_boxed_free(VELTO_TYPE_FONT_DESCRIPTION, boxed);
}

// Odd input never crashes and always prints something that reads back equal.
TEST(FontDescription, OddInputIsStable)
{
    // clang-format off
    const char *inputs[] = {
        "\xff\xfe", ",", " ", "px", "-", "+1", "1.", ".", "..5", "1e5", "0x10", "Sans 12 12 12",
        "Sans,,,12", ", Bold", "Bold Bold Bold", "Weight=", "Weight=abc", "Sans 9999999.999",
        "Sans 2097151.999", "Sans -0",
    };
    // clang-format on
    for (const char *in : inputs) {
        // No particular fields are expected here, only that the text reads back equal.
        // "2097151.999" is the upper edge: times 1024 it rounds to 2147483647, the largest int,
        // and its printed form must not step over that.
        Desc d = parse(in);
        std::string text = print(d.get());
        Desc back = parse(text.c_str());
        EXPECT_TRUE(velto_font_description_equal(d.get(), back.get())) << in << " -> " << text;
    }
}

} // namespace

namespace {

// Turns the null of an unset field into a text that can be compared. The string still belongs to
// the description, so it is copied and not freed.
std::string variations_of(const VeltoFontDescription *d)
{
    const char *v = velto_font_description_get_variations(d);
    return v ? v : "(unset)";
}

} // namespace

// A last word starting with @ is taken off before the size. If it is well formed it sets the
// variations, otherwise it is dropped. Followed by a comma or another word, it is no longer last
// and stays in the family.
TEST(FontDescription, VariationsAreTheLastWord)
{
    // Each item is a four-character tag, an equals sign and a plain decimal without exponent.
    // Numbers are normalised: "+087.5" becomes 87.5 and "-0" becomes 0. A repeated tag keeps its
    // first place with its last value, so "wght=1,wght=2,opsz=0.0" reads as "wght=2,opsz=0".
    const struct {
        const char *in;
        const char *family;     // nullptr: unset
        const char *variations; // as read back, "(unset)" when not set
        const char *canonical;
    } cases[] = {
        {"Inter 20 @wght=650", "Inter", "wght=650", "Inter 20 @wght=650"},
        {"Inter Variable 12 @wght=650,opsz=14", "Inter Variable", "wght=650,opsz=14",
         "Inter Variable 12 @wght=650,opsz=14"},
        {"Inter Bold @slnt=-10.50,wdth=+087.5", "Inter", "slnt=-10.5,wdth=87.5",
         "Inter Bold @slnt=-10.5,wdth=87.5"},
        {"A, B Italic 9 @wght=1,wght=2,opsz=0.0", "A,B", "wght=2,opsz=0",
         "A,B Italic 9 @wght=2,opsz=0"},
        {"@wght=300", nullptr, "wght=300", "@wght=300"},
        {"Sans 12 @XOPQ=-0", "Sans", "XOPQ=0", "Sans 12 @XOPQ=0"},
        // Not of the form: ignored, never part of the family.
        {"Inter 20 @wght", "Inter", "(unset)", "Inter 20"},
        {"Inter 20 @wgh=1", "Inter", "(unset)", "Inter 20"},
        {"Inter 20 @wght=1e3", "Inter", "(unset)", "Inter 20"},
        {"Inter 20 @wght=1,", "Inter 20 @wght=1", "(unset)", "Inter 20 @wght=1,"},
        {"Inter 20 @", "Inter", "(unset)", "Inter 20"},
        // Only the last word counts.
        {"Inter @wght=1 20", "Inter @wght=1", "(unset)", "Inter @wght=1, 20"},
        {"Foo @bar,", "Foo @bar", "(unset)", "Foo @bar,"},
    };
    for (const auto &c : cases) {
        Desc d = parse(c.in);
        if (c.family)
            EXPECT_STREQ(velto_font_description_get_family(d.get()), c.family) << c.in;
        else
            EXPECT_EQ(velto_font_description_get_family(d.get()), nullptr) << c.in;
        EXPECT_EQ(variations_of(d.get()), c.variations) << c.in;
        // The mask bit and the getter have to agree: the bit is set exactly when there is a string
        // to return.
        EXPECT_EQ((velto_font_description_get_set_fields(d.get()) & VELTO_FONT_MASK_VARIATIONS) !=
                      0,
                  std::string(c.variations) != "(unset)")
            << c.in;
        std::string printed = print(d.get());
        EXPECT_EQ(printed, c.canonical) << c.in;
        Desc again = parse(printed.c_str());
        EXPECT_TRUE(velto_font_description_equal(d.get(), again.get())) << c.in;
        EXPECT_EQ(velto_font_description_hash(d.get()), velto_font_description_hash(again.get()));
    }
}

TEST(FontDescription, VariationsSetterMergeAndEquality)
{
    // Callers may pass mask bits as plain numbers, so the value itself is part of the interface.
    EXPECT_EQ(VELTO_FONT_MASK_VARIATIONS, 128);
    Desc d = parse("Inter 12");
    // The setter allows blanks around tags, numbers and commas and stores the compact form.
    velto_font_description_set_variations(d.get(), " wght = 650 , opsz=14 ");
    EXPECT_EQ(variations_of(d.get()), "wght=650,opsz=14");
    velto_font_description_set_variations(d.get(), "wght=abc"); // refused: unchanged
    EXPECT_EQ(variations_of(d.get()), "wght=650,opsz=14");
    EXPECT_EQ(print(d.get()), "Inter 12 @wght=650,opsz=14");

    Desc copy(velto_font_description_copy(d.get()));
    EXPECT_TRUE(velto_font_description_equal(d.get(), copy.get()));
    // One different axis value is enough to make two descriptions unequal.
    velto_font_description_set_variations(copy.get(), "wght=651,opsz=14");
    EXPECT_FALSE(velto_font_description_equal(d.get(), copy.get()));

    Desc base = parse("Sans @wght=300");
    Desc other = parse("Serif @opsz=9");
    velto_font_description_merge(base.get(), other.get(), FALSE);
    EXPECT_EQ(print(base.get()), "Sans @wght=300");
    // Variations merge as one field, not axis by axis: the result has opsz=9 only, and wght=300 is
    // gone.
    velto_font_description_merge(base.get(), other.get(), TRUE);
    EXPECT_EQ(print(base.get()), "Serif @opsz=9");
    Desc plain = parse("Mono");
    // Without replace, a base that has no variations still takes those of the other.
    velto_font_description_merge(plain.get(), other.get(), FALSE);
    EXPECT_EQ(print(plain.get()), "Mono @opsz=9");

    velto_font_description_unset_fields(d.get(), VELTO_FONT_MASK_VARIATIONS);
    EXPECT_EQ(print(d.get()), "Inter 12");
    // Null clears the field; the getter then returns null, as it also does for a null description.
    velto_font_description_set_variations(base.get(), nullptr);
    EXPECT_EQ(velto_font_description_get_variations(base.get()), nullptr);
    velto_font_description_set_variations(base.get(), "");
    EXPECT_EQ(velto_font_description_get_set_fields(base.get()) & VELTO_FONT_MASK_VARIATIONS, 0);
    EXPECT_EQ(velto_font_description_get_variations(nullptr), nullptr);
}

// Style words match without regard to case or hyphens, so "allpetitecaps" is found and printed as
// "All-Petite-Caps". The variant is printed before the weight, whatever the order in the input.
TEST(FontDescription, VariantWords)
{
    const struct {
        const char *in;
        VeltoVariant variant;
        const char *canonical;
    } cases[] = {
        {"Sans Small-Caps", VELTO_VARIANT_SMALL_CAPS, "Sans Small-Caps"},
        {"Sans all-small-caps 12", VELTO_VARIANT_ALL_SMALL_CAPS, "Sans All-Small-Caps 12"},
        {"Sans Petite-Caps", VELTO_VARIANT_PETITE_CAPS, "Sans Petite-Caps"},
        {"Sans allpetitecaps", VELTO_VARIANT_ALL_PETITE_CAPS, "Sans All-Petite-Caps"},
        {"Sans Unicase", VELTO_VARIANT_UNICASE, "Sans Unicase"},
        {"Sans Bold Title-Caps", VELTO_VARIANT_TITLE_CAPS, "Sans Title-Caps Bold"},
    };
    for (const auto &c : cases) {
        Desc d = parse(c.in);
        EXPECT_EQ(velto_font_description_get_variant(d.get()), c.variant) << c.in;
        EXPECT_EQ(print(d.get()), c.canonical) << c.in;
    }
}
