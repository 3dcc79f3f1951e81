// SPDX-License-Identifier: MIT
// The Xft binding on the suite's X server: glyphs through XftFonts in the
// given colour, per-run colours and alpha, fills, the context's matrix,
// and the per-display font maps.
// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <velto/velto-xft.h>

#include "render/render-xft.hh"
#include "x-fixture.h"

#include <cmath>

using namespace render_test;

namespace {

const VeltoMatrix kIdentity = VELTO_MATRIX_INIT;

// The product is taken in 32 bits, where even 65535 * 65535 = 4294836225 fits, and the division
// rounds down. A full channel at alpha 32768 gives 65535 * 32768 / 65535 = 32768.
guint16 scale16_for_test(guint16 v, guint16 alpha)
{
    return (guint16) ((guint32) v * alpha / 65535);
}

// One 8-bit channel of a 0xRRGGBB value as read_pixels returns it: shift 16 is red, 8 green, 0
// blue.
int channel(unsigned long v, int shift)
{
    return (int) ((v >> shift) & 255);
}

class XftRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        dpy = open_display(nullptr);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown, which is
        // why that checks dpy for null.
        ASSERT_NE(dpy, nullptr) << "no X server at DISPLAY";
        screen = DefaultScreen(dpy);
        map = velto_xft_get_font_map(dpy, screen);
        font = load_font(map, "DejaVu Sans 20px");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        if (!dpy)
            return;
        // The map has to let go of the display while the connection is still open, so the shutdown
        // comes before XCloseDisplay.
        velto_xft_shutdown_display(dpy, screen);
        XCloseDisplay(dpy);
    }

    // list drawn in color at (x, y) pixels on a white pixmap.
    XImagePixels draw(const velto::DrawList &list, int w, int h, const VeltoMatrix &m, int x, int y,
                      XRenderColor color = {0, 0, 0, 65535})
    {
        // Each call gets a fresh pixmap, so the ink of one draw never adds to that of another
        // within a test.
        Pixmap p = white_pixmap(dpy, w, h);
        XftDraw *d =
            XftDrawCreate(dpy, p, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
        XftColor c = {};
        c.color = color;
        // Positions are in units of 1024 to the pixel, and they pass through m as well: a turned
        // matrix moves the origin along with the glyphs.
        velto::xft_render_draw_list(d, &c, list, m, x * 1024, y * 1024);
        XftDrawDestroy(d);
        XImagePixels px = read_pixels(dpy, p, w, h);
        XFreePixmap(dpy, p);
        return px;
    }

    Display *dpy = nullptr;
    int screen = 0;
    VeltoFontMap *map = nullptr;
    velto::Font *font = nullptr;
};

TEST_F(XftRender, RunColoursAndAlpha)
{
    TextLine line = shaped_line(font, "Hello");
    // The copy must be taken before the first run is cut to three glyphs below. Its glyphs keep
    // their x positions in the line, so both runs still draw from the same origin.
    velto::GlyphRun tail = line.list.runs[0];
    tail.glyphs.erase(tail.glyphs.begin(), tail.glyphs.begin() + 3);
    line.list.runs[0].glyphs.resize(3);
    line.list.runs[0].paint = colour(65535, 0, 0);
    tail.paint = colour(0, 0, 65535, 32768);
    line.list.runs.push_back(tail);
    // The pixel column where the tail starts: the 10 pixels of the draw's origin plus the position
    // of the tail's first glyph.
    int split = 10 + tail.glyphs[0].x / 1024;
    XImagePixels px = draw(line.list, 120, 40, kIdentity, 10, 5);

    // Finds the pixel with the lowest channel sum in columns x0 up to but not including x1. Edge
    // pixels are blended with the white ground and so lighter, which leaves a fully covered pixel
    // that shows the run's true colour. With no ink in the range it returns white, and the checks
    // on the low channels fail.
    auto darkest = [&](int x0, int x1) {
        unsigned long best = 0xffffff;
        int best_sum = 3 * 255;
        for (int y = 0; y < 40; y++)
            for (int x = x0; x < x1; x++) {
                unsigned long v = px.at(x, y);
                int s = channel(v, 16) + channel(v, 8) + channel(v, 0);
                if (s < best_sum)
                    best_sum = s, best = v;
            }
        return best;
    };
    unsigned long red = darkest(0, split);
    EXPECT_GE(channel(red, 16), 250);
    EXPECT_LE(channel(red, 8), 5);
    EXPECT_LE(channel(red, 0), 5);
    // The search starts one column past the split to keep clear of the red run's soft edge. Blue
    // at half alpha over white keeps blue at 255, while red and green drop to about 255 / 2 = 127.
    unsigned long blue = darkest(split + 1, 120);
    EXPECT_GE(channel(blue, 0), 250);
    EXPECT_NEAR(channel(blue, 16), 127, 4);
    EXPECT_NEAR(channel(blue, 8), 127, 4);
}

TEST_F(XftRender, CallerColourWithItsAlpha)
{
    TextLine line = shaped_line(font, "Hello");
    // XRenderColor channels are premultiplied, so green 32768 with alpha 32768 is full green at
    // half opacity. Over white a covered pixel gets green 128 + 127 = 255 and red 0 + 127 = 127.
    XImagePixels px = draw(line.list, 120, 40, kIdentity, 10, 5, {0, 32768, 0, 32768});
    int greenest = 0, max_red = 0;
    for (unsigned long v : px.px) {
        // Only clearly inked pixels count here. The white ground also has green 255 and would
        // otherwise satisfy the check on its own.
        if (channel(v, 16) + channel(v, 0) < 2 * 200)
            greenest = std::max(greenest, channel(v, 8));
        // max_red holds the largest drop of red below white, not the largest red value.
        max_red = std::max(max_red, 255 - channel(v, 16));
    }
    // Half-transparent green over white: red and blue fall to a half at most.
    EXPECT_NEAR(max_red, 127, 4);
    EXPECT_GE(greenest, 250);
}

TEST_F(XftRender, MatrixTurnsGlyphsAndPositions)
{
    TextLine line = shaped_line(font, "Hello");
    Box flat = draw(line.list, 160, 160, kIdentity, 10, 10).ink().ink_box();
    // Maps (x, y) to (100 - y, x). The origin (10, 10) lands on (90, 10), and text that ran right
    // and hung below it now runs down and lies to its left. Hence the limits below: x1 at most 91,
    // with a pixel to spare for soft edges, and y0 at least 10.
    VeltoMatrix turn = {0, -1, 1, 0, 100, 0};
    Gray img = draw(line.list, 160, 160, turn, 10, 10).ink();
    save_for_review(img, "xft-hello-rotated");
    Box t = img.ink_box();
    EXPECT_NEAR(t.width(), flat.height(), 2);
    EXPECT_NEAR(t.height(), flat.width(), 2);
    EXPECT_LE(t.x1, 91);
    EXPECT_GE(t.y0, 10);
    // The glyphs turn with the text: an upright 'H' would be wider than
    // the line is tall after the turn.
    EXPECT_LT(t.width(), t.height());
}

TEST_F(XftRender, FillsAxisAlignedAndTurned)
{
    struct Case {
        const char *name;
        VeltoMatrix matrix;
        int min_pixels, max_pixels;
    } cases[] = {
        {"flat", kIdentity, 16, 16}, // 8 x 2 pixels
        {"quarter turn", {0, -1, 1, 0, 30, 0}, 16, 16},
        {"eighth turn", {M_SQRT1_2, -M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, 10, 10}, 12, 24},
    };
    // The fill covers x 2 to 10 and y 2 to 4 in pixels. The quarter turn puts it at x 26 to 28 and
    // y 2 to 10, still on the pixel grid, so the count stays exactly 16. The eighth turn keeps the
    // area but cuts through pixels, so only a range around 16 can be asked for.
    for (const Case &c : cases) {
        velto::DrawList list;
        list.decorations.push_back({velto::FillKind::Underline, {2048, 2048, 8 * 1024, 2048}, {}});
        Gray img = draw(list, 40, 40, c.matrix, 0, 0).ink();
        int n = img.count(128);
        EXPECT_GE(n, c.min_pixels) << c.name;
        EXPECT_LE(n, c.max_pixels) << c.name;
    }
}

// ------------------------------------------------------------ font maps

void count_calls(void *pattern, gpointer data)
{
    // data is an int local to the test, so it has to outlive the registration that points to it.
    ++*static_cast<int *>(data);
}

void note_release(gpointer data)
{
    ++*static_cast<int *>(data);
}

TEST_F(XftRender, OneFontMapPerDisplayAndScreen)
{
    EXPECT_EQ(velto_xft_get_font_map(dpy, screen), map);
    velto::FontMapInfo &info = velto::font_map_info(map);
    EXPECT_EQ(info.display, dpy);
    EXPECT_EQ(info.screen, screen);
    // The second screen number serves only as another key: the test loads no font from this map
    // and draws nothing with it.
    VeltoFontMap *other = velto_xft_get_font_map(dpy, screen + 1);
    EXPECT_NE(other, map);
    gpointer watch = other;
    // GLib sets watch to null when the object is disposed of, which shows that the shutdown
    // dropped the last reference.
    g_object_add_weak_pointer(G_OBJECT(other), &watch);
    velto_xft_shutdown_display(dpy, screen + 1);
    EXPECT_EQ(watch, nullptr) << "shutdown releases the map";
    // Shutting down one screen leaves the map of the other in place.
    EXPECT_EQ(velto_xft_get_font_map(dpy, screen), map);
}

TEST_F(XftRender, SubstituteIsCalledAndReplacedDataReleased)
{
    int calls = 0, released_first = 0, released_second = 0;
    velto_xft_set_default_substitute(dpy, screen, count_calls, &calls, nullptr);
    // SetUp loaded the 20px font before the substitute was set, so another size is asked for,
    // which that font cannot answer.
    font = load_font(map, "DejaVu Sans 13px");
    EXPECT_GT(calls, 0);
    // count_calls and note_release both add to the int they are given. No font may be loaded until
    // the checks below, or a substitute call would be counted as a release.
    velto_xft_set_default_substitute(dpy, screen, count_calls, &released_first, note_release);
    // Even without a substitute function the data is kept with its release function, and setting
    // it releases the data registered before.
    velto_xft_set_default_substitute(dpy, screen, nullptr, &released_second, note_release);
    EXPECT_EQ(released_first, 1);
    EXPECT_EQ(released_second, 0);
    // The shutdown happens inside the test while released_second is still alive, since
    // note_release writes to it. TearDown then shuts the same screen down once more.
    velto_xft_shutdown_display(dpy, screen);
    EXPECT_EQ(released_second, 1) << "the map's end releases the last data";
}

// A context can keep the map alive past the shutdown; the fonts it opened
// on the display must still be closed before the display goes.
TEST(XftShutdown, FontsCloseBeforeTheDisplayEvenWhenTheMapLivesOn)
{
    // This test opens its own display because it must drop the context after the close, which the
    // fixture's TearDown would come too late for.
    Display *dpy = open_display(nullptr);
    ASSERT_NE(dpy, nullptr);
    VeltoFontMap *map = velto_xft_get_font_map(dpy, 0);
    // The context's reference to the map is what keeps the shutdown below from ending it.
    VeltoContext *context = velto_font_map_create_context(map);
    velto::Font *font = load_font(map, "DejaVu Sans 20px");
    ASSERT_NE(font, nullptr);
    TextLine line = shaped_line(font, "Hello");
    Pixmap p = white_pixmap(dpy, 80, 30);
    XftDraw *d = XftDrawCreate(dpy, p, DefaultVisual(dpy, 0), DefaultColormap(dpy, 0));
    XftColor c = {};
    c.color = {0, 0, 0, 65535};
    // Drawing puts the font to use on this display first, so that the shutdown has something to
    // close.
    velto::xft_render_draw_list(d, &c, line.list, kIdentity, 0, 0);
    XftDrawDestroy(d);
    XFreePixmap(dpy, p);
    velto_xft_shutdown_display(dpy, 0);
    XCloseDisplay(dpy);
    g_object_unref(context); // frees the fonts: nothing may touch the display now
}

// ------------------------------------------------------------- layouts

TEST_F(XftRender, LayoutHelloAndMarkupColours)
{
    VeltoLayout *layout = hello_layout(map);
    // Replaces the text of hello_layout, so the extents are measured only afterwards. "lo" has no
    // colour of its own and takes the caller's black.
    velto_layout_set_markup(layout, "<span foreground=\"red\">Hel</span>lo", -1);
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);

    Pixmap p = white_pixmap(dpy, 120, 40);
    XftDraw *d = XftDrawCreate(dpy, p, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
    XftColor c = {};
    c.color = {0, 0, 0, 65535};
    velto_xft_render_layout(d, &c, layout, 10 * 1024, 5 * 1024);
    XftDrawDestroy(d);
    XImagePixels px = read_pixels(dpy, p, 120, 40);
    XFreePixmap(dpy, p);
    Gray img = px.ink();
    save_for_review(img, "xft-layout");
    Box got = img.ink_box(), box = pixel_box(logical, 10, 5);
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(contains(box, got)) << describe(got) << " not in " << describe(box);
    bool red = false, black = false;
    for (unsigned long v : px.px) {
        red |= channel(v, 16) > 240 && channel(v, 8) < 15;
        black |= channel(v, 16) < 15 && channel(v, 8) < 15;
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
    g_object_unref(layout);
}

// An "fi" ligature with a red f and a blue i: one glyph drawn in two
// parts, each clipped at the ligature's caret, and the draw left without
// a clip (a line drawn after it shows whole).
TEST_F(XftRender, LigatureInTwoColoursIsClippedAtItsCaret)
{
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoLayout *layout = velto_layout_new(context);
    // The layout holds its own reference to the context.
    g_object_unref(context);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Serif 80px");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_markup(
        layout, "<span foreground='#ff0000'>f</span><span foreground='#0000ff'>i</span>", -1);
    VeltoRectangle i_box;
    // Byte 1 of the text without its markup is the "i", so i_box.x is the caret inside the
    // ligature, in units of 1024 to the pixel.
    velto_layout_index_to_pos(layout, 1, &i_box);
    const int w = 120, h = 110, ox = 20, oy = 5;
    const double caret = ox + i_box.x / 1024.0;

    Pixmap p = white_pixmap(dpy, w, h);
    XftDraw *d = XftDrawCreate(dpy, p, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
    XftColor c = {};
    c.color = {0, 0, 0, 65535};
    velto_xft_render_layout(d, &c, layout, ox * 1024, oy * 1024);
    // Fills rows h - 4 and h - 3 across the full width. A clip left over from either half of the
    // ligature would leave columns of it white.
    XftDrawRect(d, &c, 0, h - 4, (unsigned) w, 2);
    XftDrawDestroy(d);
    XImagePixels px = read_pixels(dpy, p, w, h);
    XFreePixmap(dpy, p);
    save_for_review(px.ink(), "xft-ligature-red-f-blue-i");
    int red_left = 0, red_right = 0, blue_left = 0, blue_right = 0;
    // Stops above the black bar, so that only the ligature is counted.
    for (int y = 0; y < h - 8; y++)
        for (int x = 0; x < w; x++) {
            unsigned long v = px.at(x, y);
            bool red = channel(v, 16) > 200 && channel(v, 8) < 120 && channel(v, 0) < 120;
            bool blue = channel(v, 0) > 200 && channel(v, 16) < 120 && channel(v, 8) < 120;
            // A pixel counts for a side only if it lies wholly on it. With a caret at 52.4, column
            // 51 is left, 53 is right, and 52, which mixes both colours, is neither.
            bool left = x + 1 <= caret, right = x >= caret;
            red_left += red && left;
            red_right += red && right;
            blue_left += blue && left;
            blue_right += blue && right;
        }
    // The minimum counts show that both parts were drawn, as the zero counts below would also hold
    // for an empty picture.
    EXPECT_GT(red_left, 200);
    EXPECT_GT(blue_right, 100);
    EXPECT_EQ(red_right, 0);
    EXPECT_EQ(blue_left, 0);
    for (int x = 0; x < w; x++)
        EXPECT_EQ(px.at(x, h - 3) & 0xFFFFFF, 0u) << "column " << x;
    g_object_unref(layout);
}

// Colour glyphs in their own colours at the size asked for, whatever the
// caller's colour; its alpha fades them.
TEST_F(XftRender, EmojiInColourScaledFromTheStrike)
{
    for (guint16 alpha : {65535, 32768}) {
        VeltoLayout *layout = emoji_layout(map);
        Pixmap p = white_pixmap(dpy, 80, 60);
        XftDraw *d =
            XftDrawCreate(dpy, p, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
        XftColor c = {};
        // The caller's colour is blue, premultiplied by alpha, so yellow in the picture can only
        // come from the glyph itself.
        c.color = {0, 0, scale16_for_test(65535, alpha), alpha};
        velto_xft_render_layout(d, &c, layout, 10 * 1024, 5 * 1024);
        XftDrawDestroy(d);
        XImagePixels px = read_pixels(dpy, p, 80, 60);
        XFreePixmap(dpy, p);
        save_for_review(px.ink(), alpha == 65535 ? "xft-emoji" : "xft-emoji-faded");
        expect_emoji_ink(px.ink(), layout, 10, 5);
        int yellow = 0, faded = 0;
        for (unsigned long v : px.px) {
            yellow += channel(v, 16) > 200 && channel(v, 8) > 150 && channel(v, 0) < 80;
            // At half alpha the white ground adds about 127 to each halved channel: a blue of 40
            // becomes about 20 + 127 = 147, inside the range of 100 to 200.
            faded += channel(v, 16) > 240 && channel(v, 8) > 200 && channel(v, 0) > 100 &&
                     channel(v, 0) < 200;
        }
        if (alpha == 65535)
            EXPECT_GT(yellow, 200);
        else
            EXPECT_GT(faded, 200) << "yellow " << yellow;
        g_object_unref(layout);
    }
}

} // namespace
