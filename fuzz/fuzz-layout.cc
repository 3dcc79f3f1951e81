// SPDX-License-Identifier: MIT
// The layout engine under random settings and text: the first bytes pick
// the settings, the rest is the text (plain or markup, valid or not).
#include "fuzz-common.h"

#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include <cstdint>
#include <cstring>

namespace {

struct Settings {
    int width, height, indent;
    uint8_t wrap, ellipsize, alignment, flags, gravity, hint, rotate;
};

int pick(int value, int limit)
{
    return limit ? int(unsigned(value) % unsigned(limit)) : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Settings s = {};
    if (size < sizeof s)
        return 0;
    std::memcpy(&s, data, sizeof s);
    const char *text = reinterpret_cast<const char *>(data + sizeof s);
    int length = int(size - sizeof s);

    VeltoContext *context = velto_font_map_create_context(fontmap());
    VeltoMatrix matrix = VELTO_MATRIX_INIT;
    velto_matrix_rotate(&matrix, s.rotate * 360.0 / 256.0);
    velto_context_set_matrix(context, &matrix);
    velto_context_set_base_gravity(context, VeltoGravity(pick(s.gravity, 5)));
    velto_context_set_gravity_hint(context, VeltoGravityHint(pick(s.hint, 3)));
    velto_context_set_base_dir(context, (s.flags & 8) ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);

    VeltoLayout *layout = velto_layout_new(context);
    if (s.flags & 1)
        velto_layout_set_markup(layout, text, length);
    else
        velto_layout_set_text(layout, text, length);
    velto_layout_set_width(layout, s.width % (2000 * VELTO_SCALE));
    velto_layout_set_height(layout, s.height % (2000 * VELTO_SCALE));
    velto_layout_set_indent(layout, s.indent % (500 * VELTO_SCALE));
    velto_layout_set_wrap(layout, VeltoWrapMode(pick(s.wrap, 3)));
    velto_layout_set_ellipsize(layout, VeltoEllipsizeMode(pick(s.ellipsize, 4)));
    velto_layout_set_alignment(layout, VeltoAlignment(pick(s.alignment, 3)));
    velto_layout_set_justify(layout, (s.flags & 2) != 0);
    velto_layout_set_auto_dir(layout, (s.flags & 4) != 0);
    velto_layout_set_single_paragraph_mode(layout, (s.flags & 16) != 0);

    walk_layout(layout);

    g_object_unref(layout);
    g_object_unref(context);
    return 0;
}
