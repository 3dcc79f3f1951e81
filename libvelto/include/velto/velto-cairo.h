// SPDX-License-Identifier: MIT
/* Velto cairo binding: fonts through cairo-ft, drawing with cairo. */
#ifndef VELTO_CAIRO_H
#define VELTO_CAIRO_H

#include <velto/velto.h>
#include <cairo.h>

G_BEGIN_DECLS

/**
 * velto_cairo_font_map_new:
 *
 * A font map of fontconfig's fonts through cairo-ft, whose layouts
 * velto_cairo_show_layout() draws.
 *
 * Returns: (transfer full): a new font map of the caller's (one
 *   reference) at 96 dpi
 */
VeltoFontMap *velto_cairo_font_map_new(void);
/**
 * velto_cairo_font_map_set_resolution:
 * @fontmap: a font map from velto_cairo_font_map_new()
 * @dpi: the resolution in dots per inch
 *
 * Sets the resolution that sizes in points are scaled by (96 dpi by default).
 */
void velto_cairo_font_map_set_resolution(VeltoFontMap *fontmap, double dpi);
/**
 * velto_cairo_font_map_get_resolution:
 * @fontmap: a font map from velto_cairo_font_map_new()
 *
 * The resolution set with velto_cairo_font_map_set_resolution().
 *
 * Returns: the resolution in dots per inch
 */
double velto_cairo_font_map_get_resolution(VeltoFontMap *fontmap);
/**
 * velto_cairo_context_set_font_options:
 * @context: a context on a cairo font map
 * @options: (nullable): the font options, copied; NULL clears them
 *
 * Sets the cairo font options (antialiasing, hinting) the context's fonts are drawn with.
 */
void velto_cairo_context_set_font_options(VeltoContext *context,
                                          const cairo_font_options_t *options);
/**
 * velto_cairo_context_get_font_options:
 * @context: a context on a cairo font map
 *
 * The font options set with velto_cairo_context_set_font_options().
 *
 * Returns: (transfer none) (nullable): the font options set, lent, or NULL
 */
const cairo_font_options_t *velto_cairo_context_get_font_options(VeltoContext *context);
/**
 * velto_cairo_update_context:
 * @cr: a cairo context
 * @context: a context on a cairo font map
 *
 * Copies @cr's matrix and the target's font options into @context; call
 * after each change of @cr's matrix.
 */
void velto_cairo_update_context(cairo_t *cr, VeltoContext *context);
/**
 * velto_cairo_create_layout:
 * @cr: a cairo context
 *
 * A layout for drawing on @cr: its context is made on a new cairo
 * font map and updated from @cr with velto_cairo_update_context().
 *
 * ```c
 * VeltoLayout *layout = velto_cairo_create_layout(cr);
 * velto_layout_set_text(layout, "Drawn where the current point is", -1);
 * cairo_move_to(cr, 0, 0);
 * velto_cairo_show_layout(cr, layout);
 * g_object_unref(layout);
 * ```
 *
 * Returns: (transfer full): a new layout on a context made for @cr
 */
VeltoLayout *velto_cairo_create_layout(cairo_t *cr);
/**
 * velto_cairo_show_layout:
 * @cr: a cairo context
 * @layout: the layout to draw
 *
 * Draws @layout with its top-left corner at @cr's current point, in
 * @cr's current source; colour attributes override the source for their runs.
 *
 * A layout drawn in black on white, 10 pixels from the corner:
 *
 * ```c
 * cairo_set_source_rgb(cr, 1, 1, 1);
 * cairo_paint(cr);
 * cairo_set_source_rgb(cr, 0, 0, 0);
 * cairo_move_to(cr, 10, 10);
 * velto_cairo_show_layout(cr, layout);
 * ```
 */
void velto_cairo_show_layout(cairo_t *cr, VeltoLayout *layout);
/**
 * velto_cairo_show_layout_line:
 * @cr: a cairo context
 * @line: a line of a layout, as lent by the layout or its iterator
 *
 * Draws @line with its origin (the logical left edge of its baseline, x 0
 * of velto_layout_line_get_extents()) at @cr's current point,
 * in @cr's current source, as velto_cairo_show_layout() draws it.  A line
 * that its layout no longer holds (a copy, or a line from before the
 * layout changed) draws nothing.
 */
void velto_cairo_show_layout_line(cairo_t *cr, VeltoLayoutLine *line);
/**
 * velto_cairo_layout_path:
 * @cr: a cairo context
 * @layout: the layout whose outlines to add
 *
 * Adds the outlines of @layout's glyphs to @cr's current path, the
 * layout's top-left corner at the current point, as
 * velto_cairo_show_layout() would draw them; underlines, overlines,
 * strikethroughs and the boxes of unknown glyphs go in as rectangles,
 * backgrounds not at all.  Fill or stroke the path afterwards; the
 * current point stays where it was.  Glyphs of bitmap fonts have no
 * outline and add nothing.
 */
void velto_cairo_layout_path(cairo_t *cr, VeltoLayout *layout);
/**
 * velto_cairo_layout_line_path:
 * @cr: a cairo context
 * @line: a line of a layout, as lent by the layout or its iterator
 *
 * Adds the outlines of one line to @cr's current path, its origin (as
 * velto_cairo_show_layout_line() takes it) at the current point, as velto_cairo_show_layout_line() would
 * draw it (see velto_cairo_layout_path()).  A line that its layout no
 * longer holds adds nothing.
 */
void velto_cairo_layout_line_path(cairo_t *cr, VeltoLayoutLine *line);
/**
 * velto_cairo_show_error_underline:
 * @cr: a cairo context
 * @x: the left edge of the rectangle, in user units
 * @y: its top edge
 * @width: its width
 * @height: its height
 *
 * Draws a wavy line, as under misspelt words, inside the rectangle in
 * @cr's current source.  @cr's path and current point are kept.
 */
void velto_cairo_show_error_underline(cairo_t *cr, double x, double y, double width, double height);
/**
 * velto_cairo_context_set_resolution:
 * @context: a context on a cairo font map
 * @dpi: the resolution in dots per inch, or a negative value for the font
 *   map's
 *
 * Sets the resolution that sizes in points are scaled by for the
 * context's layouts, over the font map's: at 72, a 12-point font is 12
 * user units high, as a PDF or PostScript surface counts points.
 */
void velto_cairo_context_set_resolution(VeltoContext *context, double dpi);
/**
 * velto_cairo_context_get_resolution:
 * @context: a context on a cairo font map
 *
 * The resolution set with velto_cairo_context_set_resolution().
 *
 * Returns: the resolution in dots per inch, or -1 when the context uses
 *   its font map's
 */
double velto_cairo_context_get_resolution(VeltoContext *context);

/**
 * velto_cairo_font_get_scaled_font:
 * @font: a font, as a run of a layout of a cairo font map gives it
 *
 * The cairo scaled font that draws @font's glyphs at its size, in user
 * space of a target without a transformation, with the options of the
 * font's own configuration: what velto_cairo_show_layout() draws that
 * font's runs with.  Glyph positions of runs (in layout units) divided by
 * %VELTO_SCALE are positions for cairo_show_glyphs() with it.
 *
 * Returns: (transfer full) (nullable): a reference to the scaled font, to
 *   release with cairo_scaled_font_destroy(); NULL for a font of no size
 */
cairo_scaled_font_t *velto_cairo_font_get_scaled_font(VeltoFont *font);

G_END_DECLS

#endif
