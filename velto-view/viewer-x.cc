// SPDX-License-Identifier: MIT
/* velto-view: the X connection, pixmaps, the window and its event loop. */
#include "viewer-x.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

void x_view_init(XView *view, const Viewer *viewer)
{
    view->display = XOpenDisplay(NULL);
    // XDisplayName(NULL) gives the name XOpenDisplay tried, so the message shows which display
    // failed.
    if (!view->display)
        fail("Cannot open display %s", XDisplayName(NULL));
    view->screen = DefaultScreen(view->display);
}

gpointer x_view_create(const Viewer *viewer)
{
    XView *view = g_slice_new0(XView);
    x_view_init(view, viewer);
    return view;
}

// Only for views from x_view_create: the record goes back to the slice allocator, which a view set
// up by x_view_init alone need not have come from.
void x_view_destroy(gpointer instance)
{
    XView *view = static_cast<XView *>(instance);
    XCloseDisplay(view->display);
    g_slice_free(XView, view);
}

/* Each side of a pixmap at most: what cairo can draw on. */
#define X_VIEW_MAX_SIZE 32767

// An Xlib error handler gets no user data, so the result reaches x_view_create_surface through
// this variable.
static bool pixmap_refused;

static int note_pixmap_refused(Display *display, XErrorEvent *event)
{
    pixmap_refused = true;
    return 0;
}

gpointer x_view_create_surface(gpointer instance, int width, int height)
{
    XView *view = static_cast<XView *>(instance);
    /* The server refuses empty pixmaps and may refuse big ones (BadAlloc);
     * cairo draws on at most 32767 pixels a side.  Say so plainly instead
     * of dying in Xlib's error handler. */
    if (width < 1 || height < 1 || width > X_VIEW_MAX_SIZE || height > X_VIEW_MAX_SIZE)
        fail("Cannot create an X pixmap of %d x %d pixels", width, height);
    // Errors of requests sent earlier arrive here, while the previous handler is still installed,
    // and are not mistaken for a refused pixmap. False keeps queued events.
    XSync(view->display, False);
    pixmap_refused = false;
    XErrorHandler previous = XSetErrorHandler(note_pixmap_refused);
    Pixmap pixmap = XCreatePixmap(view->display, DefaultRootWindow(view->display), (unsigned) width,
                                  (unsigned) height, DefaultDepth(view->display, view->screen));
    // XCreatePixmap returns an id at once, before the server has answered. Waiting here brings a
    // refusal in while note_pixmap_refused is installed; without it the error would reach the
    // restored handler later.
    XSync(view->display, False);
    XSetErrorHandler(previous);
    if (pixmap_refused)
        fail("Cannot create an X pixmap of %d x %d pixels", width, height);
    return X_VIEW_HANDLE(pixmap);
}

void x_view_destroy_surface(gpointer instance, gpointer surface)
{
    XView *view = static_cast<XView *>(instance);
    XFreePixmap(view->display, X_VIEW_XID(surface));
}

gpointer x_view_create_window(gpointer instance, const char *title, int width, int height)
{
    XView *view = static_cast<XView *>(instance);
    Display *display = view->display;
    unsigned long white = WhitePixel(display, view->screen);
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, (unsigned) width,
                                        (unsigned) height, 0, white, white);
    // Selected before mapping, so that the first Expose is not missed.
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    XMapWindow(display, window);
    XmbSetWMProperties(display, window, title, NULL, NULL, 0, NULL, NULL, NULL);

    XSizeHints hints = {};
    // With no minimum size given the window may shrink. The maximum is the pixmap's size, as there
    // is nothing to copy beyond it.
    hints.flags = PSize | PMaxSize;
    hints.width = width;
    hints.height = height;
    hints.max_width = width;
    hints.max_height = height;
    XSetWMNormalHints(display, window, &hints);
    return X_VIEW_HANDLE(window);
}

void x_view_destroy_window(gpointer instance, gpointer window)
{
    XView *view = static_cast<XView *>(instance);
    XDestroyWindow(view->display, X_VIEW_XID(window));
}

/* Copies the damaged part of the pixmap to the window and clears the damage. */
static void update(Display *display, Pixmap pixmap, Window window, Region *region)
{
    XRectangle box;
    // One rectangle around all the damage: 10 x 10 areas at (0, 0) and (90, 90) give a copy of 100
    // x 100. The extra pixels do no harm, since the pixmap holds the whole picture.
    XClipBox(*region, &box);
    GC gc = XCreateGC(display, pixmap, 0, NULL);
    XCopyArea(display, pixmap, window, gc, box.x, box.y, box.width, box.height, box.x, box.y);
    XFreeGC(display, gc);
    XDestroyRegion(*region);
    *region = NULL;
}

static void expose(const XEvent *event, Region *region)
{
    // update leaves the region NULL after a copy, so the first damage after it starts a new one.
    if (!*region)
        *region = XCreateRegion();
    XRectangle rect;
    rect.x = (short) event->xexpose.x;
    rect.y = (short) event->xexpose.y;
    rect.width = (unsigned short) event->xexpose.width;
    rect.height = (unsigned short) event->xexpose.height;
    XUnionRectWithRegion(&rect, *region, *region);
}

// Marks the whole picture as damaged, so x_view_display paints it without waiting for an Expose,
// which a window already on screen might not get. The caller owns the region.
static Region whole_image(int width, int height)
{
    XRectangle rect = {0, 0, (unsigned short) width, (unsigned short) height};
    Region region = XCreateRegion();
    XUnionRectWithRegion(&rect, region, region);
    return region;
}

/* The state is a signed 32-bit counter; wrap-around is modular, never undefined. */
static gpointer next_state(gpointer state)
{
    // Adding in unsigned arithmetic avoids signed overflow: 2147483647 becomes -2147483648.
    gint32 counter = (gint32) (guint32) ((guint32) (gintptr) state + 1u);
    return (gpointer) (gintptr) counter;
}

gpointer x_view_display(gpointer instance, gpointer surface, gpointer window_handle, int width,
                        int height, gpointer state)
{
    XView *view = static_cast<XView *>(instance);
    Display *display = view->display;
    Pixmap pixmap = X_VIEW_XID(surface);
    Window window = X_VIEW_XID(window_handle);
    Region region = whole_image(width, height);
    // Key codes name keys, not characters, so Shift and Caps Lock make no difference.
    KeyCode quit_key = XKeysymToKeycode(display, XK_Q);
    KeyCode next_key = XKeysymToKeycode(display, XK_B);
    gpointer result = NULL;
    bool done = false;

    while (!done) {
        XEvent event;
        // Copies only once no event is waiting, so a burst of Expose events is merged into one
        // copy. XNextEvent then blocks until something happens.
        if (!XPending(display) && region)
            update(display, pixmap, window, &region);
        XNextEvent(display, &event);
        if (event.type == KeyPress && event.xkey.keycode == quit_key) {
            result = VIEWER_STATE_END;
            done = true;
        } else if (event.type == KeyPress && event.xkey.keycode == next_key) {
            result = next_state(state);
            done = true;
        } else if (event.type == Expose) {
            expose(&event, &region);
        }
    }
    // Damage can be left over when a key press was queued behind an Expose, as the loop then ends
    // before the next copy.
    if (region)
        XDestroyRegion(region);
    return result;
}

// Visible to other files without extern here because viewer-x.h, included above, already declares
// it extern.
const Viewer x_viewer = {
    /* Not selectable; the cairo backend makes the context and renders;
     * writes nothing; no options. */
    .name = "X",
    .create = x_view_create,
    .destroy = x_view_destroy,
    .create_surface = x_view_create_surface,
    .destroy_surface = x_view_destroy_surface,
    .create_window = x_view_create_window,
    .destroy_window = x_view_destroy_window,
    .display = x_view_display,
};
