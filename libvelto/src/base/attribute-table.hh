// SPDX-License-Identifier: MIT
// The attribute table: one row per attribute type, saying what its value
// holds, how markup names and writes it, and what it does to the style of
// the text it covers.  The value kinds of attributes.cc, the span
// attributes of the markup parser and the application of attributes to
// styles in itemizing all read it; adding an attribute is a row and its
// effect.
#pragma once

#include <velto/velto.h>

#include <span>

namespace velto {

struct Style;

// Values gathered from a stretch's attributes that apply after all of
// them: the size scale and the font scale (see finish_style).
struct StyleExtras {
    double scale = 1.0;
    VeltoFontScale font_scale = VELTO_FONT_SCALE_NONE;
};

// The member of VeltoAttribute::value an attribute uses.
enum class ValueKind {
    Integer,
    Real,
    String,
    Color,
    Language,
    FontDesc
};

// What a span attribute's value stands for: its attribute and, for a
// colour whose hexadecimal form carries an alpha, the alpha's attribute.
struct MarkupValue {
    VeltoAttribute *attr = nullptr;
    VeltoAttribute *alpha = nullptr;
};

struct AttrInfo;

// Reads a span attribute's value into out; false for a value that cannot
// be read (out untouched).
using MarkupParse = bool (*)(const AttrInfo &row, const char *value, MarkupValue &out);
// The attribute's effect on the style of the text it covers.
using StyleEffect = void (*)(Style &style, StyleExtras &extras, const VeltoAttribute &attr);

struct AttrInfo {
    VeltoAttrType type;
    ValueKind kind;
    // Its names as a span attribute (aliases after the first), or none.
    const char *markup[3];
    MarkupParse parse; // set when it has markup names
    // The expected values named when a value cannot be read; NULL: "one
    // of" the nicks of enum_type.
    const char *expected;
    GType (*enum_type)(void); // the enumeration or flags of its value, or NULL
    StyleEffect effect;       // NULL: none
};

// The row of an attribute type; NULL for a type the library does not know.
const AttrInfo *attr_info(VeltoAttrType type);
// Every row, in type order: row n is the type of value n, from
// VELTO_ATTR_INVALID to the last type the library knows.
std::span<const AttrInfo> attr_rows();
// The value kind of an attribute type (Integer for unknown types).
ValueKind attr_kind(VeltoAttrType type);
// The row whose markup names include name, or NULL.
const AttrInfo *attr_from_markup_name(const char *name);
// Applies the attribute's effect (of its row) to the style.
void apply_attr(Style &s, const VeltoAttribute *a, StyleExtras *extras);
// Whether the attribute type only paints (colours, their alpha, the lines
// under, over and through the text, backgrounds): shaping never depends
// on it, so it splits no item.  Every other type may change shaping.
bool attr_type_is_paint(VeltoAttrType type);

// A new attribute of the type covering the whole text, its value zero
// (attributes.cc).
VeltoAttribute *attr_new(VeltoAttrType type);

} // namespace velto
