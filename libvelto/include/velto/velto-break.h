/* SPDX-License-Identifier: MIT */
/* Velto log attributes: where lines, words, sentences and graphemes may break in a text. */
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
 * @is_word_boundary: a word boundary of Unicode's word rules; runs of
 *   spaces and of punctuation between words have their own boundaries
 * @is_sentence_boundary: a sentence boundary: every character belongs to a
 *   sentence, the spaces after a sentence included
 * @is_sentence_start: a sentence starts here (at its first character that
 *   is not white space)
 * @is_sentence_end: a sentence ends here (after its last character that is
 *   not white space)
 * @backspace_deletes_character: Backspace before this position removes
 *   only the last character of the grapheme before it (a cluster of an
 *   Indic script or Thai, Hangul jamo, a letter and its marks); unset
 *   where the whole grapheme goes (emoji sequences, flags, keycaps, CR LF).
 *   Meaningful only where @is_cursor_position is set
 * @is_expandable_space: the character is a space that justification may
 *   widen
 *
 * Entry i describes the position before character i; a text of n
 * characters has n + 1 entries.  Each field is 1 or 0.
 */
typedef struct {
    guint8 is_line_break;
    guint8 is_mandatory_break;
    guint8 is_char_break;
    guint8 is_white;
    guint8 is_cursor_position;
    guint8 is_word_start;
    guint8 is_word_end;
    guint8 is_word_boundary;
    guint8 is_sentence_boundary;
    guint8 is_sentence_start;
    guint8 is_sentence_end;
    guint8 backspace_deletes_character;
    guint8 is_expandable_space;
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
 * Finds where lines, words, sentences and graphemes may break in a text,
 * from ICU: entry i of @attrs describes the position before character i.
 */
void velto_get_log_attrs(const char *text, int length, int level, VeltoLanguage *language,
                         VeltoLogAttr *attrs, int attrs_len);

G_END_DECLS

#endif /* VELTO_BREAK_H */
