/* SPDX-License-Identifier: MIT */
/* Velto log attributes: where lines, words and graphemes may break in a text. */
#ifndef VELTO_BREAK_H
#define VELTO_BREAK_H

#include <velto/velto-types.h>

G_BEGIN_DECLS

/**
 * VeltoLogAttr:
 * @is_line_break: a line may break before this character
 * @is_mandatory_break: a line must break before this character
 * @is_char_break: a wrap in char mode may break here
 * @is_white: the character is white space
 * @is_cursor_position: a grapheme boundary
 * @is_word_start: a word starts here
 * @is_word_end: a word ends here
 *
 * Entry i describes the position before character i; a text of n
 * characters has n + 1 entries.
 */
typedef struct {
    guint is_line_break : 1;      /* a line may break before this character */
    guint is_mandatory_break : 1; /* a line must break before this character */
    guint is_char_break : 1;      /* a wrap in char mode may break here */
    guint is_white : 1;           /* the character is white space */
    guint is_cursor_position : 1; /* a grapheme boundary */
    guint is_word_start : 1;
    guint is_word_end : 1;
} VeltoLogAttr;

/**
 * velto_get_log_attrs:
 * @text: the text
 * @length: its length in bytes, -1 for NUL-terminated
 * @level: the bidi embedding level of the text (0 left to right)
 * @language: (nullable): the language of the text
 * @attrs: (array length=attrs_len): the entries to fill
 * @attrs_len: the number of characters plus one
 *
 * Finds where lines, words and graphemes may break in a text, from ICU:
 * entry i of @attrs describes the position before character i.
 */
void velto_get_log_attrs(const char *text, int length, int level, VeltoLanguage *language,
                         VeltoLogAttr *attrs, int attrs_len);

G_END_DECLS

#endif /* VELTO_BREAK_H */
