// SPDX-License-Identifier: MIT
// The FT2 binding's font map: fontconfig fonts at a resolution the caller
// chooses, with an optional hook that edits every pattern.
#include <velto/velto-ft2.h>

#include "fonts/fonts.hh"

#include <cmath>

using namespace velto;

#define IS_FONT_MAP(m) G_TYPE_CHECK_INSTANCE_TYPE((m), velto_font_map_get_type())

VeltoFontMap *velto_ft2_font_map_new(void)
{
    return font_map_new();
}

void velto_ft2_font_map_set_resolution(VeltoFontMap *fontmap, double dpi_x, double dpi_y)
{
    g_return_if_fail(IS_FONT_MAP(fontmap));
    if (!(std::isfinite(dpi_x) && std::isfinite(dpi_y) && dpi_x > 0 && dpi_y > 0))
        return;
    FontMapInfo &info = font_map_info(fontmap);
    info.dpi_x = dpi_x;
    info.dpi_y = dpi_y;
    font_map_changed(fontmap);
}

void velto_ft2_font_map_set_default_substitute(VeltoFontMap *fontmap, VeltoSubstituteFunc func,
                                               gpointer data, GDestroyNotify notify)
{
    g_return_if_fail(IS_FONT_MAP(fontmap));
    font_map_set_substitute(fontmap, func, data, notify);
}
