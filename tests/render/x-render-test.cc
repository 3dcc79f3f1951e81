// The core X binding: 1-bit glyphs in the GC's foreground, drawn with core
// requests only (also on a server without RENDER), the GC left unclipped.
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

// Checks "Hello" on dpy: two pixel values only, ink inside the box.
void expect_crisp_hello(Display *dpy)
{
    XScene scene(dpy);
    ASSERT_NE(scene.font, nullptr);
    TextLine line = shaped_line(scene.font, "Hello");
    velto::x_render_draw_list(dpy, scene.pixmap, scene.gc, line.list, 10, 5);
    XImagePixels px = scene.pixels();
    int other = 0;
    for (unsigned long v : px.px) other += v != 0 && v != 0xffffff;
    EXPECT_EQ(other, 0) << "1-bit glyphs leave only foreground and background";
    Gray img = px.ink();
    save_for_review(img, "x-hello");
    Box logical = pixel_box(line.logical, 10, 5);
    Box ink = img.ink_box();
    ASSERT_FALSE(ink.empty());
    EXPECT_TRUE(contains(logical, ink)) << describe(ink) << " not in " << describe(logical);
    EXPECT_GT(ink.width(), logical.width() * 3 / 4);
    EXPECT_GT(img.count(128), 80);
}

class XRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        dpy = open_display(nullptr);
        ASSERT_NE(dpy, nullptr) << "no X server at DISPLAY";
    }
    void TearDown() override
    {
        if (!dpy) return;
        velto_x_shutdown_display(dpy);
        XCloseDisplay(dpy);
    }
    Display *dpy = nullptr;
};

TEST_F(XRender, HelloIsCrispAndInsideTheLogicalBox)
{
    expect_crisp_hello(dpy);
}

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
    for (int x = 10; x < 50; x++) underline += px.at(x, 29) == 0;
    EXPECT_EQ(underline, 40);
    // A later fill with the same GC is not masked by the last glyph.
    XFillRectangle(dpy, scene.pixmap, scene.gc, 100, 0, 10, 10);
    px = scene.pixels();
    int filled = 0;
    for (int y = 0; y < 10; y++)
        for (int x = 100; x < 110; x++) filled += px.at(x, y) == 0;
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
    EXPECT_EQ(velto::font_map_info(map).kind, velto::FontMapKind::X);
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

TEST(XWithoutRender, DrawsOnAServerWithoutTheRenderExtension)
{
    PrivateXServer server({"-extension", "RENDER"});
    ASSERT_TRUE(server.running()) << "could not start a private Xvfb";
    Display *dpy = open_display(server.name().c_str());
    ASSERT_NE(dpy, nullptr);
    int op, event, error;
    EXPECT_FALSE(XQueryExtension(dpy, "RENDER", &op, &event, &error));
    expect_crisp_hello(dpy);
    velto_x_shutdown_display(dpy);
    XCloseDisplay(dpy);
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

// Colour glyphs of a bitmap font: their silhouette, crisp, at the size.
TEST_F(XRender, EmojiSilhouetteAtTheSize)
{
    XScene scene(dpy, 80, 60);
    VeltoLayout *layout = emoji_layout(scene.map);
    velto_x_render_layout(dpy, scene.pixmap, scene.gc, layout, 10, 5);
    XImagePixels px = scene.pixels();
    int other = 0;
    for (unsigned long v : px.px) other += v != 0 && v != 0xffffff;
    EXPECT_EQ(other, 0);
    Gray img = px.ink();
    save_for_review(img, "x-emoji");
    expect_emoji_ink(img, layout, 10, 5);
    EXPECT_GT(img.count(128), 500);
    g_object_unref(layout);
}

}  // namespace

// FreeType draws the 1-bit masks at the variable font's coordinates.
TEST_F(XRender, VariableFontDrawsAtItsCoordinates)
{
    long ink[2] = {};
    int i = 0;
    for (const char *desc : {"Inter 20px @wght=100", "Inter 20px @wght=900"}) {
        XScene scene(dpy, 160, 40);
        velto::Font *inter = load_font(scene.map, desc);
        ASSERT_NE(inter, nullptr);
        TextLine line = shaped_line(inter, "Hamburg");
        velto::x_render_draw_list(dpy, scene.pixmap, scene.gc, line.list, 5, 5);
        Gray img = scene.pixels().ink();
        // Thin strokes are faint: only where the ink lies is checked.
        EXPECT_EQ(img.ink_outside(pixel_box(line.logical, 5, 5)), 0);
        EXPECT_FALSE(img.ink_box().empty());
        ink[i++] = img.sum();
    }
    EXPECT_GT(ink[1], 3 * ink[0]);
}
