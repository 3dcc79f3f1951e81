// SPDX-License-Identifier: MIT
// The text forms of OpenType feature settings and of font variation
// coordinates, read and written without a font (feature-strings.cc); what
// fonts do with them is in fonts/features.hh.
#pragma once

#include <hb.h>

#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Parses comma-separated HarfBuzz feature strings ("smcp", "-liga",
// "liga=0", "cv01=2"); blanks around members and empty members are
// ignored.  Every setting applies to the whole text it is given for, so
// ranges ("liga[3:5]") are refused.  Appends to out; false (out
// unchanged) when a member cannot be read.
bool parse_features(std::string_view text, std::vector<hb_feature_t> &out);
// Adds the settings of `inner` to `outer`: a setting of a tag `outer`
// already has replaces it in place, others are appended.
void merge_features(std::vector<hb_feature_t> &outer, const std::vector<hb_feature_t> &inner);

struct Variation {
    hb_tag_t tag;
    float value;
};

// Parses "axis=value[,axis=value]": four-character tags of visible ASCII
// and decimal values ([+-]digits[.digits]).  A later value of an axis
// replaces an earlier one.  Writes the canonical form (no blanks, values
// without redundant zeros or signs, tags in first-seen order) to
// *canonical; false when the text is not of that form.  The empty text
// is valid and gives "".
bool canonical_variations(std::string_view text, std::string *canonical);
// The variations of a canonical (or fontconfig FC_FONT_VARIATIONS) text;
// members that cannot be read are skipped.
std::vector<Variation> parse_variations(std::string_view text);
// "tag=value,..." of a list, values in the shortest form that reads back.
std::string format_variations(const std::vector<Variation> &variations);

} // namespace velto
