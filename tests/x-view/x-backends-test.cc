// SPDX-License-Identifier: MIT
/* The X support (window, event loop, damage), the core X backend and the
 * Xft backend, driven through their Viewer records on the suite's Xvfb
 * with a fake viewer core.  The library calls that draw text and the X
 * calls whose arguments matter are interposed here and recorded. */
#include <dlfcn.h>

#include <functional>
#include <vector>

/* Before the X headers, whose macros (None, Bool) clash with it. */
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <velto/velto-x.h>
#include <velto/velto-xft.h>

#include "fake-core.h"
#include "viewer-x.h"

// Runs the X viewer code against a live server while checking the calls it makes. Functions
// defined here under library names win over the shared libraries' own: the rectangle fill and the
// area copy record their arguments and go on to the real ones, while the text and substitute calls
// stop here, so pixel checks see the ground alone. The fixture resets the fake core and the
// records, opens a view and queues synthetic events, which the loop under test then consumes. In
// several loop tests a hook run after a copy sends the next events, up to the key that ends the
// loop.
extern const Viewer veltox_viewer;
extern const Viewer veltoxft_viewer;

namespace {

struct XftTextCall {
    XftColor color; /* with the pixel, for servers without RENDER */
    int x, y;
};
struct CoreTextCall {
    Drawable drawable;
    unsigned long foreground;
    int x, y;
};

std::vector<XftColor> ground_fills;
std::vector<XftTextCall> xft_text;
std::vector<CoreTextCall> core_text;
std::vector<XRectangle> copies;
/* Runs after each copy to the window, to script the next events. */
std::function<void(int copy)> after_copy;

// Dropping the hook matters as much as clearing the lists: the tests' lambdas capture locals by
// reference, and these are gone once their test returns.
void forget_calls()
{
    ground_fills.clear();
    xft_text.clear();
    core_text.clear();
    copies.clear();
    after_copy = nullptr;
}

} // namespace

extern "C" void XftDrawRect(XftDraw *draw, const XftColor *color, int x, int y, unsigned width,
                            unsigned height)
{
    ground_fills.push_back(*color);
    using Real = void (*)(XftDraw *, const XftColor *, int, int, unsigned, unsigned);
    // RTLD_NEXT finds the library's own definition, after this one in search order; a call by name
    // would come back here and recurse.
    reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XftDrawRect"))(draw, color, x, y, width, height);
}

extern "C" int XCopyArea(Display *display, Drawable src, Drawable dest, GC gc, int src_x, int src_y,
                         unsigned width, unsigned height, int dest_x, int dest_y)
{
    copies.push_back(
        {(short) src_x, (short) src_y, (unsigned short) width, (unsigned short) height});
    EXPECT_EQ(src_x, dest_x);
    EXPECT_EQ(src_y, dest_y);
    using Real = int (*)(Display *, Drawable, Drawable, GC, int, int, unsigned, unsigned, int, int);
    int result = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XCopyArea"))(
        display, src, dest, gc, src_x, src_y, width, height, dest_x, dest_y);
    // Called after the real copy with a count that starts at 1, so a script can tell the first
    // copy, of the whole image, from those that answer events.
    if (after_copy)
        after_copy((int) copies.size());
    return result;
}

/* The function the Xft backend registers at create. */
VeltoSubstituteFunc registered_substitute;

extern "C" void velto_xft_set_default_substitute(Display *display, int screen,
                                                 VeltoSubstituteFunc func, gpointer data,
                                                 GDestroyNotify notify)
{
    registered_substitute = func;
}

extern "C" void velto_xft_render_layout(XftDraw *draw, XftColor *color, VeltoLayout *layout, int x,
                                        int y)
{
    // The layout is not touched, which is why the fixture can pass a null one. The colour is
    // copied, since it may not outlive the call.
    xft_text.push_back({*color, x, y});
}

extern "C" void velto_x_render_layout(Display *display, Drawable drawable, GC gc,
                                      VeltoLayout *layout, int x, int y)
{
    XGCValues values;
    // Read during the call, as the backend may change or free the GC afterwards.
    XGetGCValues(display, gc, GCForeground, &values);
    core_text.push_back({drawable, values.foreground, x, y});
}

namespace {

/* Xvfb resets when its last client leaves and refuses connections while it
 * does; one connection held for the whole program keeps it up between tests. */
class HoldServer : public ::testing::Environment {
public:
    void SetUp() override { display = XOpenDisplay(nullptr); }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }

private:
    Display *display = nullptr;
};

// The variable exists for its initialiser, which registers the environment before main runs;
// googletest takes ownership of the object and deletes it.
const auto *hold_server = ::testing::AddGlobalTestEnvironment(new HoldServer);

// A test calls open first, since the other helpers go through record and view. Pixmaps made
// through the fixture are destroyed in TearDown; windows are not tracked.
class XBackends : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        forget_calls();
    }

    void open(const Viewer &viewer)
    {
        record = &viewer;
        view = static_cast<XView *>(viewer.create(&viewer));
        // A failed ASSERT leaves only this function, not the calling test; view then stays null
        // and TearDown has nothing to release.
        ASSERT_NE(view, nullptr);
    }

    void TearDown() override
    {
        if (!view)
            return;
        // Surfaces go before the view, because destroying one takes the view as its instance.
        for (gpointer pixmap : pixmaps)
            record->destroy_surface(view, pixmap);
        record->destroy(view);
    }

    gpointer pixmap(int width, int height)
    {
        gpointer surface = record->create_surface(view, width, height);
        pixmaps.push_back(surface);
        return surface;
    }

    /* Renders with the fake driver reporting width x height and one layout at (x, y). */
    void render(gpointer surface, int width, int height, int x = 3, int y = 4,
                gpointer state = nullptr)
    {
        fake::out_width = width;
        fake::out_height = height;
        // Takes the place of the core's driver: one callback with a null layout at a fixed
        // position, enough to show how the backend passes on target, data and coordinates.
        fake::on_output = [x, y](const fake::OutputCall &call, int *, int *) {
            call.render_cb(nullptr, x, y, call.target, call.data);
        };
        int w = width, h = height;
        record->render(view, surface, nullptr, &w, &h, state);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }

    /* Every pixel of the drawable, as the server holds it. */
    std::vector<unsigned long> pixels(Drawable drawable, int width, int height)
    {
        // The server handles one connection's requests in order, so the image includes the drawing
        // sent before it without an XSync. Pixels are listed row by row: (x, y) is at y * width +
        // x.
        XImage *image = XGetImage(view->display, drawable, 0, 0, (unsigned) width,
                                  (unsigned) height, AllPlanes, ZPixmap);
        std::vector<unsigned long> result;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                result.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
        return result;
    }

    void send(Window window, XEvent event, long mask)
    {
        event.xany.display = view->display;
        event.xany.window = window;
        XSendEvent(view->display, window, False, mask, &event);
        // The server sends the event to this client before it answers the sync, so on return the
        // event is already in Xlib's queue, in sending order. False keeps the queue; True would
        // throw the event away.
        XSync(view->display, False);
    }

    void send_key(Window window, KeySym keysym, unsigned state = 0)
    {
        XEvent event = {};
        event.type = KeyPress;
        event.xkey.keycode = XKeysymToKeycode(view->display, keysym);
        event.xkey.state = state;
        event.xkey.same_screen = True;
        send(window, event, KeyPressMask);
    }

    void send_expose(Window window, int x, int y, int width, int height, int count = 0)
    {
        XEvent event = {};
        event.type = Expose;
        event.xexpose.x = x;
        event.xexpose.y = y;
        event.xexpose.width = width;
        event.xexpose.height = height;
        // The number of Expose events still to follow in the burst; 0 marks the last one.
        event.xexpose.count = count;
        send(window, event, ExposureMask);
    }

    /* A mapped window with every event of its mapping already consumed. */
    Window window(int width, int height)
    {
        Window id = X_VIEW_XID(record->create_window(view, "velto test", width, height));
        // True discards what is queued once the server has caught up. An Expose left from the
        // mapping could cause a copy the tests did not script.
        XSync(view->display, True);
        return id;
    }

    const Viewer *record = nullptr;
    XView *view = nullptr;
    std::vector<gpointer> pixmaps;
};

unsigned long rgb(int r, int g, int b)
{
    // Packs 8-bit channels as 0xRRGGBB, so rgb(255, 0x7f, 0x7f) is 0xff7f7f.
    return ((unsigned long) r << 16) | ((unsigned long) g << 8) | (unsigned long) b;
}

// The null slots show x_viewer to be shared support rather than a backend of its own. The two
// selectable records point at its functions, so the tests may drive their views through
// x_viewer.display.
TEST_F(XBackends, RecordsShareTheXSupport)
{
    EXPECT_STREQ(x_viewer.name, "X");
    EXPECT_EQ(x_viewer.id, nullptr);
    EXPECT_EQ(x_viewer.get_context, nullptr);
    EXPECT_EQ(x_viewer.render, nullptr);
    EXPECT_EQ(x_viewer.write, nullptr);
    EXPECT_EQ(x_viewer.create, x_view_create);
    EXPECT_EQ(x_viewer.display, x_view_display);

    const Viewer *records[] = {&veltox_viewer, &veltoxft_viewer};
    const char *names[][2] = {{"VeltoX", "x"}, {"VeltoXft", "xft"}};
    for (int i = 0; i < 2; i++) {
        const Viewer *r = records[i];
        SCOPED_TRACE(r->name);
        EXPECT_STREQ(r->name, names[i][0]);
        EXPECT_STREQ(r->id, names[i][1]);
        EXPECT_EQ(r->output_suffix, nullptr);
        EXPECT_EQ(r->write, nullptr);
        EXPECT_EQ(r->create_surface, x_view_create_surface);
        EXPECT_EQ(r->destroy_surface, x_view_destroy_surface);
        EXPECT_EQ(r->create_window, x_view_create_window);
        EXPECT_EQ(r->destroy_window, x_view_destroy_window);
        EXPECT_EQ(r->display, x_view_display);
        EXPECT_EQ(r->get_option_group, nullptr);
    }
    // Only the core backend is held to the shared create; the Xft one also registers its
    // substitute function there.
    EXPECT_EQ(veltox_viewer.create, x_view_create);
}

TEST_F(XBackends, WindowTitleHintsAndEventMask)
{
    open(x_viewer);
    Window id = window(120, 45);

    char *name = nullptr;
    ASSERT_TRUE(XFetchName(view->display, id, &name));
    EXPECT_STREQ(name, "velto test");
    XFree(name);

    XSizeHints hints;
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(view->display, id, &hints, &supplied));
    // Compared for equality, so an extra hint, such as a minimum size, fails the test too.
    EXPECT_EQ(hints.flags, PSize | PMaxSize);
    EXPECT_EQ(hints.width, 120);
    EXPECT_EQ(hints.height, 45);
    EXPECT_EQ(hints.max_width, 120);
    EXPECT_EQ(hints.max_height, 45);

    XWindowAttributes attributes;
    XGetWindowAttributes(view->display, id, &attributes);
    // The send helpers depend on this mask: XSendEvent delivers to clients that selected a
    // matching event type on the window.
    EXPECT_EQ(attributes.your_event_mask, KeyPressMask | ExposureMask);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 120);
    EXPECT_EQ(attributes.border_width, 0);

    Atom protocols = XInternAtom(view->display, "WM_PROTOCOLS", False);
    int count = 0;
    Atom *props = XListProperties(view->display, id, &count);
    // Without WM_PROTOCOLS the window has not asked for WM_DELETE_WINDOW messages, so the loop has
    // no close message to handle.
    for (int i = 0; i < count; i++)
        EXPECT_NE(props[i], protocols);
    XFree(props);
    x_viewer.destroy_window(view, X_VIEW_HANDLE(id));
}

TEST_F(XBackends, KeysEndOrAdvanceTheLoop)
{
    // q ends the loop with -1 whatever the state or Shift; b returns the state plus one. The last
    // row pins the sum to 32 bits: G_MAXINT32 wraps to G_MININT32 and does not become 2147483648
    // in a wider gintptr.
    struct {
        KeySym key;
        unsigned modifiers;
        gintptr state, expected;
    } cases[] = {
        {XK_q, 0, 0, -1}, {XK_q, ShiftMask, 5, -1},  {XK_b, 0, 0, 1},
        {XK_b, 0, 1, 2},  {XK_b, ShiftMask, 41, 42}, {XK_b, 0, G_MAXINT32, G_MININT32},
    };
    open(x_viewer);
    gpointer surface = pixmap(20, 10);
    Window id = window(20, 10);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << XKeysymToString(c.key) << " state " << c.state);
        // Both keys are queued before the loop starts. It has to pass over x and act on the next
        // key; stopping at x would leave a key behind for the next case.
        send_key(id, XK_x); /* ignored */
        send_key(id, c.key, c.modifiers);
        gpointer result =
            x_viewer.display(view, surface, X_VIEW_HANDLE(id), 20, 10, (gpointer) c.state);
        EXPECT_EQ((gintptr) result, c.expected);
    }
}

TEST_F(XBackends, LoopCopiesWholeImageFirstThenOneBoxForABurst)
{
    open(x_viewer);
    gpointer surface = pixmap(100, 80);
    Window id = window(100, 80);
    // The first copy comes without an Expose, as window() dropped those. The second box ends at 90
    // + 10 and 70 + 10, so its union with the first, at the origin, is the full 100 x 80. A copy
    // per event would make four copies, not two.
    after_copy = [&](int copy) {
        if (copy == 1) {
            send_expose(id, 0, 0, 10, 10, 2);
            send_expose(id, 90, 70, 10, 10, 1);
            send_expose(id, 40, 5, 3, 3, 0);
        } else {
            send_key(id, XK_q);
        }
    };
    EXPECT_EQ(x_viewer.display(view, surface, X_VIEW_HANDLE(id), 100, 80, nullptr),
              VIEWER_STATE_END);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].x, 0);
    EXPECT_EQ(copies[0].y, 0);
    EXPECT_EQ(copies[0].width, 100);
    EXPECT_EQ(copies[0].height, 80);
    EXPECT_EQ(copies[1].x, 0);
    EXPECT_EQ(copies[1].y, 0);
    EXPECT_EQ(copies[1].width, 100);
    EXPECT_EQ(copies[1].height, 80);
}

TEST_F(XBackends, BurstInOneCornerCopiesItsBoxOnly)
{
    open(x_viewer);
    gpointer surface = pixmap(100, 80);
    Window id = window(100, 80);
    // The union runs across from 10 to max(15, 34), so it is 24 wide, and down from 20 to max(25,
    // 32), so it is 12 high.
    after_copy = [&](int copy) {
        if (copy == 1) {
            send_expose(id, 10, 20, 5, 5, 1);
            send_expose(id, 30, 22, 4, 10, 0);
        } else {
            send_key(id, XK_q);
        }
    };
    x_viewer.display(view, surface, X_VIEW_HANDLE(id), 100, 80, nullptr);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[1].x, 10);
    EXPECT_EQ(copies[1].y, 20);
    EXPECT_EQ(copies[1].width, 24);
    EXPECT_EQ(copies[1].height, 12);
}

TEST_F(XBackends, WindowShowsThePixmap)
{
    open(veltoxft_viewer);
    opt_bg_color = {65535, 0, 0};
    gpointer surface = pixmap(16, 8);
    render(surface, 16, 8);
    Window id = window(16, 8);
    // q is sent after the first copy, so the loop ends with the image already in the window.
    after_copy = [&](int) { send_key(id, XK_q); };
    x_viewer.display(view, surface, X_VIEW_HANDLE(id), 16, 8, nullptr);
    for (unsigned long pixel : pixels(id, 16, 8))
        ASSERT_EQ(pixel, rgb(255, 0, 0));
}

struct GroundCase {
    VeltoColor color;
    guint16 alpha;
    XRenderColor expected;
    unsigned long pixel; /* as a 24-bit TrueColor server stores it */
};

TEST_F(XBackends, XftGroundIsBlendedOverWhite)
{
    // The expected values fit (colour * alpha >> 16) + (65535 - alpha) for each channel. For red
    // at alpha 0x8080, which is 32896, 65535 * 32896 >> 16 is 32895, and adding 32639 gives 65534;
    // green and blue are 0 + 32639. The shift is also why opaque white comes to 65534 and 0x8000
    // to 0x7fff.
    const GroundCase cases[] = {
        {{65535, 65535, 65535}, 65535, {65534, 65534, 65534, 65535}, rgb(255, 255, 255)},
        {{65535, 65535, 65535}, 0, {65535, 65535, 65535, 65535}, rgb(255, 255, 255)},
        {{0, 0, 0}, 65535, {0, 0, 0, 65535}, rgb(0, 0, 0)},
        {{0x8000, 0x8000, 0x8000}, 65535, {0x7fff, 0x7fff, 0x7fff, 65535}, rgb(0x7f, 0x7f, 0x7f)},
        {{65535, 0, 0}, 0x8080, {65534, 32639, 32639, 65535}, rgb(255, 0x7f, 0x7f)},
        {{0, 0, 65535}, 0, {65535, 65535, 65535, 65535}, rgb(255, 255, 255)},
    };
    open(veltoxft_viewer);
    gpointer surface = pixmap(7, 5);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.color.red << "," << c.color.green << ","
                                        << c.color.blue << " alpha " << c.alpha);
        opt_bg_color = c.color;
        opt_bg_alpha = c.alpha;
        // Cleared for each case, so the size check proves one fill per render. The pixmap is
        // reused, so a fill must also hide the one before.
        ground_fills.clear();
        render(surface, 7, 5);
        ASSERT_EQ(ground_fills.size(), 1u);
        EXPECT_EQ(ground_fills[0].color.red, c.expected.red);
        EXPECT_EQ(ground_fills[0].color.green, c.expected.green);
        EXPECT_EQ(ground_fills[0].color.blue, c.expected.blue);
        EXPECT_EQ(ground_fills[0].color.alpha, 65535);
        EXPECT_EQ(ground_fills[0].pixel, c.pixel);
        for (unsigned long pixel : pixels(X_VIEW_XID(surface), 7, 5))
            ASSERT_EQ(pixel, c.pixel);
    }
}

TEST_F(XBackends, XftTextColourKeepsItsAlphaAndPositionsBecomeUnits)
{
    // Positions are multiplied by 1024: 37 becomes 37888. Half of G_MAXINT would overflow, so the
    // result is expected to stop at the ends of the int range. The colour is neither premultiplied
    // nor blended: blue at alpha 0x8080 keeps its 65535 and the pixel of full blue. The pixel
    // drops the low eight bits of a channel, so 1, 2, 3 gives black.
    struct {
        VeltoColor color;
        guint16 alpha;
        int x, y, ux, uy;
        unsigned long pixel; /* as a 24-bit TrueColor server stores the colour */
    } cases[] = {
        {{0, 0, 0}, 65535, 10, 10, 10240, 10240, rgb(0, 0, 0)},
        {{65535, 0, 0}, 65535, 0, 37, 0, 37888, rgb(255, 0, 0)},
        {{0, 0, 65535}, 0x8080, -3, 2, -3072, 2048, rgb(0, 0, 255)},
        {{1, 2, 3}, 0, G_MAXINT / 2, G_MININT / 2, G_MAXINT, G_MININT, rgb(0, 0, 0)},
        {{0x1234, 0xabcd, 0x8000}, 65535, 0, 0, 0, 0, rgb(0x12, 0xab, 0x80)},
    };
    open(veltoxft_viewer);
    gpointer surface = pixmap(4, 4);
    for (const auto &c : cases) {
        opt_fg_color = c.color;
        opt_fg_alpha = c.alpha;
        xft_text.clear();
        render(surface, 4, 4, c.x, c.y);
        ASSERT_EQ(xft_text.size(), 1u);
        EXPECT_EQ(xft_text[0].color.color.red, c.color.red);
        EXPECT_EQ(xft_text[0].color.color.green, c.color.green);
        EXPECT_EQ(xft_text[0].color.color.blue, c.color.blue);
        EXPECT_EQ(xft_text[0].color.color.alpha, c.alpha);
        EXPECT_EQ(xft_text[0].color.pixel, c.pixel);
        EXPECT_EQ(xft_text[0].x, c.ux);
        EXPECT_EQ(xft_text[0].y, c.uy);
    }
}

TEST_F(XBackends, EveryRenderRepaintsTheWholeGroundAtTheSizeGiven)
{
    open(veltoxft_viewer);
    // Rendering a smaller surface first would expose a size or drawable kept over from an earlier
    // render.
    gpointer small = pixmap(1, 1);
    render(small, 1, 1);
    gpointer big = pixmap(30, 12);
    /* Dirty the pixmap first: a render must not leave any of it behind. */
    GC gc = XCreateGC(view->display, X_VIEW_XID(big), 0, nullptr);
    // A new GC has foreground 0, which is black on a TrueColor server and so differs from the
    // white checked for.
    XFillRectangle(view->display, X_VIEW_XID(big), gc, 0, 0, 30, 12);
    XFreeGC(view->display, gc);
    for (int run = 0; run < 2; run++) {
        render(big, 30, 12, run, run, GINT_TO_POINTER(run));
        for (unsigned long pixel : pixels(X_VIEW_XID(big), 30, 12))
            ASSERT_EQ(pixel, rgb(255, 255, 255));
    }
    EXPECT_EQ(fake::output_calls.back().data, GINT_TO_POINTER(1));
    EXPECT_EQ(fake::output_calls.back().transform_cb, nullptr);
}

TEST_F(XBackends, CoreXDrawsBlackOnWhiteWhateverTheColours)
{
    open(veltox_viewer);
    opt_fg_color = {65535, 0, 0};
    opt_bg_color = {0, 0, 65535};
    opt_bg_alpha = 0;
    gpointer surface = pixmap(9, 6);
    GC gc = XCreateGC(view->display, X_VIEW_XID(surface), 0, nullptr);
    XFillRectangle(view->display, X_VIEW_XID(surface), gc, 0, 0, 9, 6);
    XFreeGC(view->display, gc);

    render(surface, 9, 6, 5, 7, GINT_TO_POINTER(3));
    ASSERT_EQ(core_text.size(), 1u);
    EXPECT_EQ(core_text[0].drawable, X_VIEW_XID(surface));
    EXPECT_EQ(core_text[0].foreground, BlackPixel(view->display, view->screen));
    // Plain pixels here, unlike the positions times 1024 that the Xft calls take.
    EXPECT_EQ(core_text[0].x, 5);
    EXPECT_EQ(core_text[0].y, 7);
    EXPECT_EQ(fake::output_calls.back().data, GINT_TO_POINTER(3));
    EXPECT_EQ(fake::output_calls.back().transform_cb, nullptr);
    for (unsigned long pixel : pixels(X_VIEW_XID(surface), 9, 6))
        ASSERT_EQ(pixel, WhitePixel(view->display, view->screen));
}

TEST_F(XBackends, XftSubstituteSetsDpiAndHinting)
{
    // touched says whether the mode writes the two hinting flags. With HINT_DEFAULT the pattern
    // keeps its own, while the dpi is set in every row.
    struct {
        HintMode mode;
        int dpi;
        bool touched;
        FcBool hinting, autohint;
    } cases[] = {
        {HINT_DEFAULT, 96, false, FcFalse, FcFalse}, {HINT_DEFAULT, 300, false, FcFalse, FcFalse},
        {HINT_NONE, 72, true, FcFalse, FcFalse},     {HINT_AUTO, 96, true, FcTrue, FcTrue},
        {HINT_FULL, 120, true, FcTrue, FcFalse},
    };
    open(veltoxft_viewer);
    ASSERT_NE(registered_substitute, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " dpi " << c.dpi);
        // Set after open, so the function has to read the settings when it runs, not when it is
        // registered.
        opt_hinting = c.mode;
        opt_dpi = c.dpi;
        FcPattern *pattern = FcPatternCreate();
        FcPatternAddDouble(pattern, FC_DPI, 11.5);
        // The flags start as the opposite of the table's values, so a write cannot be mistaken for
        // a leftover: HINT_AUTO starts with both false and must end with both true.
        FcPatternAddBool(pattern, FC_HINTING, !c.hinting);
        FcPatternAddBool(pattern, FC_AUTOHINT, !c.autohint);

        registered_substitute(pattern, nullptr);

        FcValue dpi;
        ASSERT_EQ(FcPatternGet(pattern, FC_DPI, 0, &dpi), FcResultMatch);
        EXPECT_EQ(dpi.type, FcTypeInteger);
        EXPECT_EQ(dpi.u.i, c.dpi);
        // FcResultNoId means there is no second value: the 11.5 was replaced, not merely pushed
        // behind the new one.
        EXPECT_EQ(FcPatternGet(pattern, FC_DPI, 1, &dpi), FcResultNoId);
        FcBool value;
        ASSERT_EQ(FcPatternGetBool(pattern, FC_HINTING, 0, &value), FcResultMatch);
        EXPECT_EQ(value, c.touched ? c.hinting : !c.hinting);
        ASSERT_EQ(FcPatternGetBool(pattern, FC_AUTOHINT, 0, &value), FcResultMatch);
        EXPECT_EQ(value, c.touched ? c.autohint : !c.autohint);
        EXPECT_EQ(FcPatternGetBool(pattern, FC_HINTING, 1, &value), FcResultNoId);
        FcPatternDestroy(pattern);
    }
}

using XBackendsDeathTest = XBackends;

TEST_F(XBackendsDeathTest, PixmapSizesTheServerCannotHoldFail)
{
    open(x_viewer);
    // X sizes are unsigned 16-bit numbers and must not be 0. Cut to 16 bits, 70000 would wrap to
    // 4464 and yield a pixmap of the wrong size.
    int sizes[][2] = {{0, 5}, {5, 0}, {-1, 3}, {70000, 2}};
    for (const auto &s : sizes)
        EXPECT_EXIT(x_viewer.create_surface(view, s[0], s[1]), testing::ExitedWithCode(1),
                    "Cannot create an X pixmap of");
}

} // namespace
