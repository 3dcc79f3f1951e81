// SPDX-License-Identifier: MIT
// Shaping with HarfBuzz: one item of text in one font, with the whole
// paragraph as context so that joining and kerning see their neighbours.
#include "fonts/fonts.h"

namespace velto {

namespace {

// One buffer per thread, reused: shaping allocates nothing in the steady state.
struct ShapeBuffer {
    hb_buffer_t *buffer = hb_buffer_create();
    ~ShapeBuffer() { hb_buffer_destroy(buffer); }
};

hb_buffer_t *shape_buffer()
{
    thread_local ShapeBuffer shared;
    hb_buffer_clear_contents(shared.buffer);
    return shared.buffer;
}

// Shapes what the buffer holds and appends the glyphs to out.
void shape_buffer_into(Font *font, hb_buffer_t *buffer, hb_script_t script, hb_direction_t dir,
                       hb_language_t language, const hb_feature_t *features, unsigned n_features,
                       std::vector<Glyph> &out)
{
    hb_buffer_set_direction(buffer, dir);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_language(buffer, language);
    hb_shape(font->hb, buffer, features, features ? n_features : 0);

    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
    const bool vertical = HB_DIRECTION_IS_VERTICAL(dir);
    for (unsigned i = 0; i < count; i++) {
        Glyph g;
        g.glyph = info[i].codepoint;
        g.advance = vertical ? -pos[i].y_advance : pos[i].x_advance;
        g.x_offset = pos[i].x_offset;
        g.y_offset = pos[i].y_offset;
        g.cluster = info[i].cluster;
        g.unsafe_to_break =
            (hb_glyph_info_get_glyph_flags(&info[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0;
        out.push_back(g);
    }
}

} // namespace

void shape(Font *font, const char *text, int text_length, int offset, int length,
           hb_script_t script, hb_direction_t dir, hb_language_t language, std::vector<Glyph> &out,
           const hb_feature_t *features, unsigned n_features)
{
    if (!font || !font->hb || !text || length <= 0 || offset < 0 || text_length < 0 ||
        offset > text_length || length > text_length - offset)
        return;
    if (font->vertical)
        dir = HB_DIRECTION_TTB;
    hb_buffer_t *buffer = shape_buffer();
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_add_utf8(buffer, text, text_length, unsigned(offset), length);
    shape_buffer_into(font, buffer, script, dir, language, features, n_features, out);
}

void shape_chars(Font *font, const gunichar *chars, const uint32_t *clusters, int n,
                 hb_script_t script, hb_direction_t dir, hb_language_t language,
                 std::vector<Glyph> &out, const hb_feature_t *features, unsigned n_features)
{
    if (!font || !font->hb || !chars || !clusters || n <= 0)
        return;
    if (font->vertical)
        dir = HB_DIRECTION_TTB;
    hb_buffer_t *buffer = shape_buffer();
    hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
    hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
    for (int i = 0; i < n; i++)
        hb_buffer_add(buffer, chars[i], clusters[i]);
    shape_buffer_into(font, buffer, script, dir, language, features, n_features, out);
}

} // namespace velto
