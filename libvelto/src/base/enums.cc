// SPDX-License-Identifier: MIT
// The registered enumeration types and parsing of their values.
#include <velto/velto.h>

#include "base/ascii-number.hh"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace velto {

// The # operator turns the constant itself into value_name, so the C name and the number cannot
// drift apart; the nick is the text velto_parse_enum accepts. GEnumValue and GFlagsValue share
// this field order (value, name, nick), so one macro fills both kinds of table.
#define VALUE(v, nick)                                                                             \
    {                                                                                              \
        v, #v, nick                                                                                \
    }
// GObject counts entries up to the one whose value_name is null, so each table has to end with
// this or the count runs past the array.
#define END                                                                                        \
    {                                                                                              \
        0, nullptr, nullptr                                                                        \
    }

// The tables are handed to GObject by pointer and not copied, so they must have static storage.
// type_values sorts by value before the nicks are searched or listed.
static const GEnumValue alignment_values[] = {VALUE(VELTO_ALIGN_LEFT, "left"),
                                              VALUE(VELTO_ALIGN_CENTER, "center"),
                                              VALUE(VELTO_ALIGN_RIGHT, "right"), END};
static const GEnumValue wrap_mode_values[] = {VALUE(VELTO_WRAP_WORD, "word"),
                                              VALUE(VELTO_WRAP_CHAR, "char"),
                                              VALUE(VELTO_WRAP_WORD_CHAR, "word-char"), END};
static const GEnumValue wrap_strategy_values[] = {
    VALUE(VELTO_WRAP_STRATEGY_GREEDY, "greedy"), VALUE(VELTO_WRAP_STRATEGY_OPTIMAL, "optimal"),
    VALUE(VELTO_WRAP_STRATEGY_BALANCED, "balanced"), END};
static const GEnumValue hyphens_values[] = {VALUE(VELTO_HYPHENS_NONE, "none"),
                                            VALUE(VELTO_HYPHENS_MANUAL, "manual"),
                                            VALUE(VELTO_HYPHENS_AUTO, "auto"), END};
static const GEnumValue ellipsize_mode_values[] = {
    VALUE(VELTO_ELLIPSIZE_NONE, "none"), VALUE(VELTO_ELLIPSIZE_START, "start"),
    VALUE(VELTO_ELLIPSIZE_MIDDLE, "middle"), VALUE(VELTO_ELLIPSIZE_END, "end"), END};
// velto_font_description_set_gravity accepts the range from south to auto, so a new gravity has to
// lie between those two values to be settable.
static const GEnumValue gravity_values[] = {
    VALUE(VELTO_GRAVITY_SOUTH, "south"), VALUE(VELTO_GRAVITY_EAST, "east"),
    VALUE(VELTO_GRAVITY_NORTH, "north"), VALUE(VELTO_GRAVITY_WEST, "west"),
    VALUE(VELTO_GRAVITY_AUTO, "auto"),   END};
static const GEnumValue gravity_hint_values[] = {VALUE(VELTO_GRAVITY_HINT_NATURAL, "natural"),
                                                 VALUE(VELTO_GRAVITY_HINT_STRONG, "strong"),
                                                 VALUE(VELTO_GRAVITY_HINT_LINE, "line"), END};
static const GEnumValue direction_values[] = {VALUE(VELTO_DIRECTION_LTR, "ltr"),
                                              VALUE(VELTO_DIRECTION_RTL, "rtl"), END};
static const GEnumValue style_values[] = {VALUE(VELTO_STYLE_NORMAL, "normal"),
                                          VALUE(VELTO_STYLE_OBLIQUE, "oblique"),
                                          VALUE(VELTO_STYLE_ITALIC, "italic"), END};
static const GEnumValue variant_values[] = {VALUE(VELTO_VARIANT_NORMAL, "normal"),
                                            VALUE(VELTO_VARIANT_SMALL_CAPS, "small-caps"),
                                            VALUE(VELTO_VARIANT_ALL_SMALL_CAPS, "all-small-caps"),
                                            VALUE(VELTO_VARIANT_PETITE_CAPS, "petite-caps"),
                                            VALUE(VELTO_VARIANT_ALL_PETITE_CAPS, "all-petite-caps"),
                                            VALUE(VELTO_VARIANT_UNICASE, "unicase"),
                                            VALUE(VELTO_VARIANT_TITLE_CAPS, "title-caps"),
                                            END};
// Just the named weights are listed. velto_parse_enum refuses a number that has no entry here,
// while velto_font_description_set_weight takes any number from 1 to 1000.
static const GEnumValue weight_values[] = {VALUE(VELTO_WEIGHT_THIN, "thin"),
                                           VALUE(VELTO_WEIGHT_ULTRALIGHT, "ultralight"),
                                           VALUE(VELTO_WEIGHT_LIGHT, "light"),
                                           VALUE(VELTO_WEIGHT_SEMILIGHT, "semilight"),
                                           VALUE(VELTO_WEIGHT_BOOK, "book"),
                                           VALUE(VELTO_WEIGHT_NORMAL, "normal"),
                                           VALUE(VELTO_WEIGHT_MEDIUM, "medium"),
                                           VALUE(VELTO_WEIGHT_SEMIBOLD, "semibold"),
                                           VALUE(VELTO_WEIGHT_BOLD, "bold"),
                                           VALUE(VELTO_WEIGHT_ULTRABOLD, "ultrabold"),
                                           VALUE(VELTO_WEIGHT_HEAVY, "heavy"),
                                           VALUE(VELTO_WEIGHT_ULTRAHEAVY, "ultraheavy"),
                                           END};
static const GEnumValue stretch_values[] = {VALUE(VELTO_STRETCH_ULTRA_CONDENSED, "ultra-condensed"),
                                            VALUE(VELTO_STRETCH_EXTRA_CONDENSED, "extra-condensed"),
                                            VALUE(VELTO_STRETCH_CONDENSED, "condensed"),
                                            VALUE(VELTO_STRETCH_SEMI_CONDENSED, "semi-condensed"),
                                            VALUE(VELTO_STRETCH_NORMAL, "normal"),
                                            VALUE(VELTO_STRETCH_SEMI_EXPANDED, "semi-expanded"),
                                            VALUE(VELTO_STRETCH_EXPANDED, "expanded"),
                                            VALUE(VELTO_STRETCH_EXTRA_EXPANDED, "extra-expanded"),
                                            VALUE(VELTO_STRETCH_ULTRA_EXPANDED, "ultra-expanded"),
                                            END};
static const GEnumValue underline_values[] = {
    VALUE(VELTO_UNDERLINE_NONE, "none"),     VALUE(VELTO_UNDERLINE_SINGLE, "single"),
    VALUE(VELTO_UNDERLINE_DOUBLE, "double"), VALUE(VELTO_UNDERLINE_LOW, "low"),
    VALUE(VELTO_UNDERLINE_ERROR, "error"),   END};
static const GEnumValue overline_values[] = {VALUE(VELTO_OVERLINE_NONE, "none"),
                                             VALUE(VELTO_OVERLINE_SINGLE, "single"), END};
static const GEnumValue baseline_shift_values[] = {
    VALUE(VELTO_BASELINE_SHIFT_SUBSCRIPT, "subscript"), VALUE(VELTO_BASELINE_SHIFT_NONE, "none"),
    VALUE(VELTO_BASELINE_SHIFT_SUPERSCRIPT, "superscript"), END};
static const GEnumValue font_scale_values[] = {
    VALUE(VELTO_FONT_SCALE_NONE, "none"), VALUE(VELTO_FONT_SCALE_SUPERSCRIPT, "superscript"),
    VALUE(VELTO_FONT_SCALE_SUBSCRIPT, "subscript"),
    VALUE(VELTO_FONT_SCALE_SMALL_CAPS, "small-caps"), END};
static const GEnumValue text_transform_values[] = {
    VALUE(VELTO_TEXT_TRANSFORM_NONE, "none"), VALUE(VELTO_TEXT_TRANSFORM_LOWERCASE, "lowercase"),
    VALUE(VELTO_TEXT_TRANSFORM_UPPERCASE, "uppercase"),
    VALUE(VELTO_TEXT_TRANSFORM_CAPITALIZE, "capitalize"), END};
static const GFlagsValue show_flags_values[] = {
    VALUE(VELTO_SHOW_NONE, "none"), VALUE(VELTO_SHOW_SPACES, "spaces"),
    VALUE(VELTO_SHOW_LINE_BREAKS, "line-breaks"), VALUE(VELTO_SHOW_IGNORABLES, "ignorables"), END};
static const GFlagsValue font_mask_values[] = {VALUE(VELTO_FONT_MASK_FAMILY, "family"),
                                               VALUE(VELTO_FONT_MASK_STYLE, "style"),
                                               VALUE(VELTO_FONT_MASK_VARIANT, "variant"),
                                               VALUE(VELTO_FONT_MASK_WEIGHT, "weight"),
                                               VALUE(VELTO_FONT_MASK_STRETCH, "stretch"),
                                               VALUE(VELTO_FONT_MASK_SIZE, "size"),
                                               VALUE(VELTO_FONT_MASK_GRAVITY, "gravity"),
                                               VALUE(VELTO_FONT_MASK_VARIATIONS, "variations"),
                                               END};

#undef VALUE
#undef END

// Registers a type once, making its class at once and keeping it for the
// process (as GObject keeps static enumerations anyway).  A thread that
// gets the type from its get_type function then sees the class complete:
// std::call_once orders it, where GLib's lock-free fast path in
// g_type_class_ref would leave a first reader in another thread racing
// the class's initialization as far as ThreadSanitizer can tell.
template <typename Make>
static GType register_once(std::once_flag &once, GType &type, Make make)
{
    // Callers that arrive while the first is registering wait here, and a finished call_once
    // orders the write of type before the read below, so a plain GType needs no atomic access. The
    // flag and the type must be a pair with static storage: a flag shared between two types would
    // leave the second at 0.
    std::call_once(once, [&] {
        type = make();
        // The reference has no matching unref. It keeps the class alive, so the ref and unref pair
        // in velto_parse_enum does not tear it down.
        g_type_class_ref(type);
    });
    return type;
}

// GObject keeps the values pointer for as long as the type exists, and g_intern_static_string may
// keep name without copying, so both must last as long as the process; string literals and the
// static tables do.
static GType register_enum(std::once_flag &once, GType &type, const char *name,
                           const GEnumValue *values)
{
    return register_once(
        once, type, [&] { return g_enum_register_static(g_intern_static_string(name), values); });
}

// The script values of GLib's GUnicodeScript under our own type name.  The
// table is built once and kept for the life of the process, as GObject
// requires of registered enumerations.
static GType register_script_type()
{
    auto *klass = (GEnumClass *) g_type_class_ref(G_TYPE_UNICODE_SCRIPT);
    // The extra entry stays zeroed by g_new0 and serves as the terminator that END gives the
    // static tables.
    auto *values = g_new0(GEnumValue, klass->n_values + 1);
    for (guint i = 0; i < klass->n_values; i++) {
        const GEnumValue &v = klass->values[i];
        std::string name = v.value_name;
        // rfind with position 0 tests for a prefix without searching further:
        // "G_UNICODE_SCRIPT_LATIN" becomes "VELTO_SCRIPT_LATIN", and a name without the prefix is
        // kept as it is.
        if (name.rfind("G_UNICODE_SCRIPT_", 0) == 0)
            name = "VELTO_SCRIPT_" + name.substr(strlen("G_UNICODE_SCRIPT_"));
        // The name is a local string that dies with this pass, so it is interned to last for the
        // process. Number and nick are taken over unchanged.
        values[i] = {v.value, g_intern_string(name.c_str()), v.value_nick};
    }
    g_type_class_unref(klass);
    return g_enum_register_static(g_intern_static_string("VeltoScript"), values);
}

// Every value of an enumeration or flags type as (value, nick), in value order.
static std::vector<std::pair<int, const char *>> type_values(GType type, gpointer klass)
{
    // The pairs hold pointers to the nicks, not copies, so they are good for as long as the
    // class's strings are. Enumerations and flags need separate branches because their class
    // structs differ and flag values are unsigned; the cast to int lets both share one result
    // type.
    std::vector<std::pair<int, const char *>> values;
    if (G_TYPE_IS_ENUM(type)) {
        auto *k = (GEnumClass *) klass;
        for (guint i = 0; i < k->n_values; i++)
            values.emplace_back(k->values[i].value, k->values[i].value_nick);
    } else {
        auto *k = (GFlagsClass *) klass;
        for (guint i = 0; i < k->n_values; i++)
            values.emplace_back((int) k->values[i].value, k->values[i].value_nick);
    }
    // Stable sorting keeps entries of equal value in table order, so the nick listed first for a
    // number stays first.
    std::stable_sort(values.begin(), values.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return values;
}

// The limits of int are passed to the parser, and the cast below relies on them to lose nothing.
// *out is left alone on failure.
static bool parse_decimal(const char *str, int *out)
{
    gint64 v;
    if (!parse_ascii_integer(str, true, G_MININT, G_MAXINT, &v))
        return false;
    *out = (int) v;
    return true;
}

static bool find_value(const std::vector<std::pair<int, const char *>> &values, const char *str,
                       int *value)
{
    // Nicks are tried before numbers and without regard to ASCII case, so "Center" finds "center".
    for (const auto &[v, nick] : values) {
        if (g_ascii_strcasecmp(nick, str) == 0) {
            *value = v;
            return true;
        }
    }
    int number;
    if (!parse_decimal(str, &number))
        return false;
    // A number counts only when an entry has it, so a combination of flag bits without an entry of
    // its own is refused even though it is a well-formed number.
    for (const auto &entry : values) {
        if (entry.first == number) {
            *value = number;
            return true;
        }
    }
    return false;
}

// Joins in the order given, which is value order for the list from type_values, with a single '/'
// between nicks; an empty list gives "". The result comes from GLib's allocator so that a caller
// can g_free() it.
static char *join_nicks(const std::vector<std::pair<int, const char *>> &values)
{
    std::string joined;
    for (const auto &entry : values) {
        if (!joined.empty())
            joined += '/';
        joined += entry.second;
    }
    return g_strdup(joined.c_str());
}

} // namespace velto

using namespace velto;

extern "C" {

// Every expansion has its own once flag and type, local to the function, so each type is
// registered on the first call of its get_type function and later calls return the stored value.
#define DEFINE_ENUM_TYPE(func, name, values)                                                       \
    GType func(void)                                                                               \
    {                                                                                              \
        static std::once_flag once;                                                                \
        static GType type = 0;                                                                     \
        return register_enum(once, type, name, values);                                            \
    }

DEFINE_ENUM_TYPE(velto_alignment_get_type, "VeltoAlignment", alignment_values)
DEFINE_ENUM_TYPE(velto_wrap_mode_get_type, "VeltoWrapMode", wrap_mode_values)
DEFINE_ENUM_TYPE(velto_ellipsize_mode_get_type, "VeltoEllipsizeMode", ellipsize_mode_values)
DEFINE_ENUM_TYPE(velto_gravity_get_type, "VeltoGravity", gravity_values)
DEFINE_ENUM_TYPE(velto_gravity_hint_get_type, "VeltoGravityHint", gravity_hint_values)
DEFINE_ENUM_TYPE(velto_direction_get_type, "VeltoDirection", direction_values)
DEFINE_ENUM_TYPE(velto_style_get_type, "VeltoStyle", style_values)
DEFINE_ENUM_TYPE(velto_variant_get_type, "VeltoVariant", variant_values)
DEFINE_ENUM_TYPE(velto_weight_get_type, "VeltoWeight", weight_values)
DEFINE_ENUM_TYPE(velto_stretch_get_type, "VeltoStretch", stretch_values)
DEFINE_ENUM_TYPE(velto_underline_get_type, "VeltoUnderline", underline_values)
DEFINE_ENUM_TYPE(velto_overline_get_type, "VeltoOverline", overline_values)
DEFINE_ENUM_TYPE(velto_baseline_shift_get_type, "VeltoBaselineShift", baseline_shift_values)
DEFINE_ENUM_TYPE(velto_font_scale_get_type, "VeltoFontScale", font_scale_values)
DEFINE_ENUM_TYPE(velto_text_transform_get_type, "VeltoTextTransform", text_transform_values)
DEFINE_ENUM_TYPE(velto_wrap_strategy_get_type, "VeltoWrapStrategy", wrap_strategy_values)
DEFINE_ENUM_TYPE(velto_hyphens_get_type, "VeltoHyphens", hyphens_values)

#undef DEFINE_ENUM_TYPE

GType velto_font_mask_get_type(void)
{
    // Flags go through g_flags_register_static, which register_enum does not call, so the pair of
    // statics is written out by hand. The type then has a flags class, and type_values takes its
    // second branch for it.
    static std::once_flag once;
    static GType type = 0;
    return register_once(once, type, [] {
        return g_flags_register_static(g_intern_static_string("VeltoFontMask"), font_mask_values);
    });
}

GType velto_show_flags_get_type(void)
{
    static std::once_flag once;
    static GType type = 0;
    return register_once(once, type, [] {
        return g_flags_register_static(g_intern_static_string("VeltoShowFlags"), show_flags_values);
    });
}

GType velto_script_get_type(void)
{
    static std::once_flag once;
    static GType type = 0;
    // register_script_type allocates its table, so running it inside register_once also keeps that
    // allocation to one.
    return register_once(once, type, register_script_type);
}

// Accepts a nick or a listed number for an enumeration or flags type. On success *possible_values
// is not written; on failure *value is not written and *possible_values, if asked for, receives a
// list the caller frees with g_free(). A caller that frees it without looking at the result must
// set it to NULL first.
gboolean velto_parse_enum(GType type, const char *str, int *value, gboolean warn,
                          char **possible_values)
{
    g_return_val_if_fail(G_TYPE_IS_ENUM(type) || G_TYPE_IS_FLAGS(type), FALSE);
    // Without a reference the class, and with it the table of values, may not exist yet.
    gpointer klass = g_type_class_ref(type);
    auto values = type_values(type, klass);
    g_type_class_unref(klass);

    int parsed = 0;
    // A null text skips the search and is handled as a failed match, with "(null)" in the warning.
    if (str && find_value(values, str, &parsed)) {
        // value may be null, which makes the call a pure check.
        if (value)
            *value = parsed;
        return TRUE;
    }
    char *possible = join_nicks(values);
    if (warn)
        g_warning("'%s' is not a valid %s; possible values are %s", str ? str : "(null)",
                  g_type_name(type), possible);
    // Ownership of the list passes to the caller here, after the warning has used it; otherwise it
    // is released.
    if (possible_values)
        *possible_values = possible;
    else
        g_free(possible);
    return FALSE;
}

} // extern "C"
