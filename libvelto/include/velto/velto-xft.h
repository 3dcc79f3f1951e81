// SPDX-License-Identifier: MIT
/* Velto Xft binding: fonts opened as XftFonts, drawn with XftDrawGlyphSpec. */
#ifndef VELTO_XFT_H
#define VELTO_XFT_H

#include <velto/velto.h>
#include <X11/Xlib.h>
#include <X11/Xft/Xft.h>

G_BEGIN_DECLS

/* The font map of display and screen: lent, valid until
 * velto_xft_shutdown_display. */
/**
 * velto_xft_get_font_map:
 * @display: an X display
 * @screen: a screen of @display
 *
 * The font map of @display and @screen, made on first use.
 *
 * Returns: (transfer none): the font map, lent: valid until velto_xft_shutdown_display()
 */
VeltoFontMap *velto_xft_get_font_map(Display *display, int screen);
/* func receives each FcPattern for display and screen before it is used to
 * choose fonts, with data as the second argument. */
/**
 * velto_xft_set_default_substitute:
 * @display: an X display
 * @screen: a screen of @display
 * @func: (nullable): receives each FcPattern before it is used to choose fonts, with @data
 * @data: the data for @func
 * @notify: (nullable): releases @data when replaced or when the display shuts down
 *
 * Sets a function that edits each fontconfig pattern of @display and @screen.
 */
void velto_xft_set_default_substitute(Display *display, int screen, VeltoSubstituteFunc func,
                                      gpointer data, GDestroyNotify notify);
/* Releases everything held for display and screen; call before XCloseDisplay. */
/**
 * velto_xft_shutdown_display:
 * @display: an X display
 * @screen: a screen of @display
 *
 * Releases everything held for @display and @screen; call before XCloseDisplay().
 */
void velto_xft_shutdown_display(Display *display, int screen);
/* Draws layout with draw in color (with its alpha), the layout's top-left
 * corner at (x, y) in layout units, under the context's matrix. */
/**
 * velto_xft_render_layout:
 * @draw: the XftDraw to draw with
 * @color: the colour, with its alpha
 * @layout: a layout on the display's Xft font map
 * @x: left edge in layout units
 * @y: top edge in layout units
 *
 * Draws @layout with its top-left corner at (@x, @y), under the context's matrix.
 * A ligature whose letters have different colours is drawn once per
 * colour under a clip of its own; where that happens, @draw is left with
 * no clip.
 */
void velto_xft_render_layout(XftDraw *draw, XftColor *color, VeltoLayout *layout, int x, int y);

G_END_DECLS

#endif
