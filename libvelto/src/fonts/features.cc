// SPDX-License-Identifier: MIT
// OpenType feature settings and font variation coordinates.
#include "fonts/features.hh"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velto {

// Turns capital variants into OpenType features, and font requests into variation coordinates.
// add_variant_features_for_face may swap a petite variant for a small one before it calls
// add_variant_features, and needs_synthetic_small_caps applies the same fallback, so the two agree
// on when the font can serve. For variations, variation_request gathers what a description sets,
// resolve_variations turns that into text for a given list of axes, and design_coords makes one
// number per axis of a face.
void add_variant_features(VeltoVariant variant, std::vector<hb_feature_t> &out)
{
    static const struct {
        VeltoVariant variant;
        const char *tags[2];
    } table[] = {
        {VELTO_VARIANT_SMALL_CAPS, {"smcp", nullptr}},
        {VELTO_VARIANT_ALL_SMALL_CAPS, {"smcp", "c2sc"}},
        {VELTO_VARIANT_PETITE_CAPS, {"pcap", nullptr}},
        {VELTO_VARIANT_ALL_PETITE_CAPS, {"pcap", "c2pc"}},
        {VELTO_VARIANT_UNICASE, {"unic", nullptr}},
        {VELTO_VARIANT_TITLE_CAPS, {"titl", nullptr}},
    };
    std::vector<hb_feature_t> features;
    for (const auto &row : table) {
        if (row.variant != variant)
            continue;
        for (const char *tag : row.tags)
            if (tag)
                features.push_back({hb_tag_from_string(tag, 4), 1, HB_FEATURE_GLOBAL_START,
                                    HB_FEATURE_GLOBAL_END});
    }
    merge_features(out, features);
}

bool variant_small_caps(VeltoVariant variant)
{
    return variant == VELTO_VARIANT_SMALL_CAPS || variant == VELTO_VARIANT_PETITE_CAPS ||
           variant_all_small_caps(variant);
}

bool variant_all_small_caps(VeltoVariant variant)
{
    return variant == VELTO_VARIANT_ALL_SMALL_CAPS || variant == VELTO_VARIANT_ALL_PETITE_CAPS;
}

// Reads the tags in batches of 64: a table with 150 of them takes three calls, of 64, 64 and 22.
bool face_has_feature(hb_face_t *face, hb_tag_t tag)
{
    hb_tag_t tags[64];
    unsigned start = 0;
    for (;;) {
        unsigned count = G_N_ELEMENTS(tags);
        unsigned total =
            hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, start, &count, tags);
        if (std::find(tags, tags + count, tag) != tags + count)
            return true;
        start += count;
        // An empty batch ends the loop whatever total says, since start would no longer move.
        if (count == 0 || start >= total)
            return false;
    }
}

namespace {

constexpr hb_tag_t kSmcp = HB_TAG('s', 'm', 'c', 'p');
constexpr hb_tag_t kPcap = HB_TAG('p', 'c', 'a', 'p');

bool is_petite(VeltoVariant variant)
{
    return variant == VELTO_VARIANT_PETITE_CAPS || variant == VELTO_VARIANT_ALL_PETITE_CAPS;
}

} // namespace

// Falls back only when the face lacks pcap and has smcp; with neither, the petite variant stays as
// it is and needs_synthetic_small_caps returns true for it.
void add_variant_features_for_face(VeltoVariant variant, hb_face_t *face,
                                   std::vector<hb_feature_t> &out)
{
    if (is_petite(variant) && !face_has_feature(face, kPcap) && face_has_feature(face, kSmcp))
        variant = variant == VELTO_VARIANT_PETITE_CAPS ? VELTO_VARIANT_SMALL_CAPS
                                                       : VELTO_VARIANT_ALL_SMALL_CAPS;
    add_variant_features(variant, out);
}

// smcp is enough for a petite variant too, because add_variant_features_for_face then asks for
// small capitals instead.
bool needs_synthetic_small_caps(VeltoVariant variant, hb_face_t *face)
{
    if (!variant_small_caps(variant) || face_has_feature(face, kSmcp))
        return false;
    return !(is_petite(variant) && face_has_feature(face, kPcap));
}

// 'a' has a different upper-case form and passes under any variant, 'A' only under the all- ones,
// '1' under none. Whether the variant needs synthesis at all is for needs_synthetic_small_caps to
// say.
bool is_synthetic_small_cap(VeltoVariant variant, gunichar ch)
{
    if (g_unichar_toupper(ch) != ch)
        return true;
    return variant_all_small_caps(variant) && (g_unichar_isupper(ch) || g_unichar_istitle(ch));
}

// --------------------------------------------------------- variations

namespace {

std::string tag_string(hb_tag_t tag)
{
    char buf[4];
    hb_tag_to_string(tag, buf);
    return std::string(buf, 4);
}

} // namespace

// The has_ flags tell a value the description sets from one its getter merely returns;
// resolve_variations ignores a value whose flag is false.
VariationRequest variation_request(const VeltoFontDescription *desc, double points)
{
    VariationRequest r;
    r.points = points;
    VeltoFontMask set = velto_font_description_get_set_fields(desc);
    if (const char *v = velto_font_description_get_variations(desc))
        r.explicit_variations = v;
    r.has_weight = set & VELTO_FONT_MASK_WEIGHT;
    r.weight = velto_font_description_get_weight(desc);
    r.has_stretch = set & VELTO_FONT_MASK_STRETCH;
    r.stretch = velto_font_description_get_stretch(desc);
    r.has_style = set & VELTO_FONT_MASK_STYLE;
    r.style = velto_font_description_get_style(desc);
    return r;
}

std::string resolve_variations(const std::vector<hb_ot_var_axis_info_t> &axes,
                               const VariationRequest &request, std::string_view base)
{
    if (axes.empty())
        return std::string();
    // Widths in percent of the normal width, as the wdth axis counts them.
    static const float widths[] = {50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200};
    // The angle of an oblique face when the font does not say, in degrees
    // (negative leans right, as slnt counts).
    constexpr float oblique_angle = -14;

    std::vector<Variation> implied = parse_variations(base);
    // Overwrites the entry with the same tag or appends one, so the order of the calls below is
    // the precedence: what comes later replaces what came before.
    auto imply = [&](const char *tag, float value) {
        hb_tag_t t = hb_tag_from_string(tag, 4);
        auto same = std::find_if(implied.begin(), implied.end(),
                                 [&](const Variation &v) { return v.tag == t; });
        if (same != implied.end())
            same->value = value;
        else
            implied.push_back({t, value});
    };
    if (request.has_weight)
        imply("wght", float(request.weight));
    if (request.has_stretch)
        imply("wdth", widths[std::clamp(int(request.stretch), 0, int(G_N_ELEMENTS(widths)) - 1)]);
    // Upright is written out as ital 0 and slnt 0, so a requested normal style also replaces a
    // slant found in base; oblique gives ital 0 and slnt -14.
    if (request.has_style) {
        bool slanted = request.style != VELTO_STYLE_NORMAL;
        imply("ital", request.style == VELTO_STYLE_ITALIC ? 1 : 0);
        imply("slnt", slanted ? oblique_angle : 0);
    }
    if (std::isfinite(request.points) && request.points > 0)
        imply("opsz", float(request.points));
    // An italic face that has slnt but no ital leans as far as it goes.
    bool italic_slant = request.has_style && request.style == VELTO_STYLE_ITALIC;
    for (const Variation &v : parse_variations(request.explicit_variations)) {
        imply(tag_string(v.tag).c_str(), v.value);
        if (v.tag == HB_TAG('s', 'l', 'n', 't'))
            italic_slant = false;
    }

    const bool has_ital = std::any_of(axes.begin(), axes.end(), [](const auto &a) {
        return a.tag == HB_TAG('i', 't', 'a', 'l');
    });
    std::vector<Variation> chosen;
    for (const hb_ot_var_axis_info_t &axis : axes) {
        // With an ital axis the italic comes from that axis alone: slnt is left out of the result,
        // even when base gave it a value.
        if (axis.tag == HB_TAG('s', 'l', 'n', 't') && italic_slant && has_ital)
            continue;
        auto v = std::find_if(implied.begin(), implied.end(),
                              [&](const Variation &i) { return i.tag == axis.tag; });
        if (v == implied.end())
            continue;
        // The bounds are sorted because std::clamp needs the low one no greater than the high one.
        // A weight of 950 on an axis from 100 to 900 becomes 900.
        float value = std::clamp(v->value, std::min(axis.min_value, axis.max_value),
                                 std::max(axis.min_value, axis.max_value));
        // On a slnt axis from -20 to 0 the implied -14 becomes -20 for an italic; an oblique keeps
        // -14.
        if (axis.tag == HB_TAG('s', 'l', 'n', 't') && italic_slant)
            value = std::min(axis.min_value, axis.max_value);
        chosen.push_back({axis.tag, value});
    }
    return format_variations(chosen);
}

// Only the low 16 bits of index choose the face: 0x20001 opens face 1, whatever the bits above
// say.
std::vector<hb_ot_var_axis_info_t> file_axes(const std::string &file, int index)
{
    std::vector<hb_ot_var_axis_info_t> axes;
    hb_blob_t *blob = hb_blob_create_from_file_or_fail(file.c_str());
    if (!blob)
        return axes;
    hb_face_t *face = hb_face_create(blob, unsigned(index) & 0xFFFF);
    hb_blob_destroy(blob);
    unsigned count = hb_ot_var_get_axis_count(face);
    axes.resize(count);
    hb_ot_var_get_axis_infos(face, 0, &count, axes.data());
    axes.resize(count);
    hb_face_destroy(face);
    return axes;
}

std::vector<float> design_coords(hb_face_t *face, unsigned instance,
                                 const std::vector<Variation> &variations)
{
    unsigned count = hb_ot_var_get_axis_count(face);
    std::vector<hb_ot_var_axis_info_t> axes(count);
    hb_ot_var_get_axis_infos(face, 0, &count, axes.data());
    std::vector<float> coords(count);
    for (unsigned i = 0; i < count; i++)
        coords[i] = axes[i].default_value;
    // Instances count from 1 here and from 0 in HarfBuzz; a number beyond the last leaves the
    // defaults.
    if (instance > 0 && instance <= hb_ot_var_get_named_instance_count(face)) {
        unsigned n = count;
        std::vector<float> named(count);
        hb_ot_var_named_instance_get_design_coords(face, instance - 1, &n, named.data());
        std::copy_n(named.begin(), std::min(n, count), coords.begin());
    }
    // Applied last, over the instance. A tag the face lacks is ignored, a repeated tag ends with
    // its last value, and values are not clamped here.
    for (const Variation &v : variations)
        for (unsigned i = 0; i < count; i++)
            if (axes[i].tag == v.tag)
                coords[i] = v.value;
    return coords;
}

} // namespace velto

using namespace velto;

extern "C" {

// The range starts as the whole text. The string is the attribute's own copy, with null stored as
// an empty string.
VeltoAttribute *velto_attr_font_features_new(const char *features)
{
    auto *attr = g_new0(VeltoAttribute, 1);
    attr->type = VELTO_ATTR_FONT_FEATURES;
    attr->start_index = 0;
    attr->end_index = VELTO_ATTR_INDEX_TO_TEXT_END;
    attr->value.string = g_strdup(features ? features : "");
    return attr;
}

} // extern "C"
