/* SPDX-License-Identifier: MIT */
/* Velto contexts: the settings that layouts made from them share. */
#ifndef VELTO_CONTEXT_H
#define VELTO_CONTEXT_H

#include <velto/velto-types.h>
#include <velto/velto-font.h>
#include <velto/velto-gravity.h>

G_BEGIN_DECLS

GType velto_context_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_CONTEXT (velto_context_get_type())

/**
 * velto_context_get_font_map:
 * @context: a context
 *
 * The font map the context was made from.
 *
 * Returns: (transfer none): the context's font map, lent
 */
VeltoFontMap *velto_context_get_font_map(VeltoContext *context);
/**
 * velto_context_set_matrix:
 * @context: a context
 * @matrix: (nullable): the transformation from user space to device space,
 *   copied; NULL clears it
 *
 * Sets the transform layouts of the context are drawn with (a rotation
 * turns the text, and with gravity auto the glyphs follow).
 */
void velto_context_set_matrix(VeltoContext *context, const VeltoMatrix *matrix);
/**
 * velto_context_get_matrix:
 * @context: a context
 *
 * The transform set with velto_context_set_matrix().
 *
 * Returns: (transfer none) (nullable): the matrix last set (lent), or NULL
 *   when none is set
 */
const VeltoMatrix *velto_context_get_matrix(VeltoContext *context);
/**
 * velto_context_set_base_dir:
 * @context: a context
 * @direction: the base direction
 *
 * Sets the base direction of paragraphs whose layout does not find its
 * own (see velto_layout_set_auto_dir()).
 */
void velto_context_set_base_dir(VeltoContext *context, VeltoDirection direction);
/**
 * velto_context_get_base_dir:
 * @context: a context
 *
 * The base direction set with velto_context_set_base_dir().
 *
 * Returns: the base direction
 */
VeltoDirection velto_context_get_base_dir(VeltoContext *context);
/**
 * velto_context_set_base_gravity:
 * @context: a context
 * @gravity: the gravity, or %VELTO_GRAVITY_AUTO to follow the matrix
 *
 * Sets the gravity of the context's text: which way the glyphs' bottoms face.
 */
void velto_context_set_base_gravity(VeltoContext *context, VeltoGravity gravity);
/**
 * velto_context_get_base_gravity:
 * @context: a context
 *
 * The gravity set with velto_context_set_base_gravity().
 *
 * Returns: the base gravity, which may be %VELTO_GRAVITY_AUTO
 */
VeltoGravity velto_context_get_base_gravity(VeltoContext *context);
/* The base gravity with auto resolved from the matrix. */
/**
 * velto_context_get_gravity:
 * @context: a context
 *
 * The base gravity with auto resolved from the matrix.
 *
 * Returns: the gravity, never %VELTO_GRAVITY_AUTO
 */
VeltoGravity velto_context_get_gravity(VeltoContext *context);
/**
 * velto_context_set_gravity_hint:
 * @context: a context
 * @hint: the hint
 *
 * Sets how scripts of vertical text take the gravity (see #VeltoGravityHint).
 */
void velto_context_set_gravity_hint(VeltoContext *context, VeltoGravityHint hint);
/**
 * velto_context_get_gravity_hint:
 * @context: a context
 *
 * The hint set with velto_context_set_gravity_hint().
 *
 * Returns: the gravity hint
 */
VeltoGravityHint velto_context_get_gravity_hint(VeltoContext *context);
/**
 * velto_context_set_language:
 * @context: a context
 * @language: (nullable): the language; NULL means the default language
 *
 * Sets the language of text with no language attribute: it chooses among
 * fonts and glyph forms, and breaks and hyphenates lines.
 */
void velto_context_set_language(VeltoContext *context, VeltoLanguage *language);
/**
 * velto_context_get_language:
 * @context: a context
 *
 * The language set with velto_context_set_language().
 *
 * Returns: (transfer none): the context's language
 */
VeltoLanguage *velto_context_get_language(VeltoContext *context);
/**
 * velto_context_set_font_description:
 * @context: a context
 * @desc: (nullable): the font description, copied; NULL goes back to the default
 *
 * Sets the font of the layouts of the context that set none of their own.
 */
void velto_context_set_font_description(VeltoContext *context, const VeltoFontDescription *desc);
/**
 * velto_context_get_font_description:
 * @context: a context
 *
 * The font set with velto_context_set_font_description().
 *
 * Returns: (transfer none): the context's font description, lent
 */
const VeltoFontDescription *velto_context_get_font_description(VeltoContext *context);

/**
 * velto_context_get_metrics:
 * @context: a context
 * @desc: (nullable): a font description, its unset fields taken from the
 *   context's; NULL for the context's own
 * @language: (nullable): the language; NULL for the context's
 *
 * The metrics of the first font that the context's layouts would choose
 * for @desc in that language.
 *
 * Returns: (transfer full): new metrics, to release with
 *   velto_font_metrics_unref()
 */
VeltoFontMetrics *velto_context_get_metrics(VeltoContext *context, const VeltoFontDescription *desc,
                                            VeltoLanguage *language);

G_END_DECLS

#endif /* VELTO_CONTEXT_H */
