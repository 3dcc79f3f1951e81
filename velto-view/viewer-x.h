// SPDX-License-Identifier: MIT
/* velto-view: the X display, pixmaps, window and event loop shared by
 * every backend that draws through X. */
#pragma once

#include <X11/Xlib.h>

#include "viewer.h"

G_BEGIN_DECLS

/* The instance of every X-based backend. */
typedef struct {
    Display *display; /* owned; closed by x_view_destroy */
    int screen;       /* always the display's default screen */
} XView;

/* Not in the registry: the cairo backend's X surface provider uses it. */
extern const Viewer x_viewer;

/* Surfaces are Pixmap ids and windows are Window ids, each carried in a
 * pointer-sized handle. */
#define X_VIEW_HANDLE(xid) ((gpointer) (guintptr) (xid))
#define X_VIEW_XID(handle) ((XID) (guintptr) (handle))

/* A new XView (slice-allocated) on the display DISPLAY names; ends the
 * program through fail when it cannot be opened.  viewer is not used. */
gpointer x_view_create(const Viewer *viewer);
/* Opens the connection into a caller-provided view; returns only when it is open. */
void x_view_init(XView *view, const Viewer *viewer);
/* Closes the connection and frees the record. */
void x_view_destroy(gpointer instance);

/* A pixmap of width x height at the default depth, on the default root window. */
gpointer x_view_create_surface(gpointer instance, int width, int height);
void x_view_destroy_surface(gpointer instance, gpointer surface);

/* A mapped window of the image's size titled title; it may shrink below
 * that size but not grow beyond it. */
gpointer x_view_create_window(gpointer instance, const char *title, int width, int height);
void x_view_destroy_window(gpointer instance, gpointer window);

/* Shows the pixmap in the window until Q (returns VIEWER_STATE_END) or B
 * (returns state + 1) is pressed. */
gpointer x_view_display(gpointer instance, gpointer surface, gpointer window, int width, int height,
                        gpointer state);

G_END_DECLS
