// SPDX-License-Identifier: MIT
// What the layout fuzz targets share: one font map for the process, and a
// walk over a finished layout that asks every query a caller might.
#pragma once

#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Splits an input into the settings record at its start and the text after
// it; false when the input is shorter than the record.
template <class Settings>
bool split_input(const uint8_t *data, size_t size, Settings &settings, const char *&text,
                 int &length)
{
    if (size < sizeof settings)
        return false;
    std::memcpy(&settings, data, sizeof settings);
    text = reinterpret_cast<const char *>(data + sizeof settings);
    length = int(size - sizeof settings);
    return true;
}

inline VeltoFontMap *fontmap()
{
    static VeltoFontMap *map = velto_ft2_font_map_new();
    return map;
}

// Extents, each line's extents and the positions of its ends, and a
// hit test in the middle and at the right edge.
inline void walk_layout(VeltoLayout *layout)
{
    VeltoRectangle ink, logical;
    velto_layout_get_extents(layout, &ink, &logical);
    int lines = velto_layout_get_line_count(layout);
    for (int i = 0; i < lines; i++) {
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, i);
        VeltoRectangle line_ink, line_logical, pos;
        velto_layout_line_get_extents(line, &line_ink, &line_logical);
        velto_layout_index_to_pos(layout, line->start_index, &pos);
        velto_layout_index_to_pos(layout, line->start_index + line->length, &pos);
    }
    int index = 0, trailing = 0;
    velto_layout_xy_to_index(layout, logical.width / 2, logical.height / 2, &index, &trailing);
    velto_layout_xy_to_index(layout, logical.width, logical.height / 2, &index, &trailing);
}

} // namespace
