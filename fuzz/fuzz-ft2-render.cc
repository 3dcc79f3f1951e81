// SPDX-License-Identifier: MIT
// The FT2 renderer drawing random text at random positions into small
// bitmaps, rotated or not: every write must stay inside the bitmap.
#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include <cstdint>
#include <cstring>
#include <vector>

// Draws one text per input: a leading record gives position, bitmap size, rotation and a markup
// bit, and the remaining bytes are the text. The rotation reaches the layout through its context's
// matrix. The font map is static and serves later inputs too, while context and layout are
// released each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    struct {
        int8_t x, y;
        uint8_t width, rows, rotate, markup;
    } s = {};
    if (size < sizeof s)
        return 0;
    std::memcpy(&s, data, sizeof s);
    static VeltoFontMap *map = velto_ft2_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoMatrix matrix = VELTO_MATRIX_INIT;
    velto_matrix_rotate(&matrix, s.rotate * 360.0 / 256.0);
    velto_context_set_matrix(context, &matrix);
    VeltoLayout *layout = velto_layout_new(context);
    const char *text = reinterpret_cast<const char *>(data + sizeof s);
    if (s.markup & 1)
        velto_layout_set_markup(layout, text, int(size - sizeof s));
    else
        velto_layout_set_text(layout, text, int(size - sizeof s));

    FT_Bitmap bitmap = {};
    bitmap.width = s.width % 64;
    bitmap.rows = s.rows % 64;
    // Rounds the row length up to a multiple of four: width 5 gives 8.
    bitmap.pitch = int((bitmap.width + 3) & ~3u);
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    bitmap.num_grays = 256;
    // The extra byte keeps the vector non-empty when width or rows is 0.
    std::vector<unsigned char> pixels(size_t(bitmap.pitch) * bitmap.rows + 1);
    bitmap.buffer = pixels.data();
    velto_ft2_render_layout(&bitmap, layout, s.x, s.y);

    g_object_unref(layout);
    g_object_unref(context);
    return 0;
}
