/* SPDX-License-Identifier: MIT */
/* Velto markup: text with tags, read into a text and its attributes. */
#ifndef VELTO_MARKUP_H
#define VELTO_MARKUP_H

#include <velto/velto-types.h>
#include <velto/velto-attributes.h>

G_BEGIN_DECLS

/**
 * velto_markup_error_quark:
 *
 * The error domain of markup errors, %VELTO_MARKUP_ERROR.
 *
 * Returns: the domain
 */
#define VELTO_MARKUP_ERROR (velto_markup_error_quark())
GQuark velto_markup_error_quark(void);
/**
 * VeltoMarkupError:
 * @VELTO_MARKUP_ERROR_INVALID: malformed XML or invalid UTF-8
 * @VELTO_MARKUP_ERROR_UNKNOWN_TAG: a tag that is not one of the markup's
 * @VELTO_MARKUP_ERROR_UNKNOWN_ATTRIBUTE: an attribute the tag does not take
 * @VELTO_MARKUP_ERROR_BAD_VALUE: an attribute's value that does not parse
 *
 * The errors of velto_parse_markup(), in the %VELTO_MARKUP_ERROR domain.
 */
typedef enum {
    VELTO_MARKUP_ERROR_INVALID, /* malformed XML or invalid UTF-8 */
    VELTO_MARKUP_ERROR_UNKNOWN_TAG,
    VELTO_MARKUP_ERROR_UNKNOWN_ATTRIBUTE,
    VELTO_MARKUP_ERROR_BAD_VALUE
} VeltoMarkupError;

/**
 * velto_parse_markup:
 * @markup_text: (array length=length) (element-type guint8): the markup
 * @length: its length in bytes, -1 for NUL-terminated
 * @accel_marker: the accelerator marker, 0 for none
 * @attr_list: (out) (optional) (transfer full): the attributes, the
 *   caller's (velto_attr_list_unref())
 * @text: (out) (optional) (transfer full): the text without the tags, a new text
 * @accel_char: (out) (optional): the character after the first accelerator
 *   marker, 0 for none
 * @error: the error on failure, whose message names the line, the
 *   character and the problem
 *
 * Parses markup.  On failure the out parameters are untouched.
 *
 * ```c
 * VeltoAttrList *attrs;
 * char *text;
 * GError *error = NULL;
 * if (velto_parse_markup("<b>Bold</b> words", -1, 0, &attrs, &text, NULL, &error)) {
 *     // text is "Bold words"; attrs holds a weight attribute on bytes 0 to 4.
 *     velto_layout_set_text(layout, text, -1);
 *     velto_layout_set_attributes(layout, attrs);
 *     velto_attr_list_unref(attrs);
 *     g_free(text);
 * } else {
 *     g_printerr("%s\n", error->message);
 *     g_error_free(error);
 * }
 * ```
 *
 * Returns: TRUE on success
 */
gboolean velto_parse_markup(const char *markup_text, int length, gunichar accel_marker,
                            VeltoAttrList **attr_list, char **text, gunichar *accel_char,
                            GError **error);

G_END_DECLS

#endif /* VELTO_MARKUP_H */
