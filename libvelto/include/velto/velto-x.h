// SPDX-License-Identifier: MIT
/* Velto core X binding: 1-bit glyphs drawn with core X requests only. */
#ifndef VELTO_X_H
#define VELTO_X_H

#include <velto/velto.h>
#include <X11/Xlib.h>

G_BEGIN_DECLS

/* The font map of display: lent, valid until velto_x_shutdown_display. */
/**
 * velto_x_font_map_for_display:
 * @display: an X display
 *
 * The font map of @display, made on first use.
 *
 * Returns: (transfer none): the font map, lent: valid until velto_x_shutdown_display()
 */
VeltoFontMap *velto_x_font_map_for_display(Display *display);
/* Draws layout into drawable in gc's foreground, its top-left corner at
 * pixel (x, y).  Needs no RENDER extension. */
/**
 * velto_x_render_layout:
 * @display: an X display
 * @drawable: the drawable to draw into
 * @gc: (type xlib.GC): the graphics context, whose foreground the glyphs take
 * @layout: a layout on the display's font map
 * @x: left edge in pixels
 * @y: top edge in pixels
 *
 * Draws @layout into @drawable with core X requests only (1-bit glyphs; no
 * RENDER extension needed), its top-left corner at pixel (@x, @y).
 */
void velto_x_render_layout(Display *display, Drawable drawable, GC gc, VeltoLayout *layout, int x,
                           int y);
/* Releases everything held for display; call once before XCloseDisplay. */
/**
 * velto_x_shutdown_display:
 * @display: an X display
 *
 * Releases everything held for @display; call once before XCloseDisplay().
 */
void velto_x_shutdown_display(Display *display);

G_END_DECLS

#endif
