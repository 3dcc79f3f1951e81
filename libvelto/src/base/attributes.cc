// SPDX-License-Identifier: MIT
// Attributes and attribute lists.
#include <velto/velto.h>

#include "base/attr-list.hh"
#include "base/attribute-table.hh"

#include <algorithm>
#include <vector>

namespace velto {

// Creates, copies, compares and frees attributes, and keeps them in reference-counted lists. A
// constructor gets a zeroed attribute over the whole text from attr_new and fills one member of
// its value union. From then on the kind in the type's table row says which member is in use, and
// copying, comparing, freeing and the typed views all go by it. A list owns its attributes and
// keeps them sorted by start_index, so the range has to be set before an attribute is inserted.
// Insertions also advance the list's serial, by which velto_attr_list_filter notices changes made
// during its walk.
VeltoAttribute *attr_new(VeltoAttrType type)
{
    auto *attr = g_new0(VeltoAttribute, 1);
    attr->type = type;
    attr->start_index = 0;
    attr->end_index = VELTO_ATTR_INDEX_TO_TEXT_END;
    return attr;
}

// Enumerations, flags, booleans and distances all travel in the integer member, so the type passed
// must have the kind Integer in the table.
static VeltoAttribute *int_attr_new(VeltoAttrType type, int value)
{
    VeltoAttribute *attr = attr_new(type);
    attr->value.integer = value;
    return attr;
}

static VeltoAttribute *color_attr_new(VeltoAttrType type, guint16 r, guint16 g, guint16 b)
{
    VeltoAttribute *attr = attr_new(type);
    attr->value.color = {r, g, b};
    return attr;
}

} // namespace velto

using namespace velto;

extern "C" {

VeltoAttribute *velto_attr_language_new(VeltoLanguage *language)
{
    VeltoAttribute *attr = attr_new(VELTO_ATTR_LANGUAGE);
    // The pointer is kept, not copied, and velto_attribute_destroy leaves it alone, so the
    // language must outlive the attribute and its copies.
    attr->value.language = language;
    return attr;
}

VeltoAttribute *velto_attr_family_new(const char *family)
{
    VeltoAttribute *attr = attr_new(VELTO_ATTR_FAMILY);
    // The attribute needs a string of its own, as velto_attribute_destroy passes it to g_free. A
    // null family still gives a string that is not null.
    attr->value.string = g_strdup(family ? family : "");
    return attr;
}

VeltoAttribute *velto_attr_style_new(VeltoStyle style)
{
    return int_attr_new(VELTO_ATTR_STYLE, style);
}

VeltoAttribute *velto_attr_weight_new(VeltoWeight weight)
{
    return int_attr_new(VELTO_ATTR_WEIGHT, weight);
}

VeltoAttribute *velto_attr_variant_new(VeltoVariant variant)
{
    return int_attr_new(VELTO_ATTR_VARIANT, variant);
}

VeltoAttribute *velto_attr_stretch_new(VeltoStretch stretch)
{
    return int_attr_new(VELTO_ATTR_STRETCH, stretch);
}

VeltoAttribute *velto_attr_size_new(int size)
{
    return int_attr_new(VELTO_ATTR_SIZE, size);
}

// Same integer as velto_attr_size_new but another type, whose effect calls the setter for absolute
// sizes.
VeltoAttribute *velto_attr_size_new_absolute(int size)
{
    return int_attr_new(VELTO_ATTR_ABSOLUTE_SIZE, size);
}

VeltoAttribute *velto_attr_font_desc_new(const VeltoFontDescription *desc)
{
    VeltoAttribute *attr = attr_new(VELTO_ATTR_FONT_DESC);
    // Copied because the attribute frees its description; a null desc gets a new one, so the
    // member is set either way.
    attr->value.font_desc = desc ? velto_font_description_copy(desc) : velto_font_description_new();
    return attr;
}

VeltoAttribute *velto_attr_foreground_new(guint16 red, guint16 green, guint16 blue)
{
    return color_attr_new(VELTO_ATTR_FOREGROUND, red, green, blue);
}

VeltoAttribute *velto_attr_background_new(guint16 red, guint16 green, guint16 blue)
{
    return color_attr_new(VELTO_ATTR_BACKGROUND, red, green, blue);
}

// Takes 0 as well, which the markup readers never produce: they raise it to 1.
VeltoAttribute *velto_attr_foreground_alpha_new(guint16 alpha)
{
    return int_attr_new(VELTO_ATTR_FOREGROUND_ALPHA, alpha);
}

VeltoAttribute *velto_attr_background_alpha_new(guint16 alpha)
{
    return int_attr_new(VELTO_ATTR_BACKGROUND_ALPHA, alpha);
}

VeltoAttribute *velto_attr_underline_new(VeltoUnderline underline)
{
    return int_attr_new(VELTO_ATTR_UNDERLINE, underline);
}

VeltoAttribute *velto_attr_underline_color_new(guint16 red, guint16 green, guint16 blue)
{
    return color_attr_new(VELTO_ATTR_UNDERLINE_COLOR, red, green, blue);
}

VeltoAttribute *velto_attr_strikethrough_new(gboolean strikethrough)
{
    // Reduces any true value to 1. velto_attribute_equal compares the integers, so 5 and TRUE
    // would otherwise count as different. The other boolean constructors do the same.
    return int_attr_new(VELTO_ATTR_STRIKETHROUGH, strikethrough != FALSE);
}

VeltoAttribute *velto_attr_strikethrough_color_new(guint16 red, guint16 green, guint16 blue)
{
    return color_attr_new(VELTO_ATTR_STRIKETHROUGH_COLOR, red, green, blue);
}

VeltoAttribute *velto_attr_rise_new(int rise)
{
    return int_attr_new(VELTO_ATTR_RISE, rise);
}

VeltoAttribute *velto_attr_scale_new(double scale_factor)
{
    VeltoAttribute *attr = attr_new(VELTO_ATTR_SCALE);
    attr->value.real = scale_factor;
    return attr;
}

VeltoAttribute *velto_attr_letter_spacing_new(int letter_spacing)
{
    return int_attr_new(VELTO_ATTR_LETTER_SPACING, letter_spacing);
}

VeltoAttribute *velto_attr_fallback_new(gboolean enable_fallback)
{
    return int_attr_new(VELTO_ATTR_FALLBACK, enable_fallback != FALSE);
}

VeltoAttribute *velto_attr_gravity_new(VeltoGravity gravity)
{
    return int_attr_new(VELTO_ATTR_GRAVITY, gravity);
}

VeltoAttribute *velto_attr_gravity_hint_new(VeltoGravityHint hint)
{
    return int_attr_new(VELTO_ATTR_GRAVITY_HINT, hint);
}

VeltoAttribute *velto_attr_overline_new(VeltoOverline overline)
{
    return int_attr_new(VELTO_ATTR_OVERLINE, overline);
}

VeltoAttribute *velto_attr_overline_color_new(guint16 red, guint16 green, guint16 blue)
{
    return color_attr_new(VELTO_ATTR_OVERLINE_COLOR, red, green, blue);
}

VeltoAttribute *velto_attr_line_height_new(double factor)
{
    VeltoAttribute *attr = attr_new(VELTO_ATTR_LINE_HEIGHT);
    // Stored unchecked; set_line_height brings it into range when the attribute is applied.
    attr->value.real = factor;
    return attr;
}

VeltoAttribute *velto_attr_line_height_new_absolute(int height)
{
    return int_attr_new(VELTO_ATTR_ABSOLUTE_LINE_HEIGHT, height);
}

// Takes an int because the value is either a distance in units or one of the VELTO_BASELINE_SHIFT
// values.
VeltoAttribute *velto_attr_baseline_shift_new(int shift)
{
    return int_attr_new(VELTO_ATTR_BASELINE_SHIFT, shift);
}

VeltoAttribute *velto_attr_font_scale_new(VeltoFontScale scale)
{
    return int_attr_new(VELTO_ATTR_FONT_SCALE, scale);
}

VeltoAttribute *velto_attr_text_transform_new(VeltoTextTransform transform)
{
    return int_attr_new(VELTO_ATTR_TEXT_TRANSFORM, transform);
}

VeltoAttribute *velto_attr_allow_breaks_new(gboolean allow_breaks)
{
    return int_attr_new(VELTO_ATTR_ALLOW_BREAKS, allow_breaks != FALSE);
}

VeltoAttribute *velto_attr_insert_hyphens_new(gboolean insert_hyphens)
{
    return int_attr_new(VELTO_ATTR_INSERT_HYPHENS, insert_hyphens != FALSE);
}

VeltoAttribute *velto_attr_show_new(VeltoShowFlags flags)
{
    return int_attr_new(VELTO_ATTR_SHOW, flags);
}

VeltoAttribute *velto_attr_hyphens_new(VeltoHyphens hyphens)
{
    return int_attr_new(VELTO_ATTR_HYPHENS, hyphens);
}

VeltoAttribute *velto_attribute_copy(const VeltoAttribute *attr)
{
    if (!attr)
        return nullptr;
    // Copies the bytes, range included, which leaves both attributes with the same pointers.
    // Strings and font descriptions are then duplicated, since each attribute frees its own; a
    // language pointer stays shared.
    auto *copy = (VeltoAttribute *) g_memdup2(attr, sizeof *attr);
    if (attr_kind(attr->type) == ValueKind::String)
        copy->value.string = g_strdup(attr->value.string);
    else if (attr_kind(attr->type) == ValueKind::FontDesc)
        copy->value.font_desc = velto_font_description_copy(attr->value.font_desc);
    return copy;
}

// The type decides which member is freed, so it must still match the value stored. What the value
// points to has to go before the struct that holds the pointer.
void velto_attribute_destroy(VeltoAttribute *attr)
{
    if (!attr)
        return;
    if (attr_kind(attr->type) == ValueKind::String)
        g_free(attr->value.string);
    else if (attr_kind(attr->type) == ValueKind::FontDesc)
        velto_font_description_free(attr->value.font_desc);
    g_free(attr);
}

G_DEFINE_BOXED_TYPE(VeltoAttribute, velto_attribute, velto_attribute_copy, velto_attribute_destroy)

// Compares the type and the value; the ranges are not compared.
gboolean velto_attribute_equal(const VeltoAttribute *a, const VeltoAttribute *b)
{
    // Two null attributes are equal; a null and a real one are not.
    if (!a || !b)
        return a == b;
    if (a->type != b->type)
        return FALSE;
    const auto &x = a->value, &y = b->value;
    switch (attr_kind(a->type)) {
    case ValueKind::Integer: return x.integer == y.integer;
    // Follows floating-point equality, so a NaN factor differs even from its own copy.
    case ValueKind::Real: return x.real == y.real;
    case ValueKind::String: return g_strcmp0(x.string, y.string) == 0;
    case ValueKind::Color:
        return x.color.red == y.color.red && x.color.green == y.color.green &&
               x.color.blue == y.color.blue;
    // Compares addresses, not tags.
    case ValueKind::Language: return x.language == y.language;
    case ValueKind::FontDesc: return velto_font_description_equal(x.font_desc, y.font_desc);
    }
    return FALSE;
}

// Gives the boxed type a copy function of the right signature. The struct holds a single int, so
// copying its bytes is enough and g_free releases it.
static VeltoAttrInt *attr_int_copy(const VeltoAttrInt *v)
{
    return (VeltoAttrInt *) g_memdup2(v, sizeof *v);
}

static VeltoAttrFloat *attr_float_copy(const VeltoAttrFloat *v)
{
    return (VeltoAttrFloat *) g_memdup2(v, sizeof *v);
}

G_DEFINE_BOXED_TYPE(VeltoAttrInt, velto_attr_int, attr_int_copy, g_free)
G_DEFINE_BOXED_TYPE(VeltoAttrFloat, velto_attr_float, attr_float_copy, g_free)

// The views point into the value union: each view struct holds the one
// member of its kind, so it has that member's layout.
static bool attr_is(const VeltoAttribute *attr, ValueKind kind)
{
    // The row test is needed because attr_kind answers Integer for unknown types, which would
    // otherwise pass as integers. VELTO_ATTR_INVALID has a row of that kind and is excluded by
    // name.
    return attr && attr->type != VELTO_ATTR_INVALID && attr_info(attr->type) &&
           attr_kind(attr->type) == kind;
}

// The view points into the attribute: it shows later changes of the value and is valid as long as
// the attribute lives. Another kind, or a null attribute, gives NULL.
const VeltoAttrInt *velto_attribute_as_int(const VeltoAttribute *attr)
{
    static_assert(sizeof(VeltoAttrInt) == sizeof(int));
    return attr_is(attr, ValueKind::Integer) ? (const VeltoAttrInt *) &attr->value.integer
                                             : nullptr;
}

const VeltoAttrFloat *velto_attribute_as_float(const VeltoAttribute *attr)
{
    static_assert(sizeof(VeltoAttrFloat) == sizeof(double));
    return attr_is(attr, ValueKind::Real) ? (const VeltoAttrFloat *) &attr->value.real : nullptr;
}

// The string still belongs to the attribute, so the caller must not free it.
const char *velto_attribute_as_string(const VeltoAttribute *attr)
{
    return attr_is(attr, ValueKind::String) ? attr->value.string : nullptr;
}

const VeltoColor *velto_attribute_as_color(const VeltoAttribute *attr)
{
    return attr_is(attr, ValueKind::Color) ? &attr->value.color : nullptr;
}

const VeltoFontDescription *velto_attribute_as_font_desc(const VeltoAttribute *attr)
{
    return attr_is(attr, ValueKind::FontDesc) ? attr->value.font_desc : nullptr;
}

VeltoLanguage *velto_attribute_as_language(const VeltoAttribute *attr)
{
    return attr_is(attr, ValueKind::Language) ? attr->value.language : nullptr;
}

// Copying the boxed value takes a reference, so the holders share one list and see each other's
// edits. velto_attr_list_copy gives a separate one.
G_DEFINE_BOXED_TYPE(VeltoAttrList, velto_attr_list, velto_attr_list_ref, velto_attr_list_unref)

VeltoAttrList *velto_attr_list_new(void)
{
    // The list starts with one reference, held by the caller. It is made with new, so it must end
    // in velto_attr_list_unref and not in g_free.
    return new VeltoAttrList();
}

VeltoAttrList *velto_attr_list_ref(VeltoAttrList *list)
{
    // The count is atomic, but nothing locks the attributes: edits from several threads need a
    // lock of the caller's.
    if (list)
        g_atomic_int_inc(&list->ref_count);
    return list;
}

void velto_attr_list_unref(VeltoAttrList *list)
{
    // Deleting the list runs its destructor, which destroys the attributes still in it.
    if (list && g_atomic_int_dec_and_test(&list->ref_count))
        delete list;
}

VeltoAttrList *velto_attr_list_copy(VeltoAttrList *list)
{
    if (!list)
        return nullptr;
    auto *copy = new VeltoAttrList();
    copy->attrs.reserve(list->attrs.size());
    // Appends without searching, as the source is already sorted; this also keeps the order among
    // equal starts. The copy has its own count of 1 and its own serial.
    for (const VeltoAttribute *a : list->attrs)
        copy->attrs.push_back(velto_attribute_copy(a));
    return copy;
}

// Takes ownership of attr. Among equal starts the new attribute goes last, so it wins over earlier
// ones of its type.
void velto_attr_list_insert(VeltoAttrList *list, VeltoAttribute *attr)
{
    g_return_if_fail(list != nullptr && attr != nullptr);
    list->serial++;
    auto &v = list->attrs;
    // Appending in start order is the common case: skip the search.
    if (v.empty() || v.back()->start_index <= attr->start_index) {
        v.push_back(attr);
        return;
    }
    // Finds the first attribute starting later: putting 5 into starts 0, 5, 5, 9 gives index 3.
    auto at = std::upper_bound(
        v.begin(), v.end(), attr->start_index,
        [](guint start, const VeltoAttribute *a) { return start < a->start_index; });
    v.insert(at, attr);
}

void velto_attr_list_insert_before(VeltoAttrList *list, VeltoAttribute *attr)
{
    g_return_if_fail(list != nullptr && attr != nullptr);
    list->serial++;
    auto &v = list->attrs;
    // Finds the first attribute that does not start earlier: putting 5 into starts 0, 5, 5, 9
    // gives index 1, so those already there at 5 win over it.
    auto at = std::lower_bound(
        v.begin(), v.end(), attr->start_index,
        [](const VeltoAttribute *a, guint start) { return a->start_index < start; });
    v.insert(at, attr);
}

// The array is the list's own storage: any edit of the list may move it or free what it points to,
// so it must be fetched again afterwards.
const VeltoAttribute *const *velto_attr_list_get_attributes(VeltoAttrList *list, guint *n_attrs)
{
    // Set before the early return, so the count is 0 for a null list too.
    if (n_attrs)
        *n_attrs = list ? (guint) list->attrs.size() : 0;
    if (!list || list->attrs.empty())
        return nullptr;
    return list->attrs.data();
}

} // extern "C"
