// SPDX-License-Identifier: MIT
// The attribute table (see attribute-table.hh): the readers of span
// attribute values, the effects of attributes on styles, and the rows.
#include "base/attribute-table.hh"

#include "base/ascii-number.hh"
#include "base/feature-strings.hh"
#include "base/style.hh"
#include "base/units.hh"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace velto {

// ------------------------------------------------------------ markup values

static bool parse_int(const char *value, int *out)
{
    gint64 v;
    // The bounds passed here are the limits of int, so the cast below loses nothing.
    if (!parse_ascii_integer(value, true, G_MININT, G_MAXINT, &v))
        return false;
    *out = (int) v;
    return true;
}

// Matches the whole text without regard to ASCII case and without trimming: "YES" gives 1, while "
// yes" is refused. A refused value leaves *out as it was.
static bool parse_boolean(const char *value, int *out)
{
    for (const char *t : {"true", "yes", "1"}) {
        if (g_ascii_strcasecmp(value, t) == 0)
            return *out = 1, true;
    }
    for (const char *f : {"false", "no", "0"}) {
        if (g_ascii_strcasecmp(value, f) == 0)
            return *out = 0, true;
    }
    return false;
}

// A positive size in layout units: "12pt" (points) or a number of
// points * VELTO_SCALE.
static bool parse_size(const char *value, int *out)
{
    size_t n = strlen(value);
    // The length test keeps a bare "pt" out of this branch, since no number would be left in front
    // of the unit.
    if (n > 2 && g_ascii_strcasecmp(value + n - 2, "pt") == 0) {
        std::string number(value, n - 2);
        char *end = nullptr;
        double points = g_ascii_strtod(number.c_str(), &end);
        // The first character must be a digit because g_ascii_strtod would also take leading
        // blanks, a sign, "inf" or "nan". The number must reach the end of the text, so "12xpt" is
        // refused at the x.
        if (end == number.c_str() || *end || !g_ascii_isdigit(number[0]))
            return false;
        // Rounds to the nearest unit: at 1024 units to the point, "10.3pt" is 10547.2 and gives
        // 10547.
        double units = std::floor(points * VELTO_SCALE + 0.5);
        // Tested on the double, before the cast, because converting a double outside the range of
        // int is undefined. "0pt", and a size so small that it rounds to 0, end here too.
        if (!std::isfinite(units) || units <= 0 || units > G_MAXINT)
            return false;
        *out = (int) units;
        return true;
    }
    // Without the unit the number already counts layout units: "12288" is the same size as "12pt".
    return parse_int(value, out) && *out > 0;
}

// 65535 * percent / 100 for "N%", else 1 ... 65536 (65536 meaning opaque).
static bool parse_alpha(const char *value, int *out)
{
    size_t n = strlen(value);
    gint64 v;
    // "50%" gives 50 * 65535 / 100 = 32767 by integer division and "100%" gives 65535. "0%" is
    // raised from 0 to 1, so an alpha read here is never 0. The product is taken in 64 bits and
    // cannot overflow.
    if (n > 1 && value[n - 1] == '%') {
        std::string number(value, n - 1);
        if (!parse_ascii_integer(number.c_str(), false, 0, 100, &v))
            return false;
        *out = std::max(1, (int) (v * 65535 / 100));
        return true;
    }
    // 65536 is accepted but stored as 65535, because set_alpha casts the value to guint16, where
    // 65536 would wrap to 0.
    if (!parse_ascii_integer(value, false, 1, 65536, &v))
        return false;
    *out = (int) std::min<gint64>(v, 65535);
    return true;
}

// A signed number of points ("-2.5pt") in layout units.  A point counts
// VELTO_SCALE units, as rise and letter_spacing do: the parser knows no
// resolution, so line heights and shifts in points are not scaled by it.
static bool parse_points(const char *value, int *out)
{
    size_t n = strlen(value);
    if (n < 3 || g_ascii_strcasecmp(value + n - 2, "pt") != 0)
        return false;
    std::string number(value, n - 2);
    // Steps over one sign so that the test below sees the first digit: "-2.5pt" passes, "--2pt"
    // and ".5pt" do not. The conversion still starts at the sign.
    const char *digits = number.c_str() + (number[0] == '-' || number[0] == '+');
    if (!g_ascii_isdigit(*digits))
        return false;
    char *end = nullptr;
    // "-2.5pt" becomes floor(-2560 + 0.5) = -2560; adding the half before floor rounds negative
    // values to the nearest unit as well.
    double units = std::floor(g_ascii_strtod(number.c_str(), &end) * VELTO_SCALE + 0.5);
    // The range is checked before the cast to int. The two limits of int are themselves refused.
    if (*end || !std::isfinite(units) || units <= G_MININT || units >= G_MAXINT)
        return false;
    *out = (int) units;
    return true;
}

// Tells whether a colour was written with alpha digits, by counting the characters after '#' other
// than blanks. Four channels of one, two or four digits make 4, 8 or 16: "#f008" counts 4 and has
// an alpha, "#ff0000" counts 6 and has none. A colour name has no '#' and counts 0.
static bool has_alpha_digits(const char *value)
{
    while (*value == ' ' || *value == '\t')
        value++;
    size_t digits = 0;
    if (*value == '#')
        for (const char *c = value + 1; *c; c++)
            digits += *c != ' ' && *c != '\t';
    return digits == 4 || digits == 8 || digits == 16;
}

// The type must be one whose row has the kind Integer: copying, comparing and destroying an
// attribute pick the union member by that kind, not by what was stored.
static VeltoAttribute *int_attr(VeltoAttrType type, int value)
{
    VeltoAttribute *attr = attr_new(type);
    attr->value.integer = value;
    return attr;
}

static VeltoAttribute *color_attr(VeltoAttrType type, const VeltoColor &color)
{
    VeltoAttribute *attr = attr_new(type);
    attr->value.color = color;
    return attr;
}

// An integer value read by parse.
template <bool (*parse)(const char *, int *)>
static bool int_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    // Holds nothing until parse succeeds. As out is written after that, a refused value leaves it
    // untouched, which MarkupParse promises.
    int v;
    if (!parse(value, &v))
        return false;
    out.attr = int_attr(row.type, v);
    return true;
}

// The row supplies the enumeration, so one reader serves the rows that take plain nicks. Such a
// row must have enum_type set, as it is called without a test.
static bool enum_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    int v;
    if (!velto_parse_enum(row.enum_type(), value, &v, FALSE, nullptr))
        return false;
    out.attr = int_attr(row.type, v);
    return true;
}

// Flag nicks joined by '|'.
static bool flags_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    int flags = 0;
    char **words = g_strsplit(value, "|", -1);
    // g_strsplit returns an empty vector for an empty value. Without this test the loop would not
    // run and a value naming no flag would be accepted.
    bool ok = words[0] != nullptr;
    for (char **w = words; *w && ok; w++) {
        int flag = 0;
        // g_strstrip trims in place, which is fine on the split copies: "spaces | ignorables"
        // reads as two nicks. The first unknown nick ends the loop.
        ok = velto_parse_enum(row.enum_type(), g_strstrip(*w), &flag, FALSE, nullptr);
        flags |= flag;
    }
    // Freed before the outcome is looked at, so that a refused value releases the words too.
    g_strfreev(words);
    if (ok)
        out.attr = int_attr(row.type, flags);
    return ok;
}

// A number from 100 to 1000 is taken as it stands, so "350" works without a nick of its own. Other
// text, including a number outside that range, is left to the lookup among the nicks.
static bool weight_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    gint64 number;
    int weight;
    if (parse_ascii_integer(value, false, 100, 1000, &number))
        weight = (int) number;
    else if (!velto_parse_enum(row.enum_type(), value, &weight, FALSE, nullptr))
        return false;
    out.attr = int_attr(row.type, weight);
    return true;
}

// Tries points, then a plain integer, then a nick: "3pt" gives 3072 units, "3" gives 3 units. The
// forms end in the same integer, so add_baseline_shift can tell a nick from a distance by its
// value alone.
static bool baseline_shift_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    int shift;
    if (!parse_points(value, &shift) && !parse_int(value, &shift) &&
        !velto_parse_enum(row.enum_type(), value, &shift, FALSE, nullptr))
        return false;
    out.attr = int_attr(row.type, shift);
    return true;
}

// A factor, or points for the absolute line height.
static bool line_height_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    int units;
    // "20pt" gives 20480 units under the absolute type instead of the row's own. "0pt" fails here
    // and again below, where the number stops at the p.
    if (parse_points(value, &units) && units > 0) {
        out.attr = int_attr(VELTO_ATTR_ABSOLUTE_LINE_HEIGHT, units);
        return true;
    }
    char *end = nullptr;
    double factor = g_ascii_strtod(value, &end);
    // The digit test refuses an empty value, a sign and leading blanks, which g_ascii_strtod alone
    // would let through. The limit of 1000 is the one set_line_height clamps to.
    if (!g_ascii_isdigit(value[0]) || *end || !std::isfinite(factor) || factor <= 0 ||
        factor > 1000)
        return false;
    out.attr = attr_new(row.type);
    out.attr->value.real = factor;
    return true;
}

// Serves the colours of underlines, strikethroughs and overlines, which have no alpha type beside
// them; out.alpha stays as it was.
static bool color_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    VeltoColor c;
    if (!velto_color_parse(&c, value))
        return false;
    out.attr = color_attr(row.type, c);
    return true;
}

// A colour whose hexadecimal form may carry an alpha, which then sets the
// attribute of type Alpha.
template <VeltoAttrType Alpha>
static bool color_alpha_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    VeltoColor c;
    guint16 alpha;
    if (!velto_color_parse_with_alpha(&c, &alpha, value))
        return false;
    out.attr = color_attr(row.type, c);
    // An alpha attribute is made only when the text has alpha digits. "#f00" therefore adds none
    // and leaves an alpha set by another attribute in force. "#ff000000" has alpha 0, which is
    // stored as 1, as "0%" is by parse_alpha.
    if (has_alpha_digits(value))
        out.alpha = int_attr(Alpha, std::max<guint16>(alpha, 1));
    return true;
}

// Accepts any text. The attribute owns the copy, and velto_attribute_destroy frees it because the
// row's kind is String.
static bool string_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    out.attr = attr_new(row.type);
    out.attr->value.string = g_strdup(value);
    return true;
}

// Settings that cannot be read are refused, where attributes holding
// them skip them.
static bool features_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    // Filled only to learn whether the text can be read, then dropped. The attribute keeps the
    // text itself, and add_features parses it again for the style.
    std::vector<hb_feature_t> features;
    return parse_features(value, features) && string_value(row, value, out);
}

// The pointer is stored as returned and is not freed with the attribute, unlike a string or a font
// description.
static bool language_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    out.attr = attr_new(row.type);
    out.attr->value.language = velto_language_from_string(value);
    return true;
}

// Refuses no text. The description belongs to the attribute, and velto_attribute_destroy frees it.
static bool font_value(const AttrInfo &row, const char *value, MarkupValue &out)
{
    out.attr = attr_new(row.type);
    out.attr->value.font_desc = velto_font_description_from_string(value);
    return true;
}

// ------------------------------------------------------------ effects

// Sets the style's field from the value: a colour (the paint keeping its
// alpha), a boolean, a language, or an integer or enumeration.
template <auto Field>
static void set_field(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    // The reference has to be removed from the type of field: with it, none of the comparisons
    // below would match and a Paint would reach the integer cast.
    auto &field = s.*Field;
    using T = std::remove_reference_t<decltype(field)>;
    if constexpr (std::is_same_v<T, Paint>) {
        // Writes the colour and its flag, while set_alpha writes the alpha alone, so a colour and
        // an alpha attribute give the same paint in either order.
        field.has_color = true;
        field.color = a.value.color;
    } else if constexpr (std::is_same_v<T, bool>) {
        field = a.value.integer != 0;
    } else if constexpr (std::is_same_v<T, VeltoLanguage *>) {
        field = a.value.language;
    } else {
        // The cast is needed for enumeration fields, to which C++ does not convert an int by
        // itself.
        field = (T) a.value.integer;
    }
}

template <Paint Style::*Field>
static void set_alpha(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    (s.*Field).alpha = (guint16) a.value.integer;
}

// Left undefined, so that a setter of another shape than the one below fails to compile. The
// specialization finds the type of the setter's second parameter, which set_desc casts the integer
// to.
template <typename Setter>
struct SetterValue;
template <typename Value>
struct SetterValue<void (*)(VeltoFontDescription *, Value)> {
    using type = Value;
};

// Sets a field of the style's font description through its setter.
template <auto Set>
static void set_desc(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    Set(s.desc.get(), (typename SetterValue<decltype(Set)>::type) a.value.integer);
}

static void set_family(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    velto_font_description_set_family(s.desc.get(), a.value.string);
}

// Writes the same description as set_desc and set_family, so the order of the apply_attr calls
// matters among the three.
static void merge_font_desc(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    velto_font_description_merge(s.desc.get(), a.value.font_desc, TRUE);
}

// The flag is raised by a colour only: a background alpha goes through set_alpha and by itself
// does not give the style a background.
static void set_background(Style &s, StyleExtras &extras, const VeltoAttribute &a)
{
    s.has_background = true;
    set_field<&Style::background>(s, extras, a);
}

// Replaces the scale gathered so far instead of multiplying it: 1.2 followed by 2.0 leaves 2.0,
// not 2.4.
static void set_scale(Style &, StyleExtras &extras, const VeltoAttribute &a)
{
    extras.scale = a.value.real;
}

static void set_font_scale(Style &, StyleExtras &extras, const VeltoAttribute &a)
{
    extras.font_scale = (VeltoFontScale) a.value.integer;
}

// VELTO_GRAVITY_AUTO clears the flag, so an attribute with that value cancels a gravity applied
// before it. The hint below has no such value.
static void set_gravity(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    s.has_gravity = a.value.integer != VELTO_GRAVITY_AUTO;
    s.gravity = (VeltoGravity) a.value.integer;
}

static void set_gravity_hint(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    s.has_gravity_hint = true;
    s.gravity_hint = (VeltoGravityHint) a.value.integer;
}

static void set_line_height(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    // velto_attr_line_height_new stores its factor unchecked, so the range is enforced here: -1
    // gives 0 and 1500 gives 1000. The finite test comes first because std::clamp would hand a NaN
    // straight back.
    s.line_height = std::isfinite(a.value.real) ? std::clamp(a.value.real, 0.0, 1000.0) : 0;
}

// Negative heights become 0. The factor in s.line_height is a separate field and is left alone.
static void set_absolute_line_height(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    s.absolute_line_height = std::clamp(a.value.integer, 0, kUnitLimit);
}

// Adds to the style instead of replacing, so shifts covering the same text build up: 3072 and then
// 1024 units are handed to unit_add one after the other. Superscripts and subscripts are counted,
// each up to 64, and leave baseline_shift unchanged.
static void add_baseline_shift(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    int shift = a.value.integer;
    if (shift == VELTO_BASELINE_SHIFT_SUPERSCRIPT)
        s.superscripts = std::min(s.superscripts + 1, 64);
    else if (shift == VELTO_BASELINE_SHIFT_SUBSCRIPT)
        s.subscripts = std::min(s.subscripts + 1, 64);
    else
        s.baseline_shift = unit_add(s.baseline_shift, shift);
}

// Settings that cannot be read are skipped, as the markup parser refuses them.
static void add_features(Style &s, StyleExtras &, const VeltoAttribute &a)
{
    // The string is null in an attribute fresh from attr_new that was never given a value.
    if (a.value.string)
        parse_features(a.value.string, s.features);
}

// ------------------------------------------------------------ the rows

static const char boolean_values[] = "true or false";
static const char color_values[] = "a colour name or #rgb ... #rrrrggggbbbb";
static const char color_alpha_values[] = "a colour name or #rgb ... #rrrrggggbbbbaaaa";
static const char alpha_values[] = "a percentage or a number from 1 to 65536";

using K = ValueKind;

// In the order of VeltoAttrType.
// clang-format off
static constexpr AttrInfo rows[] = {
    {VELTO_ATTR_INVALID, K::Integer, {}, nullptr, nullptr, nullptr, nullptr},
    {VELTO_ATTR_LANGUAGE, K::Language, {"lang"}, language_value, "a language tag", nullptr,
     set_field<&Style::language>},
    {VELTO_ATTR_FAMILY, K::String, {"font_family", "face"}, string_value, "a family name",
     nullptr, set_family},
    {VELTO_ATTR_STYLE, K::Integer, {"style"}, enum_value, nullptr, velto_style_get_type,
     set_desc<velto_font_description_set_style>},
    {VELTO_ATTR_WEIGHT, K::Integer, {"weight"}, weight_value,
     "a weight name or a number from 100 to 1000", velto_weight_get_type,
     set_desc<velto_font_description_set_weight>},
    {VELTO_ATTR_VARIANT, K::Integer, {"variant"}, enum_value, nullptr, velto_variant_get_type,
     set_desc<velto_font_description_set_variant>},
    {VELTO_ATTR_STRETCH, K::Integer, {"stretch"}, enum_value, nullptr, velto_stretch_get_type,
     set_desc<velto_font_description_set_stretch>},
    {VELTO_ATTR_SIZE, K::Integer, {"size", "font_size"}, int_value<parse_size>,
     "a size in points such as 12pt, a number of 1024ths of a point, "
     "xx-small ... xx-large, smaller, larger or a percentage",
     nullptr, set_desc<velto_font_description_set_size>},
    {VELTO_ATTR_ABSOLUTE_SIZE, K::Integer, {}, nullptr, nullptr, nullptr,
     set_desc<velto_font_description_set_absolute_size>},
    {VELTO_ATTR_FONT_DESC, K::FontDesc, {"font", "font_desc"}, font_value,
     "a font description", nullptr, merge_font_desc},
    {VELTO_ATTR_FOREGROUND, K::Color, {"foreground", "fgcolor", "color"},
     color_alpha_value<VELTO_ATTR_FOREGROUND_ALPHA>, color_alpha_values, nullptr,
     set_field<&Style::fg>},
    {VELTO_ATTR_BACKGROUND, K::Color, {"background", "bgcolor"},
     color_alpha_value<VELTO_ATTR_BACKGROUND_ALPHA>, color_alpha_values, nullptr,
     set_background},
    {VELTO_ATTR_FOREGROUND_ALPHA, K::Integer, {"alpha", "fgalpha"}, int_value<parse_alpha>,
     alpha_values, nullptr, set_alpha<&Style::fg>},
    {VELTO_ATTR_BACKGROUND_ALPHA, K::Integer, {"bgalpha"}, int_value<parse_alpha>,
     alpha_values, nullptr, set_alpha<&Style::background>},
    {VELTO_ATTR_UNDERLINE, K::Integer, {"underline"}, enum_value, nullptr,
     velto_underline_get_type, set_field<&Style::underline>},
    {VELTO_ATTR_UNDERLINE_COLOR, K::Color, {"underline_color"}, color_value, color_values,
     nullptr, set_field<&Style::underline_paint>},
    {VELTO_ATTR_STRIKETHROUGH, K::Integer, {"strikethrough"}, int_value<parse_boolean>,
     boolean_values, nullptr, set_field<&Style::strikethrough>},
    {VELTO_ATTR_STRIKETHROUGH_COLOR, K::Color, {"strikethrough_color"}, color_value,
     color_values, nullptr, set_field<&Style::strikethrough_paint>},
    {VELTO_ATTR_RISE, K::Integer, {"rise"}, int_value<parse_int>, "an integer", nullptr,
     set_field<&Style::rise>},
    {VELTO_ATTR_SCALE, K::Real, {}, nullptr, nullptr, nullptr, set_scale},
    {VELTO_ATTR_LETTER_SPACING, K::Integer, {"letter_spacing"}, int_value<parse_int>,
     "an integer", nullptr, set_field<&Style::letter_spacing>},
    {VELTO_ATTR_FALLBACK, K::Integer, {"fallback"}, int_value<parse_boolean>, boolean_values,
     nullptr, set_field<&Style::fallback>},
    {VELTO_ATTR_GRAVITY, K::Integer, {"gravity"}, enum_value, nullptr, velto_gravity_get_type,
     set_gravity},
    {VELTO_ATTR_GRAVITY_HINT, K::Integer, {"gravity_hint"}, enum_value, nullptr,
     velto_gravity_hint_get_type, set_gravity_hint},
    {VELTO_ATTR_FONT_FEATURES, K::String, {"font_features"}, features_value,
     "OpenType feature settings separated by commas, such as smcp, -liga, liga=0 or cv01=2",
     nullptr, add_features},
    {VELTO_ATTR_OVERLINE, K::Integer, {"overline"}, enum_value, nullptr,
     velto_overline_get_type, set_field<&Style::overline>},
    {VELTO_ATTR_OVERLINE_COLOR, K::Color, {"overline_color"}, color_value, color_values,
     nullptr, set_field<&Style::overline_paint>},
    // Its markup also gives the absolute line height, in points.
    {VELTO_ATTR_LINE_HEIGHT, K::Real, {"line_height"}, line_height_value,
     "a factor such as 1.5 or points such as 20pt", nullptr, set_line_height},
    {VELTO_ATTR_ABSOLUTE_LINE_HEIGHT, K::Integer, {}, nullptr, nullptr, nullptr,
     set_absolute_line_height},
    {VELTO_ATTR_BASELINE_SHIFT, K::Integer, {"baseline_shift"}, baseline_shift_value,
     "superscript, subscript, none, points such as 3pt or an integer",
     velto_baseline_shift_get_type, add_baseline_shift},
    {VELTO_ATTR_FONT_SCALE, K::Integer, {"font_scale"}, enum_value, nullptr,
     velto_font_scale_get_type, set_font_scale},
    {VELTO_ATTR_TEXT_TRANSFORM, K::Integer, {"text_transform"}, enum_value, nullptr,
     velto_text_transform_get_type, set_field<&Style::text_transform>},
    {VELTO_ATTR_ALLOW_BREAKS, K::Integer, {"allow_breaks"}, int_value<parse_boolean>,
     boolean_values, nullptr, set_field<&Style::allow_breaks>},
    {VELTO_ATTR_INSERT_HYPHENS, K::Integer, {"insert_hyphens"}, int_value<parse_boolean>,
     boolean_values, nullptr, set_field<&Style::insert_hyphens>},
    {VELTO_ATTR_SHOW, K::Integer, {"show"}, flags_value,
     "none, or spaces, line-breaks and ignorables joined by '|'", velto_show_flags_get_type,
     set_field<&Style::show>},
    {VELTO_ATTR_HYPHENS, K::Integer, {"hyphens"}, enum_value, nullptr, velto_hyphens_get_type,
     set_field<&Style::hyphens>},
};
// clang-format on

// The row of a type is at its value, and no markup name is given twice.
// (Comparisons of the rows' function addresses are no constant
// expressions in every build: tests/core checks those columns.)
static constexpr bool rows_consistent()
{
    for (size_t i = 0; i < std::size(rows); i++) {
        const AttrInfo &row = rows[i];
        // attr_info uses the type as an index, so a row out of place would give a type the parser
        // and effect of another.
        if (row.type != (int) i)
            return false;
        for (size_t k = 0; k < std::size(row.markup) && row.markup[k]; k++) {
            for (size_t j = 0; j <= i; j++) {
                // Against an earlier row the name is compared with all its names, against its own
                // row with those before it, so a pair is compared once. For "font_size", second in
                // its row, the last round of j looks at "size" alone.
                for (size_t l = 0; l < (j < i ? std::size(rows[j].markup) : k); l++) {
                    const char *other = rows[j].markup[l];
                    // Earlier rows may have empty places, which are null. std::string_view is used
                    // because its comparison works in a constant expression.
                    if (other && std::string_view(other) == row.markup[k])
                        return false;
                }
            }
        }
    }
    return true;
}
static_assert(rows_consistent(), "attribute rows out of type order, or a markup name twice");

// A negative type turns into a huge index and gives NULL like one past the end. VELTO_ATTR_INVALID
// does have a row, so a result other than NULL does not prove the type usable.
const AttrInfo *attr_info(VeltoAttrType type)
{
    auto i = (size_t) type;
    return i < std::size(rows) ? &rows[i] : nullptr;
}

// The span refers to the static table and stays valid for the life of the program.
std::span<const AttrInfo> attr_rows()
{
    return rows;
}

// A type missing from this list counts as one that may change shaping, so a new attribute that
// only paints needs a case here besides its row.
bool attr_type_is_paint(VeltoAttrType type)
{
    switch (type) {
    case VELTO_ATTR_FOREGROUND:
    case VELTO_ATTR_BACKGROUND:
    case VELTO_ATTR_FOREGROUND_ALPHA:
    case VELTO_ATTR_BACKGROUND_ALPHA:
    case VELTO_ATTR_UNDERLINE:
    case VELTO_ATTR_UNDERLINE_COLOR:
    case VELTO_ATTR_STRIKETHROUGH:
    case VELTO_ATTR_STRIKETHROUGH_COLOR:
    case VELTO_ATTR_OVERLINE:
    case VELTO_ATTR_OVERLINE_COLOR: return true;
    default: return false;
    }
}

// Integer for an unknown type makes velto_attribute_copy and velto_attribute_destroy treat the
// value as plain bytes and follow no pointer in it.
ValueKind attr_kind(VeltoAttrType type)
{
    const AttrInfo *row = attr_info(type);
    return row ? row->kind : ValueKind::Integer;
}

// The comparison is exact, case included, and name must not be null. rows_consistent rules out a
// second match, so the first is the answer. Types without markup names, such as VELTO_ATTR_SCALE,
// cannot be found this way.
const AttrInfo *attr_from_markup_name(const char *name)
{
    for (const AttrInfo &row : rows) {
        for (const char *n : row.markup) {
            if (n && strcmp(n, name) == 0)
                return &row;
        }
    }
    return nullptr;
}

// Does not look at the attribute's range: the caller picks the attributes that cover the text and
// their order, and for most effects the later one wins. extras must not be null, even for effects
// that ignore it.
void apply_attr(Style &s, const VeltoAttribute *a, StyleExtras *extras)
{
    const AttrInfo *row = attr_info(a->type);
    // Unknown types have no row and VELTO_ATTR_INVALID has no effect; both leave the style
    // unchanged.
    if (row && row->effect)
        row->effect(s, *extras, *a);
}

} // namespace velto
