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

/**
 * VeltoFontFamily:
 *
 * A family of installed fonts (or of fonts added to a font map), from
 * velto_font_map_list_families().
 */
typedef struct _VeltoFontFamily VeltoFontFamily;
/**
 * VeltoFontFace:
 *
 * One face of a font family: a style of it (Regular, Bold Italic, ...).
 */
typedef struct _VeltoFontFace VeltoFontFace;

GType velto_font_family_get_type(void) G_GNUC_CONST;
GType velto_font_face_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_FONT_FAMILY (velto_font_family_get_type())
#define VELTO_TYPE_FONT_FACE (velto_font_face_get_type())

/**
 * velto_font_map_list_families:
 * @fontmap: a font map
 * @families: (out) (array length=n_families) (transfer full): the
 *   families, sorted by name; free each with g_object_unref() and the
 *   array with g_free()
 * @n_families: (out): the number of families
 *
 * The families of the fonts @fontmap chooses from, installed or added
 * with velto_font_map_add_font_file().
 */
void velto_font_map_list_families(VeltoFontMap *fontmap, VeltoFontFamily ***families,
                                  int *n_families);
/**
 * velto_font_family_get_name:
 * @family: a family
 *
 * The family's name, as a font description names it.
 *
 * Returns: (transfer none): the name, lent as long as @family lives
 */
const char *velto_font_family_get_name(VeltoFontFamily *family);
/**
 * velto_font_family_is_monospace:
 * @family: a family
 *
 * Whether every glyph of the family's fonts has one advance (or two, for
 * the wide characters of a dual-width font).
 *
 * Returns: %TRUE for a monospace family
 */
gboolean velto_font_family_is_monospace(VeltoFontFamily *family);
/**
 * velto_font_family_is_variable:
 * @family: a family
 *
 * Whether a font of the family is a variable font, whose axes a font
 * description's variations place.
 *
 * Returns: %TRUE when the family has a variable font
 */
gboolean velto_font_family_is_variable(VeltoFontFamily *family);
/**
 * velto_font_family_list_faces:
 * @family: a family
 * @faces: (out) (array length=n_faces) (transfer full): the faces, by
 *   weight, then slant, then width; free each with g_object_unref() and
 *   the array with g_free()
 * @n_faces: (out): the number of faces
 *
 * The faces of a family.
 */
void velto_font_family_list_faces(VeltoFontFamily *family, VeltoFontFace ***faces, int *n_faces);
/**
 * velto_font_face_get_face_name:
 * @face: a face
 *
 * The face's style name, as the font names it ("Regular", "Bold
 * Oblique", ...).
 *
 * Returns: (transfer none): the name, lent as long as @face lives
 */
const char *velto_font_face_get_face_name(VeltoFontFace *face);
/**
 * velto_font_face_describe:
 * @face: a face
 *
 * A description that chooses this face: the family, style, weight and
 * stretch, without a size.
 *
 * Returns: (transfer full): a new description, to free with
 *   velto_font_description_free()
 */
VeltoFontDescription *velto_font_face_describe(VeltoFontFace *face);
/**
 * velto_font_face_get_family:
 * @face: a face
 *
 * The family the face belongs to.
 *
 * Returns: (transfer none): the family, lent as long as @face lives
 */
VeltoFontFamily *velto_font_face_get_family(VeltoFontFace *face);

G_END_DECLS

#endif /* VELTO_FONTMAP_H */
