/* Velto FT2 binding: lays out with FreeType fonts and draws into 8-bit grey bitmaps. */
#ifndef VELTO_FT2_H
#define VELTO_FT2_H

#include <velto/velto.h>
#include <ft2build.h>
#include FT_FREETYPE_H

G_BEGIN_DECLS

/* A new font map (one reference, the caller's) at 96 dpi. */
VeltoFontMap *velto_ft2_font_map_new(void);
void velto_ft2_font_map_set_resolution(VeltoFontMap *fontmap, double dpi_x, double dpi_y);
/* func receives each FcPattern before it is used to choose fonts, with data
 * as the second argument; notify (may be NULL) releases data when replaced
 * or when the map is finalized. */
void velto_ft2_font_map_set_default_substitute(VeltoFontMap *fontmap, VeltoSubstituteFunc func,
                                               gpointer data, GDestroyNotify notify);
/* Draws layout into bitmap (FT_PIXEL_MODE_GRAY, pitch > 0) with its top-left
 * corner at pixel (x, y) of the drawing space of the context's matrix,
 * clipped.  Coverage adds with saturation (0 none, 255 full); bytes no
 * glyph touches keep their value. */
void velto_ft2_render_layout(FT_Bitmap *bitmap, VeltoLayout *layout, int x, int y);

G_END_DECLS

#endif
