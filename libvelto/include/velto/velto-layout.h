/* SPDX-License-Identifier: MIT */
/* Velto layouts: a paragraph of text laid out in lines, its lines and its
 * iterators.
 */
#ifndef VELTO_LAYOUT_H
#define VELTO_LAYOUT_H

#include <velto/velto-types.h>
#include <velto/velto-attributes.h>
#include <velto/velto-break.h>
#include <velto/velto-context.h>
#include <velto/velto-font.h>
#include <velto/velto-tabs.h>

G_BEGIN_DECLS

/**
 * VeltoAlignment:
 * @VELTO_ALIGN_LEFT: lines start at the left edge (the right edge in a right-to-left paragraph)
 * @VELTO_ALIGN_CENTER: lines are centred in the width
 * @VELTO_ALIGN_RIGHT: lines end at the right edge (the left edge in a right-to-left paragraph)
 *
 * Where lines shorter than the layout's width are placed in it.
 */
typedef enum {
    VELTO_ALIGN_LEFT,
    VELTO_ALIGN_CENTER,
    VELTO_ALIGN_RIGHT
} VeltoAlignment;

/**
 * VeltoWrapMode:
 * @VELTO_WRAP_WORD: break lines between words
 * @VELTO_WRAP_CHAR: break lines between any two characters
 * @VELTO_WRAP_WORD_CHAR: break between words, and between characters where a word alone is wider than the line
 *
 * How a layout with a width breaks its paragraphs into lines.
 */
typedef enum {
    VELTO_WRAP_WORD,
    VELTO_WRAP_CHAR,
    VELTO_WRAP_WORD_CHAR
} VeltoWrapMode;

/**
 * VeltoEllipsizeMode:
 * @VELTO_ELLIPSIZE_NONE: never ellipsize
 * @VELTO_ELLIPSIZE_START: leave out text at the start of the line
 * @VELTO_ELLIPSIZE_MIDDLE: leave out text in the middle of the line
 * @VELTO_ELLIPSIZE_END: leave out text at the end of the line
 *
 * Where an ellipsis ("…") replaces the text that does not fit the layout's width and height.
 */
typedef enum {
    VELTO_ELLIPSIZE_NONE,
    VELTO_ELLIPSIZE_START,
    VELTO_ELLIPSIZE_MIDDLE,
    VELTO_ELLIPSIZE_END
} VeltoEllipsizeMode;

/**
 * VeltoWrapStrategy:
 * @VELTO_WRAP_STRATEGY_GREEDY: each line as full as it can be: the default
 * @VELTO_WRAP_STRATEGY_OPTIMAL: the breaks of the whole paragraph that cost least: TeX's demerits when justified, else squared slack
 * @VELTO_WRAP_STRATEGY_BALANCED: as many lines as greedy, all as close to one length as can be
 *
 * How the breaks of a wrapped paragraph are chosen.
 */
typedef enum {
    VELTO_WRAP_STRATEGY_GREEDY,  /* each line as full as it can be: the default */
    VELTO_WRAP_STRATEGY_OPTIMAL, /* the breaks of the whole paragraph that cost least */
    VELTO_WRAP_STRATEGY_BALANCED /* as many lines as greedy, all as close to one length as can be */
} VeltoWrapStrategy;

GType velto_alignment_get_type(void) G_GNUC_CONST;
GType velto_wrap_mode_get_type(void) G_GNUC_CONST;
GType velto_ellipsize_mode_get_type(void) G_GNUC_CONST;
GType velto_wrap_strategy_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_ALIGNMENT (velto_alignment_get_type())
#define VELTO_TYPE_WRAP_MODE (velto_wrap_mode_get_type())
#define VELTO_TYPE_ELLIPSIZE_MODE (velto_ellipsize_mode_get_type())
#define VELTO_TYPE_WRAP_STRATEGY (velto_wrap_strategy_get_type())

GType velto_layout_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LAYOUT (velto_layout_get_type())

/**
 * VeltoLayoutLine:
 * @layout: the layout the line belongs to
 * @start_index: byte offset of the line's text
 * @length: its length in bytes
 * @is_paragraph_start: whether the line starts a paragraph
 * @resolved_dir: the #VeltoDirection of the line's paragraph
 *
 * A line of a layout.  The layout's own lines are lent and valid until
 * the layout changes; velto_layout_line_copy() makes a line of the
 * caller's that keeps its extents.
 */
typedef struct {
    VeltoLayout *layout;
    gint start_index; /* byte offset of the line's text */
    gint length;      /* bytes */
    guint is_paragraph_start : 1;
    guint resolved_dir : 3; /* VeltoDirection of the line's paragraph */
} VeltoLayoutLine;

GType velto_layout_line_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LAYOUT_LINE (velto_layout_line_get_type())

/**
 * velto_layout_line_copy:
 * @line: (nullable): a line
 *
 * A line of the caller's that keeps the extents of @line and a reference
 * to its layout, valid after the layout changes.
 *
 * Returns: (transfer full) (nullable): the copy, to release with
 *   velto_layout_line_free(); NULL when @line is NULL
 */
VeltoLayoutLine *velto_layout_line_copy(VeltoLayoutLine *line);
/**
 * velto_layout_line_free:
 * @line: (nullable): a line from velto_layout_line_copy() (never one of a
 *   layout's own lines)
 *
 * Frees a copy of a line made by velto_layout_line_copy().
 */
void velto_layout_line_free(VeltoLayoutLine *line);
/**
 * velto_layout_line_is_current:
 * @line: a line of a layout, or a copy of one
 *
 * Whether @line was laid out from the layout's current text.  A copy kept
 * across velto_layout_set_text() or velto_layout_set_markup() (with a
 * different text) is not: velto_layout_line_x_to_index(),
 * velto_layout_line_index_to_x() and velto_layout_line_get_x_ranges()
 * answer for it as for an empty line and log a warning, and it draws
 * nothing.  Its extents stay those it was copied with.
 *
 * Returns: %TRUE when @line describes the layout's text
 */
gboolean velto_layout_line_is_current(VeltoLayoutLine *line);

/**
 * VeltoLayoutIter:
 *
 * An iterator over the lines of a layout, from velto_layout_get_iter();
 * valid until the layout changes.
 */
typedef struct _VeltoLayoutIter VeltoLayoutIter;

/**
 * velto_layout_new:
 * @context: the context to lay out in (the layout keeps a reference)
 *
 * A layout of the text to come in @context: set its text with
 * velto_layout_set_text() or velto_layout_set_markup().
 *
 * A paragraph laid out at a width of 200 pixels, and its size:
 *
 * ```c
 * VeltoFontMap *fontmap = velto_cairo_font_map_new();
 * VeltoContext *context = velto_font_map_create_context(fontmap);
 * VeltoLayout *layout = velto_layout_new(context);
 * velto_layout_set_text(layout, "A paragraph to wrap and measure.", -1);
 * velto_layout_set_width(layout, 200 * VELTO_SCALE);
 * int width, height;
 * velto_layout_get_pixel_size(layout, &width, &height);
 * g_object_unref(layout);
 * g_object_unref(context);
 * g_object_unref(fontmap);
 * ```
 *
 * Returns: (transfer full): a new layout with no text
 */
VeltoLayout *velto_layout_new(VeltoContext *context);
/**
 * velto_layout_get_context:
 * @layout: a layout
 *
 * The context the layout was made in.
 *
 * Returns: (transfer none): the layout's context, lent
 */
VeltoContext *velto_layout_get_context(VeltoLayout *layout);
/* Re-lays the layout out after a change of its context. */
/**
 * velto_layout_context_changed:
 * @layout: a layout
 *
 * Lays the text out again after a change of the layout's context (its font
 * map, language, base direction, gravity or matrix).
 */
void velto_layout_context_changed(VeltoLayout *layout);

/* length -1: NUL-terminated; with a length, a NUL byte is a character that
 * lays out as a hex box.  Invalid UTF-8 bytes lay out as U+FFFD. */
/**
 * velto_layout_set_text:
 * @layout: a layout
 * @text: (array length=length) (element-type guint8): the text, in UTF-8
 * @length: its length in bytes, or -1 when @text ends with a NUL byte
 *
 * Sets the text to lay out, replacing the text and the attributes of
 * markup set before.  With a length, a NUL byte is a character that lays
 * out as a hex box; invalid UTF-8 bytes lay out as U+FFFD.
 */
void velto_layout_set_text(VeltoLayout *layout, const char *text, int length);
/**
 * velto_layout_replace_text:
 * @layout: a layout
 * @index: the byte index where the edit starts
 * @removed: how many bytes from @index the edit removes
 * @text: (array length=length) (element-type guint8) (nullable): the text
 *   put in their place, in UTF-8 (NULL with a @length of 0)
 * @length: its length in bytes, or -1 when @text ends with a NUL byte
 *
 * Edits the text in place: the bytes from @index to @index + @removed
 * become @text, as a keystroke, a paste or a deletion changes it.  The
 * layout's attributes (its own list, from markup or set with
 * velto_layout_set_attributes()) move with the text as
 * velto_attr_list_update() moves them; a list of the caller's is copied
 * first, never changed.  An index outside the text is clamped to it with a
 * warning, and one inside a character moves back to its start.  What the
 * edit leaves unchanged is kept, as velto_layout_set_text() keeps it.
 *
 * |[<!-- language="C" -->
 * // The user typed "é" at the caret.
 * velto_layout_replace_text (layout, caret, 0, "é", -1);
 * ]|
 */
void velto_layout_replace_text(VeltoLayout *layout, int index, int removed, const char *text,
                               int length);
/* The text as laid out, lent; a NUL that was set in it ends it as a C string. */
/**
 * velto_layout_get_text:
 * @layout: a layout
 *
 * The text as laid out, lent and valid until the text changes; a NUL byte
 * set in it ends it as a C string.
 *
 * Returns: (transfer none): the text
 */
const char *velto_layout_get_text(VeltoLayout *layout);
/* Invalid markup lays out as empty text and logs a warning. */
/**
 * velto_layout_set_markup:
 * @layout: a layout
 * @markup: (array length=length) (element-type guint8): text in Velto markup, in UTF-8
 * @length: its length in bytes, or -1 when @markup ends with a NUL byte
 *
 * Sets the text and its attributes from markup (see the markup reference).
 * Markup that does not parse lays out as empty text and logs a warning.
 *
 * ```c
 * velto_layout_set_markup(layout,
 *                         "<b>Bold</b>, <i>italic</i> and "
 *                         "<span foreground='red' size='larger'>red</span>", -1);
 * ```
 */
void velto_layout_set_markup(VeltoLayout *layout, const char *markup, int length);
/**
 * velto_layout_set_markup_with_error:
 * @layout: a layout
 * @markup: (array length=length) (element-type guint8): text in Velto markup, in UTF-8
 * @length: its length in bytes, or -1 when @markup ends with a NUL byte
 * @error: where a parse error goes, or NULL
 *
 * Sets the text and its attributes from markup, as
 * velto_layout_set_markup() does, reporting bad markup instead of logging
 * it: the layout then has empty text and no attributes, and @error the
 * error of velto_parse_markup().
 *
 * ```c
 * GError *error = NULL;
 * if (!velto_layout_set_markup_with_error(layout, "<b>not closed", -1, &error)) {
 *     g_printerr("%s\n", error->message);
 *     g_error_free(error);
 * }
 * ```
 *
 * Returns: %TRUE when the markup parsed
 */
gboolean velto_layout_set_markup_with_error(VeltoLayout *layout, const char *markup, int length,
                                            GError **error);
/**
 * velto_layout_set_attributes:
 * @layout: a layout
 * @attrs: (nullable): the attributes (the layout takes a reference); NULL clears them
 *
 * Sets the attributes applied to the layout's text, over those of markup.
 */
void velto_layout_set_attributes(VeltoLayout *layout, VeltoAttrList *attrs);
/**
 * velto_layout_get_attributes:
 * @layout: a layout
 *
 * The attributes set with velto_layout_set_attributes().
 *
 * Returns: (transfer none) (nullable): the attributes, lent, or NULL when none are set
 */
VeltoAttrList *velto_layout_get_attributes(VeltoLayout *layout);
/**
 * velto_layout_set_font_description:
 * @layout: a layout
 * @desc: (nullable): the font description, copied; NULL uses the context's
 *
 * Sets the font the text is laid out in where no attribute says otherwise.
 */
void velto_layout_set_font_description(VeltoLayout *layout, const VeltoFontDescription *desc);
/**
 * velto_layout_get_font_description:
 * @layout: a layout
 *
 * The font description set with velto_layout_set_font_description().
 *
 * Returns: (transfer none) (nullable): the description set, lent, or NULL when none is set
 */
const VeltoFontDescription *velto_layout_get_font_description(VeltoLayout *layout);

/**
 * velto_layout_set_tabs:
 * @layout: a layout
 * @tabs: (nullable): the tab stops, copied; NULL for the default, a stop
 *   every 8 space widths
 *
 * Sets where the tabs of the layout's lines advance to, measured from the
 * start of each line (in a right-to-left paragraph, from its right end).
 */
void velto_layout_set_tabs(VeltoLayout *layout, VeltoTabArray *tabs);
/**
 * velto_layout_get_tabs:
 * @layout: a layout
 *
 * A copy of the tab stops set with velto_layout_set_tabs().
 *
 * Returns: (transfer full) (nullable): the stops, the caller's, to free
 *   with velto_tab_array_free(); NULL when the layout has the default ones
 */
VeltoTabArray *velto_layout_get_tabs(VeltoLayout *layout);

/**
 * velto_layout_set_width:
 * @layout: a layout
 * @width: the width in Velto units, or -1 for none
 *
 * Sets the width lines wrap or are ellipsized at; -1 lays each paragraph out in one line.
 */
void velto_layout_set_width(VeltoLayout *layout, int width); /* -1: no wrapping */
/**
 * velto_layout_get_width:
 * @layout: a layout
 *
 * The width set with velto_layout_set_width(), in Velto units.
 *
 * Returns: the width, or -1 for none
 */
int velto_layout_get_width(VeltoLayout *layout);
/**
 * velto_layout_set_height:
 * @layout: a layout
 * @height: the height in Velto units, or a negative number of lines per paragraph
 *
 * Sets how high an ellipsized layout may grow: a height in Velto units or,
 * when negative, at most that many lines per paragraph (-1: one line).
 * The height counts only with a width and an ellipsize mode.
 */
void velto_layout_set_height(VeltoLayout *layout, int height); /* < 0: lines per paragraph */
/**
 * velto_layout_get_height:
 * @layout: a layout
 *
 * The height set with velto_layout_set_height().
 *
 * Returns: the height in Velto units, or a negative number of lines per paragraph
 */
int velto_layout_get_height(VeltoLayout *layout);
/**
 * velto_layout_set_wrap:
 * @layout: a layout
 * @wrap: the wrap mode
 *
 * Sets how paragraphs wider than the width break into lines (the default: by word).
 */
void velto_layout_set_wrap(VeltoLayout *layout, VeltoWrapMode wrap);
/**
 * velto_layout_get_wrap:
 * @layout: a layout
 *
 * The wrap mode set with velto_layout_set_wrap().
 *
 * Returns: the wrap mode
 */
VeltoWrapMode velto_layout_get_wrap(VeltoLayout *layout);
/**
 * velto_layout_set_wrap_strategy:
 * @layout: a layout
 * @strategy: how the breaks of wrapped paragraphs are chosen
 *
 * %VELTO_WRAP_STRATEGY_OPTIMAL chooses the breaks of each paragraph
 * together, as TeX does.  Justified, each space is glue: its width, a
 * stretch of half and a shrink of a third of it (in English text, more
 * stretch and less shrink after a sentence's end, a colon, semicolon or
 * comma); a line's ratio r is its slack over its spaces' stretch, or its
 * excess over their shrink (never past 1: no line is set wider than the
 * width), its badness 100 r^3, and the breaks
 * minimise the sum of the lines' demerits: (10 + badness)^2, 50^2 for a
 * hyphen, 10000 more for two hyphenated lines in a row, 5000 for a hyphen
 * on the last full line, 10000 where a line's fitness class (tight,
 * decent, loose, very loose) lies two or more from the line before's, and
 * a third hyphenated line in a row only where nothing else can be done.
 * Where the paragraph can be set without hyphens and no line's badness
 * passes 100, it is.  Ragged, the breaks minimise the sum of the squared
 * slack of the lines but the last, as shares of the width, with a small
 * cost for each hyphen, more for two in a row and for one on the last
 * full line.  %VELTO_WRAP_STRATEGY_BALANCED keeps greedy's number of
 * lines and makes them as even as it can, for headings and captions.
 * Either works with every wrap mode, indents, justification and
 * ellipsizing; a paragraph holding a tab is broken greedily.  In every
 * strategy, %VELTO_WRAP_WORD_CHAR breaks inside a word only where the
 * word is wider than a line by itself, and a line whose edge falls inside
 * a ligature is measured as drawn, its piece shaped again.
 */
void velto_layout_set_wrap_strategy(VeltoLayout *layout, VeltoWrapStrategy strategy);
/**
 * velto_layout_get_wrap_strategy:
 * @layout: a layout
 *
 * The strategy set with velto_layout_set_wrap_strategy().
 *
 * Returns: the wrap strategy, %VELTO_WRAP_STRATEGY_GREEDY by default.
 */
VeltoWrapStrategy velto_layout_get_wrap_strategy(VeltoLayout *layout);
/**
 * velto_layout_set_hyphens:
 * @layout: a layout
 * @hyphens: where words may break with a hyphen
 *
 * The setting for text that no hyphens attribute covers
 * (%VELTO_HYPHENS_MANUAL by default); see velto_attr_hyphens_new().
 * Dictionaries are read from /usr/share/hyphen, once per process and
 * language, and only for text whose setting is %VELTO_HYPHENS_AUTO.
 * The tables libhyphen builds from a large dictionary (the German one
 * takes over a second) are kept in velto/hyphen in the user's cache
 * directory (`$XDG_CACHE_HOME`, else ~/.cache) and read back by later
 * processes once checked against the dictionary file and for soundness.
 * Both folders are made private (mode 0700); where either is a symbolic
 * link, belongs to another user or may be written by others, or the
 * cache cannot be written, each process builds the tables again.
 */
void velto_layout_set_hyphens(VeltoLayout *layout, VeltoHyphens hyphens);
/**
 * velto_layout_get_hyphens:
 * @layout: a layout
 *
 * The setting made with velto_layout_set_hyphens().
 *
 * Returns: the hyphens setting of the layout.
 */
VeltoHyphens velto_layout_get_hyphens(VeltoLayout *layout);
/**
 * velto_layout_set_ellipsize:
 * @layout: a layout
 * @ellipsize: the ellipsize mode
 *
 * Sets where text that does not fit the width (and height) is left out for
 * an ellipsis; the default leaves nothing out and wraps instead.
 */
void velto_layout_set_ellipsize(VeltoLayout *layout, VeltoEllipsizeMode ellipsize);
/**
 * velto_layout_get_ellipsize:
 * @layout: a layout
 *
 * The ellipsize mode set with velto_layout_set_ellipsize().
 *
 * Returns: the ellipsize mode
 */
VeltoEllipsizeMode velto_layout_get_ellipsize(VeltoLayout *layout);
/**
 * velto_layout_set_indent:
 * @layout: a layout
 * @indent: the indent in Velto units
 *
 * Sets the indent of each paragraph's first line; a negative indent
 * indents every line but the first.
 */
void velto_layout_set_indent(VeltoLayout *layout, int indent);
/**
 * velto_layout_get_indent:
 * @layout: a layout
 *
 * The indent set with velto_layout_set_indent().
 *
 * Returns: the indent in Velto units
 */
int velto_layout_get_indent(VeltoLayout *layout);
/**
 * velto_layout_set_alignment:
 * @layout: a layout
 * @alignment: the alignment
 *
 * Sets where lines narrower than the width are placed in it.
 */
void velto_layout_set_alignment(VeltoLayout *layout, VeltoAlignment alignment);
/**
 * velto_layout_get_alignment:
 * @layout: a layout
 *
 * The alignment set with velto_layout_set_alignment().
 *
 * Returns: the alignment
 */
VeltoAlignment velto_layout_get_alignment(VeltoLayout *layout);
/**
 * velto_layout_set_justify:
 * @layout: a layout
 * @justify: whether to justify
 *
 * Sets whether the lines of a paragraph but its last are set to the width:
 * their spaces stretch, in proportion to their glue (see
 * velto_layout_set_wrap_strategy()), and with the optimal strategy may
 * also shrink, by a third of their width at most; a line without spaces
 * stretches between its graphemes.
 */
void velto_layout_set_justify(VeltoLayout *layout, gboolean justify);
/**
 * velto_layout_get_justify:
 * @layout: a layout
 *
 * Whether the layout justifies its lines.
 *
 * Returns: %TRUE when it does
 */
gboolean velto_layout_get_justify(VeltoLayout *layout);
/**
 * velto_layout_set_auto_dir:
 * @layout: a layout
 * @auto_dir: whether each paragraph finds its own direction
 *
 * Sets whether each paragraph takes its base direction from its first
 * strong character (the default) or from the context.
 */
void velto_layout_set_auto_dir(VeltoLayout *layout, gboolean auto_dir);
/**
 * velto_layout_get_auto_dir:
 * @layout: a layout
 *
 * Whether each paragraph finds its own base direction.
 *
 * Returns: %TRUE when it does
 */
gboolean velto_layout_get_auto_dir(VeltoLayout *layout);
/**
 * velto_layout_set_single_paragraph_mode:
 * @layout: a layout
 * @setting: whether the text is one paragraph
 *
 * Sets whether paragraph separators are laid out as characters in one
 * paragraph instead of separating paragraphs.
 */
void velto_layout_set_single_paragraph_mode(VeltoLayout *layout, gboolean setting);
/**
 * velto_layout_get_single_paragraph_mode:
 * @layout: a layout
 *
 * Whether the layout lays its text out as one paragraph.
 *
 * Returns: %TRUE when it does
 */
gboolean velto_layout_get_single_paragraph_mode(VeltoLayout *layout);
/**
 * velto_layout_set_spacing:
 * @layout: a layout
 * @spacing: layout units added between lines; may be negative
 *
 * Moves each next baseline by spacing (0 by default); line heights stay.
 */
void velto_layout_set_spacing(VeltoLayout *layout, int spacing);
/**
 * velto_layout_get_spacing:
 * @layout: a layout
 *
 * The spacing set with velto_layout_set_spacing().
 *
 * Returns: the spacing between lines in layout units.
 */
int velto_layout_get_spacing(VeltoLayout *layout);
/**
 * velto_layout_set_line_spacing:
 * @layout: a layout
 * @factor: the distance between baselines as a factor of each line's
 *   height (ascent plus descent); 0 (the default, also for values that are
 *   not positive) leaves it at the height
 *
 * Sets the distance between baselines as a factor of each line's height.
 */
void velto_layout_set_line_spacing(VeltoLayout *layout, float factor);
/**
 * velto_layout_get_line_spacing:
 * @layout: a layout
 *
 * The factor set with velto_layout_set_line_spacing().
 *
 * Returns: the line spacing factor, 0 when unset.
 */
float velto_layout_get_line_spacing(VeltoLayout *layout);

/**
 * velto_layout_get_extents:
 * @layout: a layout
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * The extents in layout units, the layout's top-left at the origin.
 */
void velto_layout_get_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                              VeltoRectangle *logical_rect);
/**
 * velto_layout_get_pixel_extents:
 * @layout: a layout
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * The extents of velto_layout_get_extents() rounded to whole device
 * units (velto_extents_to_pixels()).
 */
void velto_layout_get_pixel_extents(VeltoLayout *layout, VeltoRectangle *ink_rect,
                                    VeltoRectangle *logical_rect);
/**
 * velto_layout_get_size:
 * @layout: a layout
 * @width: (out) (optional): the logical width in layout units
 * @height: (out) (optional): the logical height in layout units
 *
 * Gives the size of the layout's logical extents in Velto units.
 */
void velto_layout_get_size(VeltoLayout *layout, int *width, int *height);
/**
 * velto_layout_get_pixel_size:
 * @layout: a layout
 * @width: (out) (optional): the logical width in device units
 * @height: (out) (optional): the logical height in device units
 *
 * Gives the size of the layout's logical extents in device pixels, the
 * edges rounded to the nearest pixel.
 */
void velto_layout_get_pixel_size(VeltoLayout *layout, int *width, int *height);
/* Baseline of the first line, from the top of the layout. */
/**
 * velto_layout_get_baseline:
 * @layout: a layout
 *
 * The distance from the top of the layout to the baseline of its first line.
 *
 * Returns: the baseline in Velto units
 */
int velto_layout_get_baseline(VeltoLayout *layout);

/**
 * velto_layout_get_line_count:
 * @layout: a layout
 *
 * The number of lines of the layout as laid out.
 *
 * Returns: the number of lines (at least one)
 */
int velto_layout_get_line_count(VeltoLayout *layout);
/**
 * velto_layout_get_line_readonly:
 * @layout: a layout
 * @line: the line's number, from 0
 *
 * A line of the layout, lent until the layout changes.  A change of the
 * layout's font map (a font file added, also from another thread) or of
 * its context takes effect at the next call on @layout itself, so the
 * line stays valid until then; calls on the line change nothing.
 *
 * Returns: (transfer none) (nullable): the line, lent and valid until the
 *   layout changes; NULL when @line is out of range
 */
VeltoLayoutLine *velto_layout_get_line_readonly(VeltoLayout *layout, int line);
/**
 * velto_layout_is_wrapped:
 * @layout: a layout
 *
 * Whether a paragraph was broken into lines at the width.
 *
 * Returns: %TRUE when a line was wrapped
 */
gboolean velto_layout_is_wrapped(VeltoLayout *layout);
/**
 * velto_layout_is_ellipsized:
 * @layout: a layout
 *
 * Whether text was left out for an ellipsis.
 *
 * Returns: %TRUE when the layout is ellipsized
 */
gboolean velto_layout_is_ellipsized(VeltoLayout *layout);
/**
 * velto_layout_get_unknown_glyphs_count:
 * @layout: a layout
 *
 * The number of characters no font could show (drawn as hex boxes).
 *
 * Returns: the number of unknown glyphs
 */
int velto_layout_get_unknown_glyphs_count(VeltoLayout *layout);

/**
 * velto_layout_index_to_pos:
 * @layout: a layout
 * @index: a byte index of the text
 * @pos: (out caller-allocates): the logical rectangle of the grapheme at
 *   @index, in layout coordinates (width negative for right-to-left)
 *
 * Gives the logical rectangle of the whole grapheme that holds byte @index
 * (a base with its marks, a conjunct, an emoji sequence); the graphemes of
 * a line tile it.  A grapheme's share of a ligature of several comes from
 * the font's ligature carets, else from equal shares, as the carets do.
 * An index outside the text is taken at the text's end or start.
 */
void velto_layout_index_to_pos(VeltoLayout *layout, int index, VeltoRectangle *pos);
/**
 * velto_layout_xy_to_index:
 * @layout: a layout
 * @x: x in layout units
 * @y: y in layout units
 * @index: (out) (optional): the byte index of the grapheme at (@x, @y),
 *   always a cursor position
 * @trailing: (out) (optional): the grapheme's number of characters when
 *   (@x, @y) is in its trailing half, else 0
 *
 * Finds the grapheme at a point of the layout.
 *
 * A click at pixel (x, y) of the layout, as the byte index of the caret it
 * puts down:
 *
 * ```c
 * int x = 40, y = 5, index, trailing;
 * velto_layout_xy_to_index(layout, x * VELTO_SCALE, y * VELTO_SCALE, &index, &trailing);
 * const char *text = velto_layout_get_text(layout);
 * while (trailing-- > 0)
 *     index = (int) (g_utf8_next_char(text + index) - text);
 * ```
 *
 * Returns: FALSE when the point is outside the text (@index and
 *   @trailing are then those of the nearest position)
 */
gboolean velto_layout_xy_to_index(VeltoLayout *layout, int x, int y, int *index, int *trailing);

/**
 * velto_layout_line_get_extents:
 * @line: a line
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * Extents of a line with its baseline at y 0 and its logical left edge at
 * x 0: the logical rectangle always starts at x 0.  Spaces that hang past
 * the width at a wrap are not in it: on a right-to-left line they show
 * left of x 0 (for "שלום " wrapped, the space's ink and x ranges are
 * negative).  Every line-relative x (velto_layout_line_get_x_ranges(),
 * velto_layout_line_index_to_x(), velto_layout_line_x_to_index(),
 * velto_layout_index_to_line_x(), and where velto_cairo_show_layout_line()
 * puts the line) counts from this origin; the iterator's line extents
 * place it in layout coordinates.
 */
void velto_layout_line_get_extents(VeltoLayoutLine *line, VeltoRectangle *ink_rect,
                                   VeltoRectangle *logical_rect);

/* Editing.  Indices are byte offsets into the layout's text; a trailing
 * value above 0 means one grapheme past the index.  An index outside the
 * text is clamped to it, one inside a UTF-8 sequence moved to the
 * sequence's start; both log a warning. */

/**
 * velto_layout_get_cursor_pos:
 * @layout: a layout
 * @index: the byte index of the cursor
 * @strong_pos: (out caller-allocates) (optional): the strong caret
 * @weak_pos: (out caller-allocates) (optional): the weak caret
 *
 * The carets of a cursor before @index, as zero-width rectangles the
 * height of their line, in layout coordinates.  The strong caret is where
 * text of the paragraph's direction typed at @index appears, the weak one
 * where text of the other direction appears; they differ only where the
 * direction changes.  An index inside a grapheme, or inside the text an
 * ellipsis hides, is taken at the grapheme's (the ellipsis's) start.  On a
 * NULL layout both are zero rectangles.
 *
 * An editor's caret before the byte index `cursor`, in pixels:
 *
 * ```c
 * int cursor = 0;
 * VeltoRectangle strong, weak;
 * velto_layout_get_cursor_pos(layout, cursor, &strong, &weak);
 * double x = (double) strong.x / VELTO_SCALE, top = (double) strong.y / VELTO_SCALE;
 * double bottom = (double) (strong.y + strong.height) / VELTO_SCALE;
 * ```
 */
void velto_layout_get_cursor_pos(VeltoLayout *layout, int index, VeltoRectangle *strong_pos,
                                 VeltoRectangle *weak_pos);
/**
 * velto_layout_move_cursor_visually:
 * @layout: a layout
 * @strong: whether the moving cursor is the strong one (else the weak)
 * @old_index: the byte index of the cursor
 * @old_trailing: above 0 when the cursor is after the grapheme at @old_index
 * @direction: below 0 to move left, above 0 to move right (0 stays)
 * @new_index: (out): the new cursor position; -1 when the move went before
 *   the start of the text, G_MAXINT when it went past its end
 * @new_trailing: (out): always 0 (the position is in @new_index)
 *
 * Moves the cursor one cursor position to the left or right on the
 * screen: within a line, to the neighbouring position by its (strong or
 * weak) caret, so a right-to-left run is crossed as it shows; past the
 * end of a line, onto the neighbouring line (the next one in the line's
 * direction) at the end that faces it.  On a NULL layout @new_index is
 * @old_index.
 *
 * The Right arrow key of an editor:
 *
 * ```c
 * int cursor = 0, trailing;
 * velto_layout_move_cursor_visually(layout, TRUE, cursor, 0, 1, &cursor, &trailing);
 * if (cursor == G_MAXINT)
 *     cursor = (int) strlen(velto_layout_get_text(layout)); // past the end: stay there
 * else if (cursor < 0)
 *     cursor = 0;
 * ```
 */
void velto_layout_move_cursor_visually(VeltoLayout *layout, gboolean strong, int old_index,
                                       int old_trailing, int direction, int *new_index,
                                       int *new_trailing);
/**
 * velto_layout_get_log_attrs_readonly:
 * @layout: a layout
 * @n_attrs: (out): the number of entries, the text's characters plus one
 *
 * The log attributes of the whole text (grapheme, word and line
 * boundaries, white space) with the language of each paragraph, for word
 * and sentence motion.
 *
 * Returns: (transfer none) (array length=n_attrs): the entries, lent and
 *   valid until the layout changes; NULL on a NULL layout
 */
const VeltoLogAttr *velto_layout_get_log_attrs_readonly(VeltoLayout *layout, int *n_attrs);
/**
 * velto_layout_get_log_attrs:
 * @layout: a layout
 * @attrs: (out) (array length=n_attrs) (transfer full): the entries of
 *   velto_layout_get_log_attrs_readonly(), the caller's, to free with g_free()
 * @n_attrs: (out): their number, the text's characters plus one
 *
 * A copy of the log attributes of the whole text, for bindings.
 */
void velto_layout_get_log_attrs(VeltoLayout *layout, VeltoLogAttr **attrs, int *n_attrs);
/**
 * velto_layout_get_log_attrs_range:
 * @layout: a layout
 * @start_index: the byte index of the range's start
 * @end_index: the byte index of the range's end
 * @attrs: (out) (array length=n_attrs) (transfer full): the entries of the
 *   range, the caller's, to free with g_free(); NULL on a NULL layout
 * @n_attrs: (out) (optional): their number, the range's characters plus
 *   one
 *
 * The log attributes of a byte range of the text, the same entries as
 * those of velto_layout_get_log_attrs_readonly() from the character at
 * @start_index to the position at @end_index, without making the whole
 * text's array: an editor asks for a line's or a paragraph's this way.
 * An index outside the text is clamped to it, one inside a character
 * moved back to the character's start, and an @end_index before
 * @start_index swapped with it, each with a warning.
 */
void velto_layout_get_log_attrs_range(VeltoLayout *layout, int start_index, int end_index,
                                      VeltoLogAttr **attrs, int *n_attrs);
/**
 * velto_layout_index_to_line_x:
 * @layout: a layout
 * @index: a byte index of the text
 * @trailing: above 0 for the trailing edge of the grapheme at @index,
 *   else its leading edge
 * @line: (out) (optional): the number of the line holding @index, from 0
 *   (-1 on a NULL layout)
 * @x_pos: (out) (optional): the edge's x from the line's origin (its
 *   logical left edge, see velto_layout_line_get_extents()), in layout units
 *
 * The line that shows a caret at @index, and the caret's x on it.
 */
void velto_layout_index_to_line_x(VeltoLayout *layout, int index, int trailing, int *line,
                                  int *x_pos);
/**
 * velto_layout_line_x_to_index:
 * @line: a line of a layout, lent by it
 * @x_pos: x from the line's origin (its logical left edge, see
 *   velto_layout_line_get_extents()), in layout units
 * @index: (out) (optional): the byte index of the grapheme at @x_pos,
 *   always a cursor position
 * @trailing: (out) (optional): the number of characters of that grapheme
 *   when @x_pos is in its trailing half, else 0
 *
 * Hit testing on one line.  The text an ellipsis hides is one grapheme.
 *
 * Returns: FALSE when @x_pos is outside the line: then @index and
 *   @trailing give the nearest end of it
 */
gboolean velto_layout_line_x_to_index(VeltoLayoutLine *line, int x_pos, int *index, int *trailing);
/**
 * velto_layout_line_index_to_x:
 * @line: a line of a layout, lent by it
 * @index: a byte index of the text
 * @trailing: above 0 for the trailing edge of the grapheme at @index,
 *   else its leading edge
 * @x_pos: (out): the edge's x from the line's origin (its logical left
 *   edge, see velto_layout_line_get_extents()) in layout units; the line's
 *   start (end) edge for an index before (after) its text.  An index
 *   inside a grapheme is taken at the grapheme's start
 *
 * The x of a caret at @index on one line.
 */
void velto_layout_line_index_to_x(VeltoLayoutLine *line, int index, int trailing, int *x_pos);
/**
 * velto_layout_line_get_x_ranges:
 * @line: a line of a layout, lent by it
 * @start_index: the byte index where the selection starts
 * @end_index: the byte index where it ends (not included)
 * @ranges: (out) (array length=n_ranges) (transfer full): pairs of x, the
 *   left and right edge of each stretch of the selection on the line,
 *   left to right, from the line's origin (its logical left edge, see
 *   velto_layout_line_get_extents()) in layout units; NULL when none; the
 *   caller frees it with g_free()
 * @n_ranges: (out): the number of values in @ranges, two per stretch
 *
 * The selection of [@start_index, @end_index) on one line as it shows: a
 * line with text of both directions gives several stretches.
 *
 * The selection of bytes 2 to 6 as rectangles on the first line:
 *
 * ```c
 * VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, 0);
 * int *ranges, n;
 * velto_layout_line_get_x_ranges(line, 2, 6, &ranges, &n);
 * for (int i = 0; i < n; i += 2)
 *     printf("selected from x %d to %d\n", ranges[i], ranges[i + 1]);
 * g_free(ranges);
 * ```
 */
void velto_layout_line_get_x_ranges(VeltoLayoutLine *line, int start_index, int end_index,
                                    int **ranges, int *n_ranges);

/* Queries for toolkits. */

/**
 * velto_layout_get_selection_rects:
 * @layout: a layout
 * @start_index: the byte index where the selection starts
 * @end_index: the byte index where it ends (not included); the two may be
 *   given in either order
 * @rects: (out) (array length=n_rects) (transfer container): the rectangles, in
 *   layout units and coordinates, line by line from the top and left to
 *   right on each line; NULL when there are none; the caller frees them
 *   with g_free()
 * @n_rects: (out): the number of rectangles
 *
 * The selection of [@start_index, @end_index) as it shows, ready to fill:
 * one rectangle per visual stretch of each line (a line with text of both
 * directions gives several), from the line's top to the next line's top
 * (the last line: its own height), so the rectangles of consecutive lines
 * meet.  Indices outside the text are clamped to it.
 */
void velto_layout_get_selection_rects(VeltoLayout *layout, int start_index, int end_index,
                                      VeltoRectangle **rects, int *n_rects);
/**
 * velto_layout_get_word_boundary:
 * @layout: a layout
 * @index: a byte index of the text
 * @start: (out) (optional): the byte index where the word starts
 * @end: (out) (optional): the byte index where it ends
 *
 * The word (Unicode word boundaries, with the rules of the language of
 * the text at @index, also in a paragraph of several languages) holding
 * the character at @index, as a double click selects it; between words,
 * the whole run of spaces and punctuation there.  At the end of a
 * paragraph it is the stretch before @index.  Within one paragraph; an
 * empty paragraph gives @index for both.  An index outside the text is
 * clamped to it (with a warning).
 */
void velto_layout_get_word_boundary(VeltoLayout *layout, int index, int *start, int *end);
/**
 * velto_layout_get_sentence_boundary:
 * @layout: a layout
 * @index: a byte index of the text
 * @start: (out) (optional): the byte index where the sentence starts
 * @end: (out) (optional): the byte index where it ends (its trailing
 *   spaces included)
 *
 * The sentence (Unicode sentence boundaries, with the rules of the
 * language of the text at @index) holding the character at @index, within
 * its paragraph, as velto_layout_get_word_boundary() finds words.
 */
void velto_layout_get_sentence_boundary(VeltoLayout *layout, int index, int *start, int *end);

/**
 * VeltoLineMetrics:
 * @start_index: the byte index of the line's first character
 * @length: the line's length in bytes
 * @x: the line's logical left edge in layout coordinates (its origin)
 * @top: the line's top in layout coordinates
 * @baseline: the line's baseline in layout coordinates
 * @ascent: from the baseline up to the line's top
 * @descent: from the baseline down to the line's bottom
 * @height: @ascent plus @descent
 * @width: the line's logical width (spaces hanging at a wrap not counted)
 * @is_paragraph_start: whether the line starts a paragraph
 * @ends_in_hard_break: whether the line ends at a paragraph separator or
 *   a line separator
 *
 * What a toolkit lays out around one line, in layout units.
 */
typedef struct {
    int start_index;
    int length;
    int x;
    int top;
    int baseline;
    int ascent;
    int descent;
    int height;
    int width;
    gboolean is_paragraph_start;
    gboolean ends_in_hard_break;
} VeltoLineMetrics;

GType velto_line_metrics_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LINE_METRICS (velto_line_metrics_get_type())

/**
 * velto_line_metrics_copy:
 * @metrics: (nullable): line metrics
 *
 * Copies line metrics.
 *
 * Returns: (transfer full) (nullable): a new copy, to free with
 *   velto_line_metrics_free(); NULL for NULL
 */
VeltoLineMetrics *velto_line_metrics_copy(const VeltoLineMetrics *metrics);
/**
 * velto_line_metrics_free:
 * @metrics: (nullable): line metrics made by velto_line_metrics_copy()
 *
 * Frees @metrics.
 */
void velto_line_metrics_free(VeltoLineMetrics *metrics);
/**
 * velto_layout_get_line_metrics:
 * @layout: a layout
 * @metrics: (out) (array length=n_lines) (transfer container): one entry per
 *   line from the top, the caller's, to free with g_free()
 * @n_lines: (out): the number of lines
 *
 * The metrics of every line of the layout.
 */
void velto_layout_get_line_metrics(VeltoLayout *layout, VeltoLineMetrics **metrics, int *n_lines);
/**
 * velto_layout_get_line_at_y:
 * @layout: a layout
 * @y: y in layout coordinates
 * @inside: (out) (optional): whether @y is within the layout's lines, from
 *   the first line's top to the last line's bottom
 *
 * The line at a height of the layout: the one whose top to the next
 * line's top holds @y (for the last line, to its bottom), clamped to the
 * first and the last line.
 *
 * Returns: the line's number from 0; -1 on a NULL layout
 */
int velto_layout_get_line_at_y(VeltoLayout *layout, int y, gboolean *inside);
/**
 * velto_layout_move_cursor_vertically:
 * @layout: a layout
 * @strong: whether the moving cursor is the strong one (else the weak)
 * @index: the byte index of the cursor
 * @trailing: above 0 when the cursor is after the grapheme at @index
 * @lines: how many lines to move, down when above 0, up when below 0
 * @goal_x: (inout): the x (layout coordinates) the cursor keeps to across
 *   moves; when negative on entry it is set from the cursor's caret, and
 *   it is left for the next move
 * @new_index: (out): the cursor position on the line reached, nearest to
 *   @goal_x; -1 when the move went above the first line, G_MAXINT when it
 *   went below the last
 * @new_trailing: (out): always 0 (the position is in @new_index)
 *
 * Moves the cursor up or down by lines, as the arrow keys do, keeping to
 * one x over lines of different lengths.
 */
void velto_layout_move_cursor_vertically(VeltoLayout *layout, gboolean strong, int index,
                                         int trailing, int lines, int *goal_x, int *new_index,
                                         int *new_trailing);

GType velto_layout_iter_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LAYOUT_ITER (velto_layout_iter_get_type())
/**
 * velto_layout_get_iter:
 * @layout: a layout
 *
 * An iterator at the layout's first line.  It walks the layout as laid
 * out now: a change of the font map or the context waits for the next
 * call on @layout itself.  Once the layout is laid out again (after a
 * setter, or such a change), the iterator is at its end: its next_*
 * functions warn once and return %FALSE.
 *
 * Each line's bytes, extents and baseline:
 *
 * ```c
 * VeltoLayoutIter *iter = velto_layout_get_iter(layout);
 * do {
 *     VeltoLayoutLine *line = velto_layout_iter_get_line_readonly(iter);
 *     VeltoRectangle logical;
 *     velto_layout_iter_get_line_extents(iter, NULL, &logical);
 *     printf("bytes %d to %d: %d units wide, baseline at %d\n", line->start_index,
 *            line->start_index + line->length, logical.width, velto_layout_iter_get_baseline(iter));
 * } while (velto_layout_iter_next_line(iter));
 * velto_layout_iter_free(iter);
 * ```
 *
 * Returns: (transfer full): an iterator at the first line (it keeps a
 *   reference to @layout), to release with velto_layout_iter_free()
 */
VeltoLayoutIter *velto_layout_get_iter(VeltoLayout *layout);
/**
 * velto_layout_iter_copy:
 * @iter: (nullable): an iterator
 *
 * A copy of an iterator, at the same line.
 *
 * Returns: (transfer full) (nullable): a copy at the same line, or NULL when @iter is NULL
 */
VeltoLayoutIter *velto_layout_iter_copy(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_free:
 * @iter: (nullable): an iterator
 *
 * Frees an iterator.
 */
void velto_layout_iter_free(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_line_readonly:
 * @iter: an iterator
 *
 * The line the iterator is at, lent until the layout changes.
 *
 * Returns: (transfer none) (nullable): the current line, lent
 */
VeltoLayoutLine *velto_layout_iter_get_line_readonly(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_line:
 * @iter: an iterator
 *
 * The line the iterator is at, lent until the layout changes (the same as
 * velto_layout_iter_get_line_readonly()).
 *
 * Returns: (transfer none) (nullable): the current line, lent
 */
VeltoLayoutLine *velto_layout_iter_get_line(VeltoLayoutIter *iter);
/* Baseline of the current line from the top of the layout. */
/**
 * velto_layout_iter_get_baseline:
 * @iter: a layout iterator
 *
 * The baseline of the iterator's line, from the top of the layout.
 *
 * Returns: the baseline in Velto units
 */
int velto_layout_iter_get_baseline(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_line_extents:
 * @iter: an iterator
 * @ink_rect: (out caller-allocates) (optional): the extents of the ink
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * Extents of the current line in layout coordinates.
 */
void velto_layout_iter_get_line_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                        VeltoRectangle *logical_rect);
/**
 * velto_layout_iter_next_line:
 * @iter: a layout iterator
 *
 * Moves the iterator to the next line.
 *
 * Returns: %TRUE when it moved, %FALSE at the last line
 */
gboolean velto_layout_iter_next_line(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_at_last_line:
 * @iter: a layout iterator
 *
 * Whether the iterator is at the layout's last line.
 *
 * Returns: %TRUE at the last line
 */
gboolean velto_layout_iter_at_last_line(VeltoLayoutIter *iter);

/* ------------------------------------------------------ runs and glyphs */

/**
 * VELTO_GLYPH_EMPTY:
 *
 * The glyph id of a glyph that draws nothing (a tab, a separator).
 */
#define VELTO_GLYPH_EMPTY 0x0FFFFFFFu
/**
 * VELTO_GLYPH_UNKNOWN_FLAG:
 *
 * Set in the glyph id of a character that no font has, drawn as a hex
 * box: the other bits are the character's code point.
 */
#define VELTO_GLYPH_UNKNOWN_FLAG 0x10000000u

/**
 * VeltoGlyphInfo:
 * @glyph: the glyph id in the run's font, %VELTO_GLYPH_EMPTY, or a code
 *   point with %VELTO_GLYPH_UNKNOWN_FLAG
 * @width: the advance: the pen moves right by it after the glyph
 * @x_offset: from the pen position to the glyph's origin, right
 * @y_offset: from the line's baseline to the glyph's origin, down (the
 *   run's rise and baseline shift included)
 * @cluster: byte index in the layout's text of the first character the
 *   glyph shows
 *
 * One glyph of a run, in layout units.  A run's glyphs are in visual
 * order, left to right: the pen starts at the run's left edge.
 */
typedef struct {
    guint32 glyph;
    gint width;
    gint x_offset;
    gint y_offset;
    gint cluster;
} VeltoGlyphInfo;

GType velto_glyph_info_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_GLYPH_INFO (velto_glyph_info_get_type())

/**
 * velto_glyph_info_copy:
 * @info: (nullable): a glyph
 *
 * Copies a glyph.
 *
 * Returns: (transfer full) (nullable): a copy, to free with
 *   velto_glyph_info_free(); NULL when @info is NULL
 */
VeltoGlyphInfo *velto_glyph_info_copy(const VeltoGlyphInfo *info);
/**
 * velto_glyph_info_free:
 * @info: (nullable): a glyph from velto_glyph_info_copy()
 *
 * Frees a copy of a glyph.
 */
void velto_glyph_info_free(VeltoGlyphInfo *info);

/**
 * VeltoLayoutRun:
 *
 * A piece of a line drawn in one font with one bidi level: the glyphs of
 * some text, shaped together.  Runs split only where something shaping
 * depends on changes (font, size, variations, features, language, letter
 * spacing, variant and case, gravity, script, bidi level), never where
 * only paint changes (colours and their alpha, background, underline,
 * overline, strikethrough): one run may show text of several colours.
 * Reference counted; it keeps its font alive and stays valid after the
 * layout changes.
 */
typedef struct _VeltoLayoutRun VeltoLayoutRun;

GType velto_layout_run_get_type(void) G_GNUC_CONST;
#define VELTO_TYPE_LAYOUT_RUN (velto_layout_run_get_type())

/**
 * velto_layout_run_ref:
 * @run: (nullable): a run
 *
 * Takes a reference to a run.
 *
 * Returns: (transfer full) (nullable): @run
 */
VeltoLayoutRun *velto_layout_run_ref(VeltoLayoutRun *run);
/**
 * velto_layout_run_unref:
 * @run: (nullable): a run
 *
 * Releases a reference to a run, freeing it with the last.
 */
void velto_layout_run_unref(VeltoLayoutRun *run);
/**
 * velto_layout_run_get_start_index:
 * @run: a run
 *
 * Where the run's text starts.
 *
 * Returns: the byte index in the layout's text
 */
int velto_layout_run_get_start_index(VeltoLayoutRun *run);
/**
 * velto_layout_run_get_length:
 * @run: a run
 *
 * The length of the run's text: of the text an ellipsis stands for, 0
 * for the hyphen that ends a line broken inside a word.
 *
 * Returns: the length in bytes
 */
int velto_layout_run_get_length(VeltoLayoutRun *run);
/**
 * velto_layout_run_get_level:
 * @run: a run
 *
 * The bidi embedding level of the run's text: even left to right, odd
 * right to left.
 *
 * Returns: the level
 */
int velto_layout_run_get_level(VeltoLayoutRun *run);
/**
 * velto_layout_run_get_gravity:
 * @run: a run
 *
 * The gravity of the run's glyphs: other than south, each glyph is drawn
 * turned by velto_gravity_to_rotation() of it about its origin.
 *
 * Returns: the gravity (south, east, north or west)
 */
VeltoGravity velto_layout_run_get_gravity(VeltoLayoutRun *run);
/**
 * velto_layout_run_get_font:
 * @run: a run
 *
 * The font that draws the run.
 *
 * Returns: (transfer none) (nullable): the font, lent as long as @run
 *   lives; NULL when no font could be loaded at all
 */
VeltoFont *velto_layout_run_get_font(VeltoLayoutRun *run);
/**
 * velto_layout_run_get_glyphs:
 * @run: a run
 * @n_glyphs: (out): the number of glyphs
 *
 * The glyphs of the run, as drawing shows them.
 *
 * Returns: (array length=n_glyphs) (transfer none): the glyphs in visual
 *   order, lent as long as @run lives
 */
const VeltoGlyphInfo *velto_layout_run_get_glyphs(VeltoLayoutRun *run, int *n_glyphs);

/**
 * velto_layout_iter_get_run_readonly:
 * @iter: an iterator
 *
 * The run the iterator is at.
 *
 * Returns: (transfer none) (nullable): the run, lent until the iterator
 *   moves; NULL at the end of a line
 */
VeltoLayoutRun *velto_layout_iter_get_run_readonly(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_run:
 * @iter: an iterator
 *
 * The run the iterator is at, for the caller to keep.
 *
 * Returns: (transfer full) (nullable): a reference to the run, to release
 *   with velto_layout_run_unref(); NULL at the end of a line
 */
VeltoLayoutRun *velto_layout_iter_get_run(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_next_run:
 * @iter: an iterator
 *
 * Moves to the next run of the line, left to right, then to the end of
 * the line (where there is no run), then to the next line's first run.
 *
 * Returns: %TRUE when it moved, %FALSE at the end of the last line
 */
gboolean velto_layout_iter_next_run(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_next_cluster:
 * @iter: an iterator
 *
 * Moves to the next cluster (the characters some glyphs show together),
 * left to right through the line's runs, then to the end of the line,
 * then to the next line.
 *
 * Returns: %TRUE when it moved, %FALSE at the end of the last line
 */
gboolean velto_layout_iter_next_cluster(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_next_char:
 * @iter: an iterator
 *
 * Moves to the next character of the cluster, in the text's order, then
 * on as velto_layout_iter_next_cluster() does.  A cluster without
 * characters (a hyphen at a break) is one stop.
 *
 * Returns: %TRUE when it moved, %FALSE at the end of the last line
 */
gboolean velto_layout_iter_next_char(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_index:
 * @iter: an iterator
 *
 * The byte index of the character the iterator is at; at the end of a
 * line, the index of the line's end.
 *
 * Returns: the byte index in the layout's text
 */
int velto_layout_iter_get_index(VeltoLayoutIter *iter);
/**
 * velto_layout_iter_get_char_extents:
 * @iter: an iterator
 * @logical_rect: (out caller-allocates): the logical extents of the
 *   character: its share of its cluster's, in layout coordinates
 *
 * The logical extents of the character the iterator is at; at the end of
 * a line, a rectangle of width 0 at its end.
 */
void velto_layout_iter_get_char_extents(VeltoLayoutIter *iter, VeltoRectangle *logical_rect);
/**
 * velto_layout_iter_get_cluster_extents:
 * @iter: an iterator
 * @ink_rect: (out caller-allocates) (optional): the ink of the cluster's glyphs
 * @logical_rect: (out caller-allocates) (optional): the cluster's advances
 *   across the line's height
 *
 * The extents of the cluster the iterator is at, in layout coordinates;
 * at the end of a line, rectangles of width 0 at its end.
 */
void velto_layout_iter_get_cluster_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                           VeltoRectangle *logical_rect);
/**
 * velto_layout_iter_get_run_extents:
 * @iter: an iterator
 * @ink_rect: (out caller-allocates) (optional): the ink of the run's glyphs
 * @logical_rect: (out caller-allocates) (optional): the run's width across
 *   the line's height
 *
 * The extents of the run the iterator is at, in layout coordinates; at
 * the end of a line, rectangles of width 0 at its end.
 */
void velto_layout_iter_get_run_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                       VeltoRectangle *logical_rect);
/**
 * velto_layout_iter_get_layout_extents:
 * @iter: an iterator
 * @ink_rect: (out caller-allocates) (optional): the ink of the layout
 * @logical_rect: (out caller-allocates) (optional): the logical extents
 *
 * The extents of the iterator's layout (as velto_layout_get_extents()).
 */
void velto_layout_iter_get_layout_extents(VeltoLayoutIter *iter, VeltoRectangle *ink_rect,
                                          VeltoRectangle *logical_rect);

G_END_DECLS

#endif /* VELTO_LAYOUT_H */
