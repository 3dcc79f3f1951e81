// SPDX-License-Identifier: MIT
// OpenType feature settings and font variation coordinates: their text
// forms, how nested settings combine, the features of each variant, and
// the coordinates a variable font is used with.
#pragma once

#include "base/feature-strings.hh"

#include <velto/velto.h>

#include <hb.h>
#include <hb-ot.h>

#include <string>
#include <string_view>
#include <vector>

namespace velto {

// ----------------------------------------------------------- features

// The features a variant turns on, merged into out.
void add_variant_features(VeltoVariant variant, std::vector<hb_feature_t> &out);
// Whether the variant shows lower-case letters as small capitals, and
// whether it shows capitals that way too.
bool variant_small_caps(VeltoVariant variant);
bool variant_all_small_caps(VeltoVariant variant);
// Whether the font's GSUB table has the feature for any script.
bool face_has_feature(hb_face_t *face, hb_tag_t tag);
// The features of a variant for one font, merged into out: petite
// capitals fall back to small capitals where the font has only those.
void add_variant_features_for_face(VeltoVariant variant, hb_face_t *face,
                                   std::vector<hb_feature_t> &out);
// Whether the variant needs small capitals that the font cannot give.
bool needs_synthetic_small_caps(VeltoVariant variant, hb_face_t *face);
// Whether a character becomes a synthetic small capital under the variant
// (lower-case letters; capitals too under the all- variants).
bool is_synthetic_small_cap(VeltoVariant variant, gunichar ch);
// Synthetic small capitals are capitals at this share of the size.
constexpr double kSyntheticSmallCapsScale = 0.8;

// --------------------------------------------------------- variations

// What a font description asks of a variable font.
struct VariationRequest {
    std::string explicit_variations; // the description's own, canonical
    bool has_weight = false, has_stretch = false, has_style = false;
    VeltoWeight weight = VELTO_WEIGHT_NORMAL;
    VeltoStretch stretch = VELTO_STRETCH_NORMAL;
    VeltoStyle style = VELTO_STYLE_NORMAL;
    double points = 12; // the size, for opsz
};

VariationRequest variation_request(const VeltoFontDescription *desc, double points);

// The coordinates for the axes a font has: fontconfig's own (base, the
// matched pattern's FC_FONT_VARIATIONS), then the ones the description's
// weight (wght), stretch (wdth), style (ital, slnt) and size (opsz) imply,
// then the description's explicit ones, each later one winning.  Only
// axes of the font are listed, so a font without variations gives "".
std::string resolve_variations(const std::vector<hb_ot_var_axis_info_t> &axes,
                               const VariationRequest &request, std::string_view base);
// The axes of face `index` of file (none for a font without variations
// or a file that cannot be read).
std::vector<hb_ot_var_axis_info_t> file_axes(const std::string &file, int index);
// The design coordinates of every axis of face: its named instance
// (instance 0 meaning none) or its defaults, with the variations applied.
std::vector<float> design_coords(hb_face_t *face, unsigned instance,
                                 const std::vector<Variation> &variations);

} // namespace velto
