// SPDX-License-Identifier: MIT
/* Velto core X binding: 1-bit glyphs drawn with core X requests only. */
#ifndef VELTO_X_H
#define VELTO_X_H

#include <velto/velto.h>
#include <X11/Xlib.h>

G_BEGIN_DECLS

/* The font map of display: lent, valid until velto_x_shutdown_display. */
VeltoFontMap *velto_x_font_map_for_display(Display *display);
/* Draws layout into drawable in gc's foreground, its top-left corner at
 * pixel (x, y).  Needs no RENDER extension. */
void velto_x_render_layout(Display *display, Drawable drawable, GC gc, VeltoLayout *layout, int x,
                           int y);
/* Releases everything held for display; call once before XCloseDisplay. */
void velto_x_shutdown_display(Display *display);

G_END_DECLS

#endif
