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
 * Returns: (transfer none): the context's font map, lent
 */
VeltoFontMap *velto_context_get_font_map(VeltoContext *context);
/**
 * velto_context_set_matrix:
 * @context: a context
 * @matrix: (nullable): the transformation from user space to device space,
 *   copied; NULL clears it
 */
void velto_context_set_matrix(VeltoContext *context, const VeltoMatrix *matrix);
/**
 * velto_context_get_matrix:
 * @context: a context
 *
 * Returns: (transfer none) (nullable): the matrix last set (lent), or NULL
 *   when none is set
 */
const VeltoMatrix *velto_context_get_matrix(VeltoContext *context);
void velto_context_set_base_dir(VeltoContext *context, VeltoDirection direction);
VeltoDirection velto_context_get_base_dir(VeltoContext *context);
void velto_context_set_base_gravity(VeltoContext *context, VeltoGravity gravity);
VeltoGravity velto_context_get_base_gravity(VeltoContext *context);
/* The base gravity with auto resolved from the matrix. */
VeltoGravity velto_context_get_gravity(VeltoContext *context);
void velto_context_set_gravity_hint(VeltoContext *context, VeltoGravityHint hint);
VeltoGravityHint velto_context_get_gravity_hint(VeltoContext *context);
/**
 * velto_context_set_language:
 * @context: a context
 * @language: (nullable): the language; NULL means the default language
 */
void velto_context_set_language(VeltoContext *context, VeltoLanguage *language);
/**
 * velto_context_get_language:
 * @context: a context
 *
 * Returns: (transfer none): the context's language
 */
VeltoLanguage *velto_context_get_language(VeltoContext *context);
/**
 * velto_context_set_font_description:
 * @context: a context
 * @desc: (nullable): the font description, copied; NULL goes back to the default
 */
void velto_context_set_font_description(VeltoContext *context, const VeltoFontDescription *desc);
/**
 * velto_context_get_font_description:
 * @context: a context
 *
 * Returns: (transfer none): the context's font description, lent
 */
const VeltoFontDescription *velto_context_get_font_description(VeltoContext *context);

G_END_DECLS

#endif /* VELTO_CONTEXT_H */
