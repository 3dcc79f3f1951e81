// SPDX-License-Identifier: MIT
/* velto-view: the surface providers of the cairo backend.  A provider
 * makes the surfaces the cairo viewer draws on and paints their
 * background: a vector file (SVG, PDF, PS, EPS), an X pixmap, or an
 * in-memory ARGB image. */
#pragma once

#include <cairo.h>

#include "viewer.h"

G_BEGIN_DECLS

typedef struct _CairoViewerIface CairoViewerIface;

/* One provider; static, read-only. */
struct _CairoViewerIface {
    /* The provider's own record: create, destroy, create_surface,
     * destroy_surface and, for X, the window operations. */
    const Viewer *backend;

    /* The cairo surface to draw on for a surface of backend's
     * create_surface; the caller owns one reference. */
    cairo_surface_t *(*create_surface)(gpointer instance, gpointer surface, int width, int height);

    /* Paints the background of a fresh cairo context; view is the cairo
     * viewer's instance. */
    void (*paint_background)(gpointer view, cairo_t *cr);
};

/* Chooses the provider (vector file, else X when display is on, else
 * image), stores its record in *iface and returns its instance (NULL for
 * the image provider).  A vector output takes opt_output over and sets
 * opt_dpi to 72. */
gpointer cairo_viewer_iface_create(const CairoViewerIface **iface);

/* Ends the program through fail unless the provider chosen as iface, with
 * its instance, can make a surface of width x height.  Pixels must be
 * made for an X pixmap and for an image or page that is written or shown
 * as PNG: each side 1 to 32767.  An image that is drawn and never written
 * may have a side of 0, and so may a page where its format holds one (SVG
 * and EPS; PDF and PostScript readers refuse a page with no width). */
void cairo_viewer_iface_check_size(const CairoViewerIface *iface, gpointer instance, int width,
                                   int height);

/* The providers' own command-line options: none at present. */
void cairo_viewer_add_options(GOptionGroup *group);

G_END_DECLS
