// SPDX-License-Identifier: MIT
/* velto-view: the core X backend.  Black text on white through core X
 * requests; it cannot transform text. */
#include "viewer-x.h"

#include <velto/velto-x.h>

namespace {

// Passed through do_output as an untyped pointer. It lives on the stack of veltox_view_render, so
// render_callback cannot use it after that function returns.
struct DrawTarget {
    XView *view;
    Drawable drawable;
    GC gc; /* foreground: the screen's black pixel */
};

} // namespace

static void veltox_view_destroy(gpointer instance)
{
    XView *view = static_cast<XView *>(instance);
    // Must come first: it takes the display, which x_view_destroy closes before it frees the view.
    velto_x_shutdown_display(view->display);
    x_view_destroy(view);
}

static VeltoContext *veltox_view_get_context(gpointer instance)
{
    XView *view = static_cast<XView *>(instance);
    VeltoContext *context =
        velto_font_map_create_context(velto_x_font_map_for_display(view->display));
    /* All six components zero: the output driver's mark for "cannot transform". */
    const VeltoMatrix no_transform = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    velto_context_set_matrix(context, &no_transform);
    return context;
}

static void render_callback(VeltoLayout *layout, int x, int y, gpointer target, gpointer data)
{
    DrawTarget *draw = static_cast<DrawTarget *>(target);
    // x and y go on in pixels, while the Xft backend scales them to layout units first.
    velto_x_render_layout(draw->view->display, draw->drawable, draw->gc, layout, x, y);
}

static void veltox_view_render(gpointer instance, gpointer surface, VeltoContext *context,
                               int *width, int *height, gpointer state)
{
    XView *view = static_cast<XView *>(instance);
    Display *display = view->display;
    Pixmap pixmap = X_VIEW_XID(surface);
    GC gc = XCreateGC(display, pixmap, 0, NULL);

    XSetForeground(display, gc, WhitePixel(display, view->screen));
    // The area to clear is read before do_output, which gets the same two pointers for its
    // results.
    XFillRectangle(display, pixmap, gc, 0, 0, (unsigned) *width, (unsigned) *height);

    DrawTarget target = {view, pixmap, gc};
    // target.gc is the same GC, so the callback draws in black although target was filled earlier.
    // The change has to follow the white fill and precede do_output.
    XSetForeground(display, gc, BlackPixel(display, view->screen));
    do_output(context, render_callback, NULL, &target, state, width, height);

    XFlush(display);
    XFreeGC(display, gc);
}

// A const object at namespace scope is local to its file in C++ unless declared extern.
extern const Viewer veltox_viewer = {
    /* Writes nothing; no options. */
    .name = "VeltoX",
    .id = "x",
    .create = x_view_create,
    .destroy = veltox_view_destroy,
    .get_context = veltox_view_get_context,
    .create_surface = x_view_create_surface,
    .destroy_surface = x_view_destroy_surface,
    .render = veltox_view_render,
    .create_window = x_view_create_window,
    .destroy_window = x_view_destroy_window,
    .display = x_view_display,
};
