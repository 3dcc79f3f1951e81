// Fonts: one FreeType face and one HarfBuzz font per file, face index,
// size, matrix and gravity.  HarfBuzz works unhinted with its own OpenType
// functions, scaled so that advances come out in layout units.
#include "fonts.h"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// Beyond this an advance in layout units would no longer fit an int.
constexpr double max_size_px = 100000.0;

hb_font_t *hb_font_for_face(hb_face_t *face, int scale)
{
    hb_font_t *font = hb_font_create(face);
    hb_ot_font_set_funcs(font);
    hb_font_set_scale(font, scale, scale);
    return font;
}

int metric(hb_font_t *hb, hb_ot_metrics_tag_t tag)
{
    hb_position_t value = 0;
    hb_ot_metrics_get_position_with_fallback(hb, tag, &value);
    return value;
}

void set_metrics(Font &font)
{
    hb_font_extents_t extents = {};
    hb_font_get_h_extents(font.hb, &extents);
    font.ascent = extents.ascender;
    font.descent = -extents.descender;

    // Fonts whose tables say nothing get a line of a twentieth of the em.
    const int fallback_thickness = std::max(1, int(font.size_px * VELTO_SCALE / 20));
    font.underline_position = -metric(font.hb, HB_OT_METRICS_TAG_UNDERLINE_OFFSET);
    font.underline_thickness = metric(font.hb, HB_OT_METRICS_TAG_UNDERLINE_SIZE);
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
}

}  // namespace

Font *font_new(const std::shared_ptr<FtLibrary> &library, FcPattern *pattern,
               const std::string &file, int index, hb_face_t *hb_face, double size_px,
               const VeltoMatrix &ctm, VeltoGravity gravity)
{
    if (!std::isfinite(size_px))
        size_px = 0;
    size_px = std::clamp(size_px, 0.0, max_size_px);
    if (!library || !library->library || !hb_face)
        return nullptr;

    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> guard(library->mutex);
        if (FT_New_Face(library->library, file.c_str(), index, &face) != 0)
            return nullptr;
    }
    hb_font_t *hb = hb_font_for_face(hb_face, int(std::lround(size_px * VELTO_SCALE)));
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(std::max(size_px, 1.0 / 64) * 64)), 72, 72);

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
    set_metrics(*font);
    return font;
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

}  // namespace velto
