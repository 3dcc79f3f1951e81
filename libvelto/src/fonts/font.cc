// SPDX-License-Identifier: MIT
// Fonts: one FreeType face and one HarfBuzz font per file, face index,
// size, matrix and gravity.  HarfBuzz works unhinted with its own OpenType
// functions, scaled so that advances come out in layout units.
#include "fonts/fonts.hh"

#include "fonts/features.hh"

#include <hb-ot.h>
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <atomic>
#include <cmath>

namespace velto {

namespace {

// Beyond this an advance in layout units would no longer fit an int.
constexpr double max_size_px = 100000.0;

// The upper 16 bits of a fontconfig index name an instance of a variable
// font (1 the first), the lower ones the face in the file (face is that one).
hb_font_t *hb_font_for_face(hb_face_t *face, int index, int scale)
{
    hb_font_t *font = hb_font_create(face);
    hb_ot_font_set_funcs(font);
    hb_font_set_scale(font, scale, scale);
    if (unsigned(index) >> 16)
        hb_font_set_var_named_instance(font, (unsigned(index) >> 16) - 1);
    return font;
}

// Puts every axis of a variable font at its coordinate (the instance's or
// the default, with the variations applied) in HarfBuzz, in FreeType and
// in the pattern the cairo binding opens its face from, so that shaping
// and every binding see the same outlines.  Returns the coordinates of
// all axes as text ("" for a font without variations).
std::string apply_variations(Font &font, const std::string &variations)
{
    hb_face_t *face = hb_font_get_face(font.hb);
    if (variations.empty() || hb_ot_var_get_axis_count(face) == 0)
        return std::string();
    std::vector<float> coords =
        design_coords(face, unsigned(font.index) >> 16, parse_variations(variations));
    hb_font_set_var_coords_design(font.hb, coords.data(), unsigned(coords.size()));
    std::vector<FT_Fixed> fixed(coords.size());
    for (size_t i = 0; i < coords.size(); i++)
        fixed[i] = FT_Fixed(std::lround(double(coords[i]) * 65536.0));
    FT_Set_Var_Design_Coordinates(font.face, FT_UInt(fixed.size()), fixed.data());

    std::vector<hb_ot_var_axis_info_t> axes(coords.size());
    unsigned count = unsigned(axes.size());
    hb_ot_var_get_axis_infos(face, 0, &count, axes.data());
    std::vector<Variation> all;
    for (unsigned i = 0; i < count; i++)
        all.push_back({axes[i].tag, coords[i]});
    std::string text = format_variations(all);
    if (font.pattern) {
        FcPattern *pattern = FcPatternDuplicate(font.pattern);
        FcPatternDel(pattern, FC_FONT_VARIATIONS);
        FcPatternAddString(pattern, FC_FONT_VARIATIONS, (const FcChar8 *) text.c_str());
        FcPatternDestroy(font.pattern);
        font.pattern = pattern;
    }
    return text;
}

int metric(hb_font_t *hb, hb_ot_metrics_tag_t tag)
{
    hb_position_t value = 0;
    hb_ot_metrics_get_position_with_fallback(hb, tag, &value);
    return value;
}

// The underline of the font's post table, scaled as HarfBuzz scales it,
// read from the table's header: HarfBuzz's own reading first builds the
// table's whole glyph-name index, which costs a one-line run more than
// loading the rest of the font.  False where HarfBuzz must answer: no
// table, or a variable font (at any coordinates HarfBuzz reads its
// figures with their MVAR deltas, rounded its own way).
bool post_underline(const Font &font, int *position, int *thickness)
{
    hb_face_t *face = hb_font_get_face(font.hb);
    if (hb_ot_var_has_data(face))
        return false;
    hb_blob_t *post = hb_face_reference_table(face, HB_TAG('p', 'o', 's', 't'));
    unsigned length = 0;
    const auto *data = reinterpret_cast<const uint8_t *>(hb_blob_get_data(post, &length));
    const unsigned upem = hb_face_get_upem(face);
    // A version of 0 is no table to HarfBuzz.
    bool known = data && length >= 12 && upem > 0 && (data[0] | data[1] | data[2] | data[3]);
    if (known) {
        // version, italicAngle, then underlinePosition and underlineThickness
        auto int16 = [&](unsigned at) { return int16_t(uint16_t(data[at] << 8 | data[at + 1])); };
        int scale = 0;
        hb_font_get_scale(font.hb, nullptr, &scale);
        const float mult = float(scale) / float(upem);
        *position = int(std::roundf(float(int16(8)) * mult));
        *thickness = int(std::roundf(float(int16(10)) * mult));
    }
    hb_blob_destroy(post);
    return known;
}

void set_metrics(Font &font)
{
    hb_font_extents_t extents = {};
    hb_font_get_h_extents(font.hb, &extents);
    font.ascent = extents.ascender;
    font.descent = -extents.descender;

    // Fonts whose tables say nothing get a line of a twentieth of the em.
    const int fallback_thickness = std::max(1, int(font.size_px * VELTO_SCALE / 20));
    int post_position = 0, post_thickness = 0;
    if (post_underline(font, &post_position, &post_thickness)) {
        font.underline_position = -post_position;
        font.underline_thickness = post_thickness;
    } else {
        font.underline_position = -metric(font.hb, HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
        font.underline_thickness = metric(font.hb, HB_OT_METRICS_TAG_UNDERLINE_SIZE);
    }
    if (font.underline_thickness <= 0)
        font.underline_thickness = fallback_thickness;
    if (font.underline_position <= 0)
        font.underline_position = font.underline_thickness;
    font.strikethrough_position = metric(font.hb, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET);
    font.strikethrough_thickness = metric(font.hb, HB_OT_METRICS_TAG_STRIKEOUT_SIZE);
    if (font.strikethrough_thickness <= 0)
        font.strikethrough_thickness = font.underline_thickness;
    if (font.strikethrough_position <= 0)
        font.strikethrough_position = font.ascent / 3;
    // The font's own figures only: where it has none the layout uses its
    // own fractions of the em.
    auto os2 = [&](hb_ot_metrics_tag_t tag) {
        hb_position_t v = 0;
        return hb_ot_metrics_get_position(font.hb, tag, &v) ? std::abs(v) : 0;
    };
    font.superscript_offset = os2(HB_OT_METRICS_TAG_SUPERSCRIPT_EM_Y_OFFSET);
    font.superscript_size = os2(HB_OT_METRICS_TAG_SUPERSCRIPT_EM_Y_SIZE);
    font.subscript_offset = os2(HB_OT_METRICS_TAG_SUBSCRIPT_EM_Y_OFFSET);
    font.subscript_size = os2(HB_OT_METRICS_TAG_SUBSCRIPT_EM_Y_SIZE);
    font.x_height = os2(HB_OT_METRICS_TAG_X_HEIGHT);
    font.cap_height = os2(HB_OT_METRICS_TAG_CAP_HEIGHT);
}

// Bitmap-only fonts have no outlines to scale: pick the strike nearest to
// the size (the smallest at least as large, else the largest) and return
// the factor that brings it to size_px.
double select_strike(FT_Face face, double size_px)
{
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0)
        return 1.0;
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; i++) {
        double ppem = face->available_sizes[i].y_ppem / 64.0;
        if (best < 0) {
            best = i;
            continue;
        }
        double current = face->available_sizes[best].y_ppem / 64.0;
        bool fits = ppem >= size_px, current_fits = current >= size_px;
        if ((fits && (!current_fits || ppem < current)) ||
            (!fits && !current_fits && ppem > current))
            best = i;
    }
    if (FT_Select_Size(face, best) != 0)
        return 1.0;
    double ppem = face->available_sizes[best].y_ppem / 64.0;
    return ppem > 0 && size_px > 0 ? size_px / ppem : 1.0;
}

// Face `index` of `file`, set to size_px unless it has bitmap strikes only
// (select_strike picks one); NULL when FreeType cannot open it.
FT_Face open_face(FtLibrary &library, const std::string &file, int index, double size_px)
{
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> guard(library.mutex);
        if (FT_New_Face(library.library, file.c_str(), index, &face) != 0)
            return nullptr;
    }
    if (FT_IS_SCALABLE(face) || face->num_fixed_sizes <= 0)
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(std::max(size_px, 1.0 / 64) * 64)), 72,
                         72);
    return face;
}

} // namespace

uint64_t font_new_id()
{
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

Font *font_new(const std::shared_ptr<FtLibrary> &library, FcPattern *pattern,
               const std::string &file, int index, hb_face_t *hb_face, double size_px,
               const VeltoMatrix &ctm, VeltoGravity gravity, const std::string &variations)
{
    if (!std::isfinite(size_px))
        size_px = 0;
    size_px = std::clamp(size_px, 0.0, max_size_px);
    if (!library || !library->library || !hb_face)
        return nullptr;

    // A face is opened now only where the font needs it before drawing:
    // bitmap strikes, colour glyphs, variations, named instances, files
    // that are no OpenType font to HarfBuzz (there FreeType's opening is
    // the check).
    FcBool scalable = FcFalse, outline = FcFalse, color = FcFalse;
    const bool color_known =
        pattern && FcPatternGetBool(pattern, FC_COLOR, 0, &color) == FcResultMatch;
    const bool open_later = color_known && !color && variations.empty() &&
                            (unsigned(index) >> 16) == 0 &&
                            FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) == FcResultMatch &&
                            FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch &&
                            scalable && outline && hb_face_get_glyph_count(hb_face) > 0;
    FT_Face face = nullptr;
    if (!open_later && !(face = open_face(*library, file, index, size_px)))
        return nullptr;
    hb_font_t *hb = hb_font_for_face(hb_face, index, int(std::lround(size_px * VELTO_SCALE)));

    auto *font = new Font;
    font->library = library;
    font->file = file;
    font->index = index;
    font->pattern = pattern;
    FcPatternReference(pattern);
    font->size_px = size_px;
    font->ctm = ctm;
    font->ctm.x0 = font->ctm.y0 = 0;
    font->gravity = gravity;
    font->vertical = VELTO_GRAVITY_IS_VERTICAL(gravity);
    font->face = face;
    font->hb = hb;
    font->strike_scale = face ? select_strike(face, size_px) : 1.0;
    font->color = color_known ? color != FcFalse : face && FT_HAS_COLOR(face);
    font->variations = apply_variations(*font, variations);
    set_metrics(*font);
    return font;
}

FT_Face font_face(Font *font)
{
    if (!font->face && !font->face_failed) {
        font->face = open_face(*font->library, font->file, font->index, font->size_px);
        font->face_failed = !font->face;
    }
    return font->face;
}

Font::~Font()
{
    // The binding's object may still point at the face: free it first.
    if (render_data && render_data_free)
        render_data_free(render_data);
    if (hb)
        hb_font_destroy(hb);
    if (face) {
        std::lock_guard<std::mutex> guard(library->mutex);
        FT_Done_Face(face);
    }
    if (pattern)
        FcPatternDestroy(pattern);
}

bool font_has_char(const Font *font, gunichar ch)
{
    if (!font)
        return false;
    FcCharSet *charset = nullptr;
    if (font->pattern &&
        FcPatternGetCharSet(font->pattern, FC_CHARSET, 0, &charset) == FcResultMatch)
        return FcCharSetHasChar(charset, ch);
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font->hb, ch, &glyph);
}

// Whether the face draws glyph in colour; known is false when the face
// has colour glyphs of a kind HarfBuzz cannot tell per glyph.
static bool glyph_in_color(hb_font_t *hb, hb_codepoint_t glyph, bool *known)
{
    hb_face_t *face = hb_font_get_face(hb);
    bool layers = hb_ot_color_has_layers(face), png = hb_ot_color_has_png(face),
         svg = hb_ot_color_has_svg(face);
    *known = layers || png || svg;
    if (layers && hb_ot_color_glyph_get_layers(face, glyph, 0, nullptr, nullptr) > 0)
        return true;
    for (int kind = 0; kind < 2; kind++) {
        if (!(kind ? svg : png))
            continue;
        hb_blob_t *blob = kind ? hb_ot_color_glyph_reference_svg(face, glyph)
                               : hb_ot_color_glyph_reference_png(hb, glyph);
        bool has = hb_blob_get_length(blob) > 0;
        hb_blob_destroy(blob);
        if (has)
            return true;
    }
    return false;
}

bool font_has_color_glyphs(Font *font, const gunichar *chars, int n)
{
    if (!font || !font->hb || !font->color || n <= 0)
        return false;
    std::vector<uint32_t> clusters(n);
    for (int i = 0; i < n; i++)
        clusters[i] = (uint32_t) i;
    std::vector<Glyph> glyphs;
    shape_chars(font, chars, clusters.data(), n, HB_SCRIPT_COMMON, HB_DIRECTION_LTR,
                hb_language_get_default(), glyphs);
    bool any = false;
    for (const Glyph &g : glyphs) {
        if (g.glyph == 0)
            return false;
        bool known = false;
        bool color = glyph_in_color(font->hb, g.glyph, &known);
        if (!known)
            return true; // COLR paint graphs and the like: fontconfig's word
        if (!color && g.advance != 0)
            return false;
        any = any || color;
    }
    return any;
}

} // namespace velto
