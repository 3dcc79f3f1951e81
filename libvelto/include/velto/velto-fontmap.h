/* SPDX-License-Identifier: MIT */
/* Velto font maps: the fonts a context lays out with. */
#ifndef VELTO_FONTMAP_H
#define VELTO_FONTMAP_H

#include <velto/velto-types.h>
#include <velto/velto-font.h>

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

/**
 * velto_font_map_add_font_file:
 * @fontmap: a font map
 * @path: (type filename): a font file (TrueType, OpenType, a collection, ...)
 * @index: the face of the file, 0 for the first
 * @family: (out) (optional) (nullable) (transfer full): the family name of
 *   that face, to free with g_free(); NULL on failure
 * @error: (nullable): where a failure is reported (#G_FILE_ERROR)
 *
 * Adds the fonts of a file to the fonts @fontmap chooses from, as if they
 * were installed, for this map alone.  A description naming the family
 * of face @index gets that face first: it wins over an installed font of
 * the same family, and other fonts fill in for the characters it lacks.
 * The map then chooses with a fontconfig configuration of its own, loaded
 * as fontconfig's default one.  Layouts re-lay out with the new fonts;
 * layouts laid out on other threads meanwhile keep what they chose.
 *
 * Returns: TRUE when the file was added; FALSE when it cannot be read, is
 *   not a font or has no face @index.
 */
gboolean velto_font_map_add_font_file(VeltoFontMap *fontmap, const char *path, int index,
                                      char **family, GError **error);
/**
 * velto_font_map_has_family:
 * @fontmap: a font map
 * @family: (nullable): a family name (case and blanks are ignored)
 *
 * Whether a font of the map has a family.
 *
 * Returns: TRUE when one of the fonts of @fontmap (installed or added with
 *   velto_font_map_add_font_file()) has @family among its family names,
 *   or when @family is a generic alias (sans, sans-serif, serif,
 *   monospace, mono, cursive, fantasy, system-ui, emoji, math), which
 *   names the map's first choice of that kind
 */
gboolean velto_font_map_has_family(VeltoFontMap *fontmap, const char *family);
/**
 * velto_font_map_match_family:
 * @fontmap: a font map
 * @desc: (nullable): a font description (NULL: the defaults)
 * @language: (nullable): the language of the text
 *
 * The family that really draws a description.
 *
 * Returns: (transfer full) (nullable): the family name of the font
 *   @fontmap chooses first for @desc (the one that draws what it covers),
 *   to free with g_free(); NULL when no font can be loaded
 */
char *velto_font_map_match_family(VeltoFontMap *fontmap, const VeltoFontDescription *desc,
                                  VeltoLanguage *language);

G_END_DECLS

#endif /* VELTO_FONTMAP_H */
