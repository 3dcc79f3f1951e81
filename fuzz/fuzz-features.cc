// SPDX-License-Identifier: MIT
// OpenType feature settings and font variation texts: the input is
// "FEATURES\nVARIATIONS\nTEXT" (the first byte of TEXT picks the font and
// the variant).  Variation texts round-trip through the description
// setter and the text form; the features go through the markup parser and
// the attribute; a short text is laid out with both.
#include "fuzz-common.h"

#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Splits the input with take_line(), checks variations and features separately, then lays the text
// out with both. take_line() also shortens its argument, so the order of the calls decides which
// line is which; without a newline it returns everything and leaves the rest empty.
// check_variations() leaves its setting on the description that the layout uses later.
std::string take_line(std::string &rest)
{
    size_t nl = rest.find('\n');
    std::string line = rest.substr(0, nl);
    rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
    return line;
}

void check_variations(VeltoFontDescription *desc, const std::string &variations)
{
    velto_font_description_set_variations(desc, variations.c_str());
    const char *canonical = velto_font_description_get_variations(desc);
    if (!canonical)
        return;
    VeltoFontDescription *again = velto_font_description_new();
    velto_font_description_set_variations(again, canonical);
    // The text read back must be a fixed point: setting it again may not alter it.
    if (g_strcmp0(velto_font_description_get_variations(again), canonical) != 0)
        abort();
    velto_font_description_free(again);
    char *printed = velto_font_description_to_string(desc);
    VeltoFontDescription *parsed = velto_font_description_from_string(printed);
    // The caller has already set family, size and variant, so the printed form must carry those as
    // well as the variations.
    if (!velto_font_description_equal(desc, parsed))
        abort();
    velto_font_description_free(parsed);
    g_free(printed);
}

// Whether the markup parser takes the settings; the layout takes them either way.
void check_markup(const std::string &features, const std::string &text)
{
    if (!g_utf8_validate(features.c_str(), -1, nullptr))
        return;
    // Escaping keeps quotes and angle brackets of the input inside the attribute value or the
    // text, so they cannot change the span itself.
    char *f = g_markup_escape_text(features.c_str(), -1);
    char *t = g_markup_escape_text(text.c_str(), -1);
    char *markup = g_strdup_printf("<span font_features=\"%s\">%s</span>", f, t);
    VeltoAttrList *attrs = nullptr;
    GError *error = nullptr;
    // A refusal is acceptable only with an error that names font_features.
    if (velto_parse_markup(markup, -1, 0, &attrs, nullptr, nullptr, &error))
        velto_attr_list_unref(attrs);
    else if (!error || !strstr(error->message, "font_features"))
        abort();
    g_clear_error(&error);
    g_free(markup);
    g_free(t);
    g_free(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string rest(reinterpret_cast<const char *>(data), size);
    if (rest.find('\0') != std::string::npos)
        return 0;
    std::string features = take_line(rest);
    std::string variations = take_line(rest);
    unsigned pick = rest.empty() ? 0 : (unsigned char) rest[0];
    // The cut at 64 bytes can split a character; the text then fails validation and the fixed
    // sample takes its place.
    std::string text = rest.substr(rest.empty() ? 0 : 1, 64);
    if (!g_utf8_validate(text.c_str(), -1, nullptr))
        text = "Hamburg 0123";

    static const char *families[] = {"Inter", "DejaVu Sans", "Noto Sans", "Sans"};
    VeltoFontDescription *desc = velto_font_description_from_string(families[pick % 4]);
    // A pick of 37 gives "DejaVu Sans" (37 % 4 = 1), size 13 (6 + 7) and variant 2 (9 % 7).
    velto_font_description_set_size(desc, (int) (6 + pick % 30) * VELTO_SCALE);
    velto_font_description_set_variant(desc, (VeltoVariant) ((pick / 4) % 7));
    check_variations(desc, variations);
    check_markup(features, text);

    VeltoContext *context = velto_font_map_create_context(fontmap());
    VeltoLayout *layout = velto_layout_new(context);
    velto_layout_set_font_description(layout, desc);
    velto_layout_set_text(layout, text.c_str(), -1);
    VeltoAttrList *attrs = velto_attr_list_new();
    VeltoAttribute *outer = velto_attr_font_features_new(features.c_str());
    velto_attr_list_insert(attrs, outer);
    VeltoAttribute *inner = velto_attr_font_features_new(features.c_str());
    // The second attribute begins halfway, at byte 6 of the 12-byte sample, so the same features
    // overlap there. The index counts bytes and may fall inside a character.
    inner->start_index = (guint) (text.size() / 2);
    velto_attr_list_insert(attrs, inner);
    velto_layout_set_attributes(layout, attrs);
    velto_attr_list_unref(attrs);
    // The added unit keeps the width above zero: the results run from 1 to 141 units.
    velto_layout_set_width(layout, (int) (pick % 8) * 20 * VELTO_SCALE + VELTO_SCALE);
    VeltoRectangle ink, logical;
    velto_layout_get_extents(layout, &ink, &logical);

    g_object_unref(layout);
    g_object_unref(context);
    velto_font_description_free(desc);
    return 0;
}
