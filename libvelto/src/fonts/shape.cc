// SPDX-License-Identifier: MIT
// Shaping with HarfBuzz: one item of text in one font, with the whole
// paragraph as context so that joining and kerning see their neighbours.
// A long item is shaped a bounded chunk at a time, each cut where
// HarfBuzz says the text may be broken and shaped on both sides with the
// same result, so the glyphs are those of shaping it whole while the
// buffer stays small.
#include "fonts/fonts.hh"

#include <algorithm>

namespace velto {

namespace {

// A buffer that once held more glyphs than this is made afresh after use:
// HarfBuzz never shrinks one, and a thread would keep the largest item it
// ever shaped.  Chunked shaping stays below it.
constexpr unsigned kKeptBufferGlyphs = 1u << 15;
// Items up to this many bytes are shaped in one go.
constexpr int kChunkBytes = 16 << 10;
// Each chunk is shaped with this many bytes more than it keeps, so that
// its cut lies out of reach of what the missing text after it changes.
constexpr int kChunkMargin = kShapeMargin;

thread_local int chunk_bytes = kChunkBytes;

// One buffer per thread, reused: shaping allocates nothing in the steady state.
struct ShapeBuffer {
    hb_buffer_t *buffer = hb_buffer_create();
    ~ShapeBuffer() { hb_buffer_destroy(buffer); }
};

ShapeBuffer &shared_buffer()
{
    thread_local ShapeBuffer shared;
    return shared;
}

hb_buffer_t *shape_buffer()
{
    hb_buffer_t *buffer = shared_buffer().buffer;
    hb_buffer_clear_contents(buffer);
    return buffer;
}

// Gives back the memory of a buffer that grew past the bound.
void release_shape_buffer(hb_buffer_t *buffer)
{
    if (hb_buffer_get_length(buffer) <= kKeptBufferGlyphs)
        return;
    ShapeBuffer &shared = shared_buffer();
    hb_buffer_destroy(shared.buffer);
    shared.buffer = hb_buffer_create();
}

void shape_in_buffer(Font *font, hb_buffer_t *buffer, hb_script_t script, hb_direction_t dir,
                     hb_language_t language, const hb_feature_t *features, unsigned n_features)
{
    hb_buffer_set_direction(buffer, dir);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_language(buffer, language);
    hb_shape(font->hb, buffer, features, features ? n_features : 0);
}

Glyph glyph_of(const hb_glyph_info_t &info, const hb_glyph_position_t &pos, bool vertical)
{
    Glyph g;
    g.glyph = info.codepoint;
    g.advance = vertical ? -pos.y_advance : pos.x_advance;
    g.x_offset = pos.x_offset;
    g.y_offset = pos.y_offset;
    g.cluster = info.cluster;
    g.unsafe_to_break = (hb_glyph_info_get_glyph_flags(&info) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0;
    return g;
}

// Appends the glyphs the buffer holds to out, in visual order, reserving
// their number once.
void append_buffer(hb_buffer_t *buffer, bool vertical, std::vector<Glyph> &out)
{
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
    if (out.empty())
        out.reserve(count);
    for (unsigned i = 0; i < count; i++)
        out.push_back(glyph_of(info[i], pos[i], vertical));
    release_shape_buffer(buffer);
}

// The last place in (start, limit] where the shaped chunk may be cut: the
// start of a cluster none of whose glyphs HarfBuzz marks unsafe to break
// before; -1 when there is none.  The glyphs are in logical order when
// forward, else reversed.
int safe_cut(const hb_glyph_info_t *info, unsigned count, bool forward, int start, int limit)
{
    int best = -1, current = -1;
    bool current_safe = false;
    for (unsigned k = 0; k < count; k++) {
        const hb_glyph_info_t &g = info[forward ? k : count - 1 - k];
        const int cluster = (int) g.cluster;
        if (cluster != current) {
            if (current_safe)
                best = current;
            if (cluster > limit)
                return best;
            current = cluster;
            current_safe = cluster > start;
        }
        if (hb_glyph_info_get_glyph_flags(&g) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK)
            current_safe = false;
    }
    return current_safe ? current : best;
}

} // namespace

void set_shape_chunk_bytes(int bytes)
{
    chunk_bytes = bytes > 0 ? bytes : kChunkBytes;
}

void shape(Font *font, const char *text, int text_length, int offset, int length,
           hb_script_t script, hb_direction_t dir, hb_language_t language, std::vector<Glyph> &out,
           const hb_feature_t *features, unsigned n_features)
{
    if (!font || !font->hb || !text || length <= 0 || offset < 0 || text_length < 0 ||
        offset > text_length || length > text_length - offset)
        return;
    if (font->vertical)
        dir = HB_DIRECTION_TTB;
    const bool vertical = HB_DIRECTION_IS_VERTICAL(dir);
    if (length <= chunk_bytes + kChunkMargin) {
        hb_buffer_t *buffer = shape_buffer();
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_add_utf8(buffer, text, text_length, unsigned(offset), length);
        shape_in_buffer(font, buffer, script, dir, language, features, n_features);
        append_buffer(buffer, vertical, out);
        return;
    }
    // The chunks are appended in logical order and the whole put in visual
    // order at the end.  Room for a glyph per character is reserved
    // beforehand, and what is left over given back once, so the vector
    // does not grow by doubling.
    const bool backward = HB_DIRECTION_IS_BACKWARD(dir);
    const size_t first = out.size();
    const int end = offset + length;
    size_t n_chars = 0;
    for (int i = offset; i < end; i++)
        n_chars += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    out.reserve(first + n_chars);
    int step = chunk_bytes;
    for (int at = offset; at < end;) {
        int stop = end;
        if (end - at > step + kChunkMargin) {
            stop = at + step + kChunkMargin;
            while (stop < end && (static_cast<unsigned char>(text[stop]) & 0xC0) == 0x80)
                stop++;
        }
        hb_buffer_t *buffer = shape_buffer();
        hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
        hb_buffer_add_utf8(buffer, text, text_length, unsigned(at), stop - at);
        shape_in_buffer(font, buffer, script, dir, language, features, n_features);
        unsigned count = 0;
        const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
        int cut = stop;
        if (stop < end) {
            cut = safe_cut(info, count, !backward, at, at + step);
            if (cut < 0) {
                // Nowhere to cut: the same again with twice the text.
                release_shape_buffer(buffer);
                step = step > (end - at) / 2 ? end - at : step * 2;
                continue;
            }
        }
        const size_t chunk_first = out.size();
        for (unsigned k = 0; k < count; k++) {
            unsigned i = backward ? count - 1 - k : k;
            if ((int) info[i].cluster >= cut)
                break;
            out.push_back(glyph_of(info[i], pos[i], vertical));
        }
        // The chunk before found no glyph of this cluster unsafe to break,
        // as shaping whole finds none; this chunk, which starts with it,
        // cannot tell.
        if (at > offset)
            for (size_t k = chunk_first; k < out.size() && (int) out[k].cluster == at; k++)
                out[k].unsafe_to_break = false;
        release_shape_buffer(buffer);
        at = cut;
        step = chunk_bytes;
    }
    if (backward)
        std::reverse(out.begin() + first, out.end());
    if (out.capacity() - out.size() > out.size() / 8)
        out.shrink_to_fit();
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
    shape_in_buffer(font, buffer, script, dir, language, features, n_features);
    append_buffer(buffer, HB_DIRECTION_IS_VERTICAL(dir), out);
}

} // namespace velto
