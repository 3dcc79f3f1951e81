/* SPDX-License-Identifier: MIT */
/* Velto font maps: the fonts a context lays out with. */
#ifndef VELTO_FONTMAP_H
#define VELTO_FONTMAP_H

#include <velto/velto-types.h>

G_BEGIN_DECLS

GType velto_font_map_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT_MAP (velto_font_map_get_type())

/**
 * VeltoSubstituteFunc:
 * @pattern: an opaque fontconfig pattern (FcPattern *) to edit
 * @data: (closure): the data given with the function
 *
 * Edits each fontconfig pattern before it is used to choose fonts.
 */
typedef void (*VeltoSubstituteFunc)(void *pattern, gpointer data);

/**
 * velto_font_map_create_context:
 * @fontmap: a font map
 *
 * A context that lays text out in the fonts of @fontmap.
 *
 * Returns: (transfer full): a new context on @fontmap (the context keeps a
 *   reference to the map)
 */
VeltoContext *velto_font_map_create_context(VeltoFontMap *fontmap);

G_END_DECLS

#endif /* VELTO_FONTMAP_H */
