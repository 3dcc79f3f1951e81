// SPDX-License-Identifier: MIT
// The core X binding: 1-bit glyphs in the GC's foreground, drawn with core
// requests only, the GC left unclipped.  What it owes like every binding,
// also on a server without RENDER, is checked in render-table-test.cc.
// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <velto/velto-x.h>

#include "render/render-x.hh"
#include "x-fixture.h"

#include <cmath>

using namespace render_test;

namespace {

// What one test draws with: a display, the binding's font there, a white
// pixmap and a GC whose foreground is black.
class XScene {
public:
    explicit XScene(Display *dpy, int w = 120, int h = 40) : dpy_(dpy), w_(w), h_(h)
    {
        int screen = DefaultScreen(dpy);
        map = velto_x_font_map_for_display(dpy);
        font = load_font(map, "DejaVu Sans 20px");
        pixmap = white_pixmap(dpy, w, h);
        gc = XCreateGC(dpy, pixmap, 0, nullptr);
        XSetForeground(dpy, gc, BlackPixel(dpy, screen));
    }
    ~XScene()
    {
        XFreeGC(dpy_, gc);
        XFreePixmap(dpy_, pixmap);
    }
    XScene(const XScene &) = delete;
    XScene &operator=(const XScene &) = delete;

    XImagePixels pixels() { return read_pixels(dpy_, pixmap, w_, h_); }

    VeltoFontMap *map = nullptr;
    velto::Font *font = nullptr;
    Pixmap pixmap = None;
    GC gc = nullptr;

private:
    Display *dpy_;
    int w_, h_;
};

class XRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        dpy = open_display(nullptr);
        ASSERT_NE(dpy, nullptr) << "no X server at DISPLAY";
    }
    void TearDown() override
    {
        if (!dpy)
            return;
        velto_x_shutdown_display(dpy);
        XCloseDisplay(dpy);
    }
    Display *dpy = nullptr;
};

TEST_F(XRender, LeavesTheGcUnclippedAndDrawsDecorations)
{
    XScene scene(dpy);
    TextLine line = shaped_line(scene.font, "Hi");
    // An underline thinner than a pixel still shows as one row.
    line.list.decorations.push_back(
        {velto::FillKind::Underline, {0, 24 * 1024, 40 * 1024, 300}, {}});
    XSetClipOrigin(dpy, scene.gc, 3, 4);
    velto::x_render_draw_list(dpy, scene.pixmap, scene.gc, line.list, 10, 5);
    XGCValues v;
    XGetGCValues(dpy, scene.gc, GCClipXOrigin | GCClipYOrigin, &v);
    EXPECT_EQ(v.clip_x_origin, 3);
    EXPECT_EQ(v.clip_y_origin, 4);
    XImagePixels px = scene.pixels();
    int underline = 0;
    for (int x = 10; x < 50; x++)
        underline += px.at(x, 29) == 0;
    EXPECT_EQ(underline, 40);
    // A later fill with the same GC is not masked by the last glyph.
    XFillRectangle(dpy, scene.pixmap, scene.gc, 100, 0, 10, 10);
    px = scene.pixels();
    int filled = 0;
    for (int y = 0; y < 10; y++)
        for (int x = 100; x < 110; x++)
            filled += px.at(x, y) == 0;
    EXPECT_EQ(filled, 100);
}

TEST_F(XRender, BackgroundsAreNotDrawnOverTheText)
{
    XScene scene(dpy);
    TextLine line = shaped_line(scene.font, "Hello");
    Gray plain_ink;
    velto::x_render_draw_list(dpy, scene.pixmap, scene.gc, line.list, 10, 5);
    plain_ink = scene.pixels().ink();
    line.list.backgrounds.push_back({velto::FillKind::Background, line.logical, {}});
    XScene second(dpy);
    velto::x_render_draw_list(dpy, second.pixmap, second.gc, line.list, 10, 5);
    EXPECT_EQ(second.pixels().ink().sum(), plain_ink.sum());
}

TEST_F(XRender, GlyphRotationTurnsTheMasks)
{
    XScene scene(dpy, 60, 60);
    TextLine line = shaped_line(scene.font, "H");
    velto::x_render_draw_list(dpy, scene.pixmap, scene.gc, line.list, 20, 10);
    Box flat = scene.pixels().ink().ink_box();
    XScene turned(dpy, 60, 60);
    line.list.runs[0].rotation = -M_PI / 2;
    velto::x_render_draw_list(dpy, turned.pixmap, turned.gc, line.list, 20, 10);
    Box t = turned.pixels().ink().ink_box();
    EXPECT_NEAR(t.width(), flat.height(), 1);
    EXPECT_NEAR(t.height(), flat.width(), 1);
}

TEST_F(XRender, OneFontMapPerDisplayUntilShutdown)
{
    VeltoFontMap *map = velto_x_font_map_for_display(dpy);
    EXPECT_EQ(velto_x_font_map_for_display(dpy), map);
    EXPECT_EQ(velto::font_map_info(map).display, dpy);
    gpointer watch = map;
    g_object_add_weak_pointer(G_OBJECT(map), &watch);
    velto_x_shutdown_display(dpy);
    EXPECT_EQ(watch, nullptr);
}

// The masks of fonts that outlive the map's shutdown (a context holds the
// map) are freed before the display closes.
TEST(XShutdown, MasksGoBeforeTheDisplayEvenWhenTheMapLivesOn)
{
    Display *dpy = open_display(nullptr);
    ASSERT_NE(dpy, nullptr);
    VeltoContext *context = nullptr;
    {
        XScene scene(dpy);
        context = velto_font_map_create_context(scene.map);
        TextLine line = shaped_line(scene.font, "Hello");
        velto::x_render_draw_list(dpy, scene.pixmap, scene.gc, line.list, 0, 0);
    }
    velto_x_shutdown_display(dpy);
    XCloseDisplay(dpy);
    g_object_unref(context);
}

// ------------------------------------------------------------- layouts

TEST_F(XRender, LayoutDrawnAtItsPixelPositionIgnoringTheMark)
{
    XScene scene(dpy);
    const VeltoMatrix mark = {0, 0, 0, 0, 0, 0};
    VeltoLayout *layout = hello_layout(scene.map, &mark);
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    velto_x_render_layout(dpy, scene.pixmap, scene.gc, layout, 10, 5);
    Gray img = scene.pixels().ink();
    save_for_review(img, "x-layout");
    Box got = img.ink_box(), box = pixel_box(logical, 10, 5);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(contains(box, got)) << describe(got) << " not in " << describe(box);
    g_object_unref(layout);
}

} // namespace
