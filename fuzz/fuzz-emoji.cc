// SPDX-License-Identifier: MIT
// Emoji segmentation and the layout of emoji text: the first byte picks
// the settings, the rest is the text.  Sequences must be ordered, inside
// the text and never broken by a line; every layout is drawn with FT2 so
// colour glyphs are rasterized too.
#include "fuzz-common.h"

#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include "text/emoji.hh"
#include "text/text.hh"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t flags = data[0];
    const char *text = reinterpret_cast<const char *>(data + 1);
    const int length = int(size - 1);

    std::vector<gunichar> chars;
    std::vector<int> offsets;
    velto::utf8_decode(text, length, chars, &offsets);
    const int n = int(chars.size());
    std::vector<velto::EmojiSequence> sequences;
    velto::emoji_sequences(chars.data(), n, sequences);
    int end = 0;
    for (const auto &seq : sequences) {
        check(seq.start >= end && seq.start < seq.end && seq.end <= n);
        end = seq.end;
    }

    std::vector<VeltoLogAttr> attrs(size_t(n) + 1);
    velto_get_log_attrs(text, length, 0, nullptr, attrs.data(), n + 1);
    for (const auto &seq : sequences)
        for (int i = seq.start + 1; i < seq.end; i++)
            check(!attrs[size_t(i)].is_line_break && !attrs[size_t(i)].is_char_break);

    VeltoContext *context = velto_font_map_create_context(fontmap());
    VeltoFontDescription *desc =
        velto_font_description_from_string((flags & 1) ? "DejaVu Sans 17" : "Sans 9");
    velto_context_set_font_description(context, desc);
    velto_font_description_free(desc);
    VeltoLayout *layout = velto_layout_new(context);
    velto_layout_set_text(layout, text, length);
    velto_layout_set_width(layout, ((flags >> 1) & 31) * 4 * VELTO_SCALE);
    velto_layout_set_wrap(layout, VeltoWrapMode((flags >> 6) % 3));

    // No line starts inside a sequence of the layout's own text (invalid
    // bytes became U+FFFD there).
    const char *laid_out = velto_layout_get_text(layout);
    velto::utf8_decode(laid_out, -1, chars, &offsets);
    sequences.clear();
    velto::emoji_sequences(chars.data(), int(chars.size()), sequences);
    const int lines = velto_layout_get_line_count(layout);
    size_t next = 0;
    for (int i = 0; i < lines; i++) {
        int start = velto_layout_get_line_readonly(layout, i)->start_index;
        while (next < sequences.size() && offsets[size_t(sequences[next].end)] <= start)
            next++;
        if (next < sequences.size())
            check(!(offsets[size_t(sequences[next].start)] < start &&
                    start < offsets[size_t(sequences[next].end)]));
    }

    VeltoRectangle ink, logical;
    velto_layout_get_extents(layout, &ink, &logical);
    FT_Bitmap bitmap = {};
    std::vector<unsigned char> pixels(64 * 32);
    bitmap.rows = 32;
    bitmap.width = 64;
    bitmap.pitch = 64;
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    velto_ft2_render_layout(&bitmap, layout, -(logical.x / VELTO_SCALE), 0);

    g_object_unref(layout);
    g_object_unref(context);
    return 0;
}
