// SPDX-License-Identifier: MIT
// The registered enumerations and velto_parse_enum.
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Gets the list of nicks by failing on purpose: a text that matches nothing makes velto_parse_enum
// hand back the accepted nicks joined by slashes. Warnings are off, so the failure stays silent.
std::string possible_values(GType type)
{
    char *possible = nullptr;
    EXPECT_FALSE(velto_parse_enum(type, "no such value", nullptr, FALSE, &possible));
    // Building a std::string from a null pointer is undefined, so a missing list becomes a visible
    // text instead. The list is copied before it is freed, since the caller owns it.
    std::string s = possible ? possible : "(null)";
    g_free(possible);
    return s;
}

// Comparing the whole joined string pins three things at once: the spelling of each nick, its
// place in the order and that no value is missing or extra. Adding an enum value therefore means
// extending its row here.
TEST(Enums, TypesNamesAndNicksInValueOrder)
{
    const struct {
        GType type;
        const char *name, *nicks;
    } cases[] = {
        {VELTO_TYPE_ALIGNMENT, "VeltoAlignment", "left/center/right"},
        {VELTO_TYPE_WRAP_MODE, "VeltoWrapMode", "word/char/word-char"},
        {VELTO_TYPE_ELLIPSIZE_MODE, "VeltoEllipsizeMode", "none/start/middle/end"},
        {VELTO_TYPE_GRAVITY, "VeltoGravity", "south/east/north/west/auto"},
        {VELTO_TYPE_GRAVITY_HINT, "VeltoGravityHint", "natural/strong/line"},
        {VELTO_TYPE_DIRECTION, "VeltoDirection", "ltr/rtl"},
        {VELTO_TYPE_STYLE, "VeltoStyle", "normal/oblique/italic"},
        {VELTO_TYPE_VARIANT, "VeltoVariant",
         "normal/small-caps/all-small-caps/petite-caps/all-petite-caps/unicase/title-caps"},
        {VELTO_TYPE_WEIGHT, "VeltoWeight",
         "thin/ultralight/light/semilight/book/normal/medium/semibold/bold/ultrabold/heavy/"
         "ultraheavy"},
        {VELTO_TYPE_STRETCH, "VeltoStretch",
         "ultra-condensed/extra-condensed/condensed/semi-condensed/normal/semi-expanded/expanded/"
         "extra-expanded/ultra-expanded"},
        {VELTO_TYPE_UNDERLINE, "VeltoUnderline", "none/single/double/low/error"},
        {VELTO_TYPE_FONT_MASK, "VeltoFontMask",
         "family/style/variant/weight/stretch/size/gravity/variations"},
        {VELTO_TYPE_OVERLINE, "VeltoOverline", "none/single"},
        {VELTO_TYPE_BASELINE_SHIFT, "VeltoBaselineShift", "subscript/none/superscript"},
        {VELTO_TYPE_FONT_SCALE, "VeltoFontScale", "none/superscript/subscript/small-caps"},
        {VELTO_TYPE_TEXT_TRANSFORM, "VeltoTextTransform", "none/lowercase/uppercase/capitalize"},
        {VELTO_TYPE_SHOW_FLAGS, "VeltoShowFlags", "none/spaces/line-breaks/ignorables"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(g_type_name(c.type), c.name);
        EXPECT_EQ(possible_values(c.type), c.nicks) << c.name;
    }
    // Flags and enums have different class structures in GObject, so the parser has to tell them
    // apart; the rows above and below use both kinds.
    EXPECT_TRUE(G_TYPE_IS_FLAGS(VELTO_TYPE_FONT_MASK));
    EXPECT_TRUE(G_TYPE_IS_ENUM(VELTO_TYPE_GRAVITY));
}

// A text is accepted if it is a whole nick in any case, or a whole number that is a registered
// value. Thus "700" is a weight but "701" is not, and "-1" is a script (the invalid code) but no
// alignment. Prefixes such as "lef", trailing characters as in "1x" and leading blanks are
// refused.
TEST(Enums, ParseNicksAndNumbers)
{
    const struct {
        GType type;
        const char *text;
        bool ok;
        int value;
    } cases[] = {
        {VELTO_TYPE_ALIGNMENT, "center", true, VELTO_ALIGN_CENTER},
        {VELTO_TYPE_ALIGNMENT, "CENTER", true, VELTO_ALIGN_CENTER},
        {VELTO_TYPE_ALIGNMENT, "Right", true, VELTO_ALIGN_RIGHT},
        {VELTO_TYPE_ALIGNMENT, "2", true, 2},
        {VELTO_TYPE_ALIGNMENT, "3", false, 0},
        {VELTO_TYPE_ALIGNMENT, "-1", false, 0},
        {VELTO_TYPE_ALIGNMENT, "1x", false, 0},
        {VELTO_TYPE_ALIGNMENT, " left", false, 0},
        {VELTO_TYPE_ALIGNMENT, "lef", false, 0},
        {VELTO_TYPE_ALIGNMENT, "", false, 0},
        {VELTO_TYPE_WRAP_MODE, "word-char", true, VELTO_WRAP_WORD_CHAR},
        {VELTO_TYPE_ELLIPSIZE_MODE, "middle", true, VELTO_ELLIPSIZE_MIDDLE},
        {VELTO_TYPE_GRAVITY, "auto", true, VELTO_GRAVITY_AUTO},
        {VELTO_TYPE_GRAVITY_HINT, "line", true, VELTO_GRAVITY_HINT_LINE},
        {VELTO_TYPE_WEIGHT, "bold", true, VELTO_WEIGHT_BOLD},
        {VELTO_TYPE_BASELINE_SHIFT, "Superscript", true, VELTO_BASELINE_SHIFT_SUPERSCRIPT},
        {VELTO_TYPE_SHOW_FLAGS, "line-breaks", true, VELTO_SHOW_LINE_BREAKS},
        {VELTO_TYPE_WEIGHT, "700", true, 700},
        {VELTO_TYPE_WEIGHT, "701", false, 0},
        {VELTO_TYPE_STRETCH, "Semi-Expanded", true, VELTO_STRETCH_SEMI_EXPANDED},
        {VELTO_TYPE_FONT_MASK, "size", true, VELTO_FONT_MASK_SIZE},
        {VELTO_TYPE_FONT_MASK, "32", true, 32},
        {VELTO_TYPE_SCRIPT, "invalid-code", true, G_UNICODE_SCRIPT_INVALID_CODE},
        {VELTO_TYPE_SCRIPT, "common", true, 0},
        {VELTO_TYPE_SCRIPT, "inherited", true, 1},
        {VELTO_TYPE_SCRIPT, "arabic", true, 2},
        {VELTO_TYPE_SCRIPT, "han", true, G_UNICODE_SCRIPT_HAN},
        {VELTO_TYPE_SCRIPT, "-1", true, -1},
    };
    for (const auto &c : cases) {
        // A value that no row expects, so the failing rows can show that the output was not
        // touched.
        int value = 12345;
        char *possible = nullptr;
        // gboolean is an int, so it is cast to bool before being compared with the expected
        // result.
        EXPECT_EQ((bool) velto_parse_enum(c.type, c.text, &value, FALSE, &possible), c.ok)
            << g_type_name(c.type) << " " << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(possible, nullptr) << c.text;
        } else {
            EXPECT_EQ(value, 12345) << c.text;
            EXPECT_NE(possible, nullptr) << c.text;
        }
        // The list is allocated only on failure; g_free ignores null, so one call serves both
        // outcomes.
        g_free(possible);
    }
    // Null text is a plain failure, and the value and list outputs can each be left out.
    EXPECT_FALSE(velto_parse_enum(VELTO_TYPE_ALIGNMENT, nullptr, nullptr, FALSE, nullptr));
    EXPECT_TRUE(velto_parse_enum(VELTO_TYPE_ALIGNMENT, "left", nullptr, FALSE, nullptr));
}

// The script enum must carry the same values and nicks as GLib's, while its value names have their
// own prefix.
TEST(Enums, ScriptMirrorsGLib)
{
    // The value tables belong to the type classes, so both references are held until the last
    // lookup and dropped at the end.
    auto *ours = (GEnumClass *) g_type_class_ref(VELTO_TYPE_SCRIPT);
    auto *glib = (GEnumClass *) g_type_class_ref(G_TYPE_UNICODE_SCRIPT);
    EXPECT_STREQ(g_type_name(VELTO_TYPE_SCRIPT), "VeltoScript");
    ASSERT_EQ(ours->n_values, glib->n_values);
    for (guint i = 0; i < glib->n_values; i++) {
        // Looking up by value rather than by index leaves the order of the tables free. With equal
        // counts, finding each GLib value is enough to show that none is missing.
        GEnumValue *v = g_enum_get_value(ours, glib->values[i].value);
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->value_nick, glib->values[i].value_nick);
    }
    EXPECT_STREQ(g_enum_get_value(ours, G_UNICODE_SCRIPT_LATIN)->value_name, "VELTO_SCRIPT_LATIN");
    // rfind with position 0 tests only the start of the string: it gives 0 for a matching prefix
    // and npos otherwise. The invalid code comes first because its value is -1.
    EXPECT_EQ(possible_values(VELTO_TYPE_SCRIPT).rfind("invalid-code/common/inherited/arabic/", 0),
              0u);
    g_type_class_unref(ours);
    g_type_class_unref(glib);
}

// Kept at namespace scope because the log callback ignores its user data pointer.
int warnings = 0;

// Has the signature of a GLogFunc. It takes the place of the default handler, so the expected
// warning is counted and not printed.
void count_warning(const char *, GLogLevelFlags, const char *, gpointer)
{
    warnings++;
}

TEST(Enums, WarnLogsOnlyOnFailure)
{
    // A null domain is GLib's default one, so only warnings logged without a domain of their own
    // reach this handler.
    guint handler = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, count_warning, nullptr);
    warnings = 0;
    EXPECT_FALSE(velto_parse_enum(VELTO_TYPE_WRAP_MODE, "wrod", nullptr, TRUE, nullptr));
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(velto_parse_enum(VELTO_TYPE_WRAP_MODE, "word", nullptr, TRUE, nullptr));
    EXPECT_FALSE(velto_parse_enum(VELTO_TYPE_WRAP_MODE, "wrod", nullptr, FALSE, nullptr));
    // Still 1: neither the success with warnings on nor the failure with warnings off has logged.
    EXPECT_EQ(warnings, 1);
    // Handlers are global to the process, so this one must go before other tests run.
    g_log_remove_handler(nullptr, handler);
}

} // namespace
