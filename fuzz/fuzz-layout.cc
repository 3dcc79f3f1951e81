// SPDX-License-Identifier: MIT
// The layout engine under random settings and text: the first bytes pick
// the settings, the rest is the text (plain or markup, valid or not).
#include "fuzz-common.h"

#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Caps that keep each input to a couple of milliseconds, so that a run
// covers hundreds of inputs a second: longer texts add little that these
// do not reach, and every cursor query costs a walk of its line.
constexpr int kMaxText = 64;   // bytes of text after the settings
constexpr int kMaxIndices = 4; // byte indices the cursor walk visits

// Lays out one text per input under fuzzed settings, then queries it. The settings go partly to
// the context (rotation, gravity, direction) and partly to the layout, with pick() folding the
// enumeration bytes into range. The finished layout goes through walk_layout() and then
// walk_cursors(), whose variations come from a seed mixed from two of the same settings bytes.
struct Settings {
    int width, height, indent;
    // flags: bit 0 markup, 1 justify, 2 auto direction, 3 right to left,
    // 4 single paragraph, 5 and 6 together the cursor walk.
    uint8_t wrap, ellipsize, alignment, flags, gravity, hint, rotate;
};

int pick(int value, int limit)
{
    // The unsigned conversion keeps the result in 0..limit-1 even for a negative value; limit 0
    // gives 0 instead of dividing by zero.
    return limit ? int(unsigned(value) % unsigned(limit)) : 0;
}

// The editing queries at byte indices of the text (every one of a short
// text, a stride through a longer one, from a place the seed picks) and a
// few outside it: a bad index warns (the warnings are dropped here) and
// never crashes.
void walk_cursors(VeltoLayout *layout, uint8_t seed)
{
    int length = (int) strlen(velto_layout_get_text(layout));
    GLogFunc old = g_log_set_default_handler(
        [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    int n_attrs = 0;
    velto_layout_get_log_attrs_readonly(layout, &n_attrs);
    const int stride = (length + 2) / kMaxIndices + 1;
    const int first = stride > 1 ? seed % stride : 0;
    const int extra[] = {-1, 0, length, length + 1, G_MAXINT, G_MININT};
    const int n_extra = int(sizeof extra / sizeof extra[0]);
    for (int i = first; i < length + n_extra * stride; i += stride) {
        int index = i < length ? i : extra[(i - length) / stride];
        VeltoRectangle strong, weak;
        velto_layout_get_cursor_pos(layout, index, &strong, &weak);
        int moved, trailing, line, x;
        velto_layout_move_cursor_visually(layout, seed & 1, index, seed & 2 ? 1 : 0,
                                          seed & 4 ? -1 : 1, &moved, &trailing);
        velto_layout_index_to_line_x(layout, index, seed & 8 ? 1 : 0, &line, &x);
        VeltoLayoutLine *l = velto_layout_get_line_readonly(layout, line);
        if (!l)
            continue;
        velto_layout_line_index_to_x(l, index, 0, &x);
        velto_layout_line_x_to_index(l, x + (seed & 16 ? 1 : -1), &moved, &trailing);
        int *ranges = nullptr, n = 0;
        int end = (int) std::min<int64_t>((int64_t) index + (seed >> 5), G_MAXINT);
        velto_layout_line_get_x_ranges(l, index, end, &ranges, &n);
        g_free(ranges);
    }
    g_log_set_default_handler(old, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Settings s = {};
    const char *text;
    int length;
    if (!split_input(data, size, s, text, length))
        return 0;
    length = std::min(length, kMaxText);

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
    // A quarter of the inputs: every cursor query walks its line.
    if ((s.flags & 96) == 96)
        walk_cursors(layout, s.rotate ^ s.flags);

    g_object_unref(layout);
    g_object_unref(context);
    return 0;
}
