// SPDX-License-Identifier: MIT
/* Velto FT2 binding: lays out with FreeType fonts and draws into 8-bit grey bitmaps. */
#ifndef VELTO_FT2_H
#define VELTO_FT2_H

#include <velto/velto.h>
#include <ft2build.h>
#include FT_FREETYPE_H

G_BEGIN_DECLS

/**
 * velto_ft2_font_map_new:
 *
 * A font map of fontconfig's fonts through FreeType, whose layouts
 * velto_ft2_render_layout() draws into grey bitmaps.
 *
 * Returns: (transfer full): a new font map (one reference, the caller's) at 96 dpi
 */
VeltoFontMap *velto_ft2_font_map_new(void);
/**
 * velto_ft2_font_map_set_resolution:
 * @fontmap: a font map from velto_ft2_font_map_new()
 * @dpi_x: the horizontal resolution in dots per inch
 * @dpi_y: the vertical resolution in dots per inch
 *
 * Sets the resolution that sizes in points are scaled by (96 dpi by default).
 */
void velto_ft2_font_map_set_resolution(VeltoFontMap *fontmap, double dpi_x, double dpi_y);
/**
 * velto_ft2_font_map_set_default_substitute:
 * @fontmap: a font map from velto_ft2_font_map_new()
 * @func: (scope notified) (closure data) (destroy notify) (nullable): receives
 *   each FcPattern before it is used to choose fonts, with @data as the
 *   second argument
 * @data: the data for @func
 * @notify: (nullable): releases @data when replaced or when the map is finalized
 *
 * Sets a function that edits each fontconfig pattern before fonts are chosen.
 */
void velto_ft2_font_map_set_default_substitute(VeltoFontMap *fontmap, VeltoSubstituteFunc func,
                                               gpointer data, GDestroyNotify notify);
/**
 * velto_ft2_render_layout:
 * @bitmap: an 8-bit grey bitmap (FT_PIXEL_MODE_GRAY, pitch > 0)
 * @layout: a layout on an FT2 font map
 * @x: left edge in pixels
 * @y: top edge in pixels
 *
 * Draws @layout into @bitmap with its top-left corner at pixel (@x, @y) of
 * the drawing space of the context's matrix, clipped.  Coverage adds with
 * saturation (0 none, 255 full); bytes no glyph touches keep their value.
 */
void velto_ft2_render_layout(FT_Bitmap *bitmap, VeltoLayout *layout, int x, int y);

G_END_DECLS

#endif
