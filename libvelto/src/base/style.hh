// SPDX-License-Identifier: MIT
// The style of a stretch of text: the values its attributes give it, as
// the attribute table's effects write them (attribute-table.cc) and the
// layout's stages read them.
#pragma once

#include "velto-internal.hh"

#include <velto/velto.h>

#include <hb.h>

#include <memory>
#include <vector>

namespace velto {

struct DescDeleter {
    void operator()(VeltoFontDescription *d) const { velto_font_description_free(d); }
};
using DescPtr = std::unique_ptr<VeltoFontDescription, DescDeleter>;

// The attribute values that apply to a stretch of text.
struct Style {
    DescPtr desc; // fully merged, size scaled, gravity unset
    VeltoLanguage *language = nullptr;
    Paint fg;
    bool has_background = false;
    Paint background;
    VeltoUnderline underline = VELTO_UNDERLINE_NONE;
    Paint underline_paint; // has_color false: the foreground
    bool strikethrough = false;
    Paint strikethrough_paint;
    int rise = 0;
    int letter_spacing = 0;
    bool fallback = true;
    bool has_gravity = false;
    VeltoGravity gravity = VELTO_GRAVITY_SOUTH;
    bool has_gravity_hint = false;
    VeltoGravityHint gravity_hint = VELTO_GRAVITY_HINT_NATURAL;
    VeltoOverline overline = VELTO_OVERLINE_NONE;
    Paint overline_paint;         // has_color false: the foreground
    double line_height = 0;       // factor on the line's height, 0 unset
    int absolute_line_height = 0; // layout units, 0 unset
    // Baseline shifts add up: units, plus so many of the font's
    // superscript and subscript offsets (see run_rise, layout/draw-list.hh).
    int baseline_shift = 0;
    int superscripts = 0, subscripts = 0;
    VeltoTextTransform text_transform = VELTO_TEXT_TRANSFORM_NONE;
    bool allow_breaks = true;
    bool insert_hyphens = true;
    int show = VELTO_SHOW_NONE;         // VeltoShowFlags
    int hyphens = -1;                   // VeltoHyphens, -1: the layout's
    std::vector<hb_feature_t> features; // of font_features attributes, merged in order
};

} // namespace velto
