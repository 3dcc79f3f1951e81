// SPDX-License-Identifier: MIT
// Eight threads sharing one display's Xft font map draw layouts of many
// distinct fonts (one variable font at many coordinates, OpenType
// features, colour emoji), each into its own XftDraw on a pixmap of the
// suite's X server.  Xft keeps process-wide state without locks of its
// own; the binding makes its Xft calls one at a time.
// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include "threads-fixture.h"

#include <velto/velto-xft.h>

#include <X11/Xlib.h>
#include <glib.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kFonts = 400;
constexpr int kFontsPerThread = kFonts / 4;
constexpr int kWidth = 320, kHeight = 40;

std::string markup_of(int i)
{
    return threads_test::many_fonts_markup(i, 2.0);
}

// Pixels that are neither white nor the grey-blue of the text: the emoji.
int colour_pixels(XImage *image)
{
    int n = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++) {
            unsigned long p = XGetPixel(image, x, y);
            int r = (int) (p >> 16 & 255), g = (int) (p >> 8 & 255), b = (int) (p & 255);
            n += r > 160 && g > 100 && b < 100;
        }
    return n;
}

TEST(XftThreads, EightThreadsDrawManyFontsOnOneDisplay)
{
    ASSERT_TRUE(XInitThreads());
    Display *dpy = nullptr;
    for (int i = 0; i < 100 && !(dpy = XOpenDisplay(nullptr)); i++)
        g_usleep(20 * 1000);
    ASSERT_NE(dpy, nullptr) << "no X server at DISPLAY";
    const int screen = DefaultScreen(dpy);
    VeltoFontMap *map = velto_xft_get_font_map(dpy, screen);

    // Each thread's pixmap and XftDraw, made here: making an XftDraw is an
    // Xft call of the caller's own.
    std::vector<Pixmap> pixmaps(kThreads);
    std::vector<XftDraw *> draws(kThreads);
    GC gc = XCreateGC(dpy, RootWindow(dpy, screen), 0, nullptr);
    XSetForeground(dpy, gc, WhitePixel(dpy, screen));
    for (int t = 0; t < kThreads; t++) {
        pixmaps[t] = XCreatePixmap(dpy, RootWindow(dpy, screen), kWidth, kHeight,
                                   (unsigned) DefaultDepth(dpy, screen));
        draws[t] = XftDrawCreate(dpy, pixmaps[t], DefaultVisual(dpy, screen),
                                 DefaultColormap(dpy, screen));
    }

    std::vector<int> colourless(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            VeltoContext *context = velto_font_map_create_context(map);
            XftColor colour = {};
            colour.color = {0, 0, 0x4c00, 65535};
            for (int k = 0; k < kFontsPerThread; k++) {
                int i = (t * kFonts / kThreads + k) % kFonts;
                XFillRectangle(dpy, pixmaps[t], gc, 0, 0, kWidth, kHeight);
                VeltoLayout *layout = velto_layout_new(context);
                std::string markup = markup_of(i);
                velto_layout_set_markup(layout, markup.c_str(), -1);
                velto_xft_render_layout(draws[t], &colour, layout, 2 * VELTO_SCALE,
                                        2 * VELTO_SCALE);
                g_object_unref(layout);
                XImage *image =
                    XGetImage(dpy, pixmaps[t], 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
                if (!image || colour_pixels(image) < 20)
                    colourless[t]++;
                if (image)
                    XDestroyImage(image);
            }
            g_object_unref(context);
        });
    for (auto &t : threads)
        t.join();
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(colourless[t], 0) << "thread " << t;

    for (int t = 0; t < kThreads; t++) {
        XftDrawDestroy(draws[t]);
        XFreePixmap(dpy, pixmaps[t]);
    }
    XFreeGC(dpy, gc);
    velto_xft_shutdown_display(dpy, screen);
    XCloseDisplay(dpy);
}

} // namespace
