// SPDX-License-Identifier: MIT
// The cairo binding: glyphs through cairo-ft at the current point in the
// current source, per-run colours and alpha, fills, under any cairo matrix;
// the font map and context entry points.
#include <velto/velto-cairo.h>

#include "render/render-cairo-glyphs.hh"
#include "render/render-cairo.hh"
#include "render-fixture.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstring>

using namespace render_test;

namespace {

// Pixels of an ARGB32 image (premultiplied), alpha and channels 0..255.
struct Rgba {
    // Rows are built positionally, so alpha comes first, as in Rgba{0, 255, 255, 255}. The members
    // are int rather than bytes so that sums and differences of channels do not wrap.
    int a, r, g, b;
};

// Reads one pixel as four bytes, so it is meant for ARGB32 images; x and y must lie inside the
// surface, since nothing here checks them.
Rgba pixel(cairo_surface_t *s, int x, int y)
{
    // Cairo may hold back drawing, so the surface has to be flushed before its bytes are read
    // directly.
    cairo_surface_flush(s);
    const unsigned char *row =
        cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    uint32_t v;
    // ARGB32 is a 32-bit word in the machine's own byte order. Copying it whole lets the shifts
    // below work on any byte order: 0xFF0000FF gives alpha 255, red 0, green 0, blue 255.
    std::memcpy(&v, row + 4 * x, 4);
    return Rgba{(int) (v >> 24), (int) ((v >> 16) & 255), (int) ((v >> 8) & 255), (int) (v & 255)};
}

// Coverage of an A8 surface, or ink (255 minus the mean channel) of an
// ARGB32 surface painted white first.
Gray gray_of(cairo_surface_t *s)
{
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    Gray img(w, h);
    // Every format other than A8 takes the pixel() path, which expects four bytes per pixel.
    bool a8 = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8;
    const unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (a8) {
                img.at(x, y) = data[y * stride + x];
            } else {
                Rgba p = pixel(s, x, y);
                // White gives 0 and black 255, but a pure colour gives less than full ink: red
                // (255, 0, 0) has a mean of 85 and so an ink of 170.
                img.at(x, y) = (uint8_t) (255 - (p.r + p.g + p.b) / 3);
            }
        }
    return img;
}

// The paint makes every pixel opaque, so premultiplied channels equal plain ones when read back.
// The caller owns the surface; destroying the context here drops just the context's own reference.
cairo_surface_t *white_surface(int w, int h)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

// Splits the line's one run after glyph n into two runs.
void split_run(TextLine &line, size_t n, velto::Paint first, velto::Paint second)
{
    // The whole run is copied before it is cut, so the tail keeps the same font and settings. For
    // "Hello" and n = 3 the tail loses three glyphs and keeps two, while runs[0] is resized to
    // three. Glyph positions are left as they were, counted from the start of the line. The line
    // must have one run with at least n glyphs.
    velto::GlyphRun tail = line.list.runs[0];
    tail.glyphs.erase(tail.glyphs.begin(), tail.glyphs.begin() + n);
    line.list.runs[0].glyphs.resize(n);
    line.list.runs[0].paint = first;
    tail.paint = second;
    line.list.runs.push_back(tail);
}

// The colour is left unset, which makes the renderer use the caller's source. 65535 is full alpha,
// 32768 about half, and 0 draws nothing.
velto::Paint alpha_only(guint16 alpha)
{
    velto::Paint p;
    p.alpha = alpha;
    return p;
}

// The strongest-inked pixel of a box on a white ARGB32 image.
Rgba darkest(cairo_surface_t *s, const Box &b)
{
    // The start value is white with alpha 0, so a box without ink returns it unchanged. The box's
    // x1 and y1 are exclusive.
    Rgba best{0, 255, 255, 255};
    for (int y = b.y0; y < b.y1; y++)
        for (int x = b.x0; x < b.x1; x++) {
            Rgba p = pixel(s, x, y);
            // The lowest channel sum wins, which picks a fully covered pixel over an antialiased
            // edge: solid red sums to 255, red at half coverage over white to about 509. On a tie
            // the first pixel in row order stays.
            if (p.r + p.g + p.b < best.r + best.g + best.b)
                best = p;
        }
    return best;
}

// Draws hand-made or shaped draw lists straight through cairo_render_draw_list, with no layout
// involved. Each test gets a font map of its own, and TearDown releases that map alone, not the
// font pointer.
class CairoRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = velto_cairo_font_map_new();
        font = load_font(map, "DejaVu Sans 20px");
        // A fatal failure here skips the test body, but TearDown still runs and releases the map.
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { g_object_unref(map); }

    // line drawn at (x, y) on an A8 surface under the matrix that setup sets.
    template <typename Setup>
    Gray draw_a8(const velto::DrawList &list, int w, int h, double x, double y, Setup setup,
                 const cairo_font_options_t *options = nullptr)
    {
        // A new image surface is clear and a new context's source is opaque black, so the A8 bytes
        // end up as plain coverage.
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t *cr = cairo_create(s);
        // The matrix is set before the move, so x and y are in the transformed user space: under a
        // scale of 2, the point (5, 5) lands on pixel (10, 10).
        setup(cr);
        cairo_move_to(cr, x, y);
        velto::cairo_render_draw_list(cr, list, options);
        cairo_destroy(cr);
        // The pixels are copied into the Gray before the surface goes away, so the result does not
        // depend on it.
        Gray img = gray_of(s);
        cairo_surface_destroy(s);
        return img;
    }
    Gray draw_a8(const velto::DrawList &list, int w, int h, double x, double y)
    {
        return draw_a8(list, w, h, x, y, [](cairo_t *) {});
    }

    VeltoFontMap *map = nullptr;
    velto::Font *font = nullptr;
};

TEST_F(CairoRender, CairoMatrixTurnsAndScalesTheText)
{
    TextLine line = shaped_line(font, "Hello");
    Box flat = draw_a8(line.list, 160, 160, 10, 10).ink_box();
    Gray turned = draw_a8(line.list, 160, 160, 10, 10, [](cairo_t *cr) {
        // The rotation was added last, so it applies to points first. The start point (10, 10)
        // turns to (-10, 10) and is then moved to (90, 10). The text runs down from y = 10 and its
        // lines stack leftwards from x = 90, which is where the limits 91 and 10 below come from.
        cairo_translate(cr, 100, 0);
        cairo_rotate(cr, M_PI / 2);
    });
    save_for_review(turned, "cairo-hello-rotated");
    Box t = turned.ink_box();
    // A quarter turn swaps width and height. The two pixels of slack allow for edges falling
    // differently on the pixel grid.
    EXPECT_NEAR(t.width(), flat.height(), 2);
    EXPECT_NEAR(t.height(), flat.width(), 2);
    EXPECT_LE(t.x1, 91);
    EXPECT_GE(t.y0, 10);

    Box scaled =
        draw_a8(line.list, 320, 160, 5, 5, [](cairo_t *cr) { cairo_scale(cr, 2, 2); }).ink_box();
    EXPECT_NEAR(scaled.width(), 2 * flat.width(), 3);
    EXPECT_NEAR(scaled.height(), 2 * flat.height(), 3);
    // Both pictures start at device x = 10, since 5 is doubled. The gap between that start and the
    // ink doubles too: with a gap of 2, flat.x0 is 12 and scaled.x0 is 14, which is 2 * (12 - 5).
    EXPECT_NEAR(scaled.x0, 2 * (flat.x0 - 5), 3);
}

TEST_F(CairoRender, GlyphRotationTurnsTheGlyph)
{
    TextLine line = shaped_line(font, "H");
    Box flat = draw_a8(line.list, 60, 60, 20, 10).ink_box();
    // The cairo matrix stays the identity here, so the turn comes from the run alone.
    line.list.runs[0].rotation = -M_PI / 2;
    Box t = draw_a8(line.list, 60, 60, 20, 10).ink_box();
    EXPECT_NEAR(t.width(), flat.height(), 1);
    EXPECT_NEAR(t.height(), flat.width(), 1);
    // After a quarter turn to the left, the part of the letter above the baseline lies left of the
    // start point at x = 20, with one pixel allowed for the edge.
    EXPECT_LE(t.x1, 21);
}

TEST_F(CairoRender, RunColoursAndAlphaOverrideTheSource)
{
    TextLine line = shaped_line(font, "Hello");
    // "Hel" opaque red, "lo" in the caller's blue at half alpha.
    split_run(line, 3, colour(65535, 0, 0), alpha_only(32768));
    // Glyph positions are in 1024ths of a pixel from the start of the line, which is drawn at x =
    // 10. The division drops the fraction, so this is the pixel column where the second run
    // begins.
    int split_x = 10 + line.list.runs[1].glyphs[0].x / 1024;
    cairo_surface_t *s = white_surface(120, 40);
    cairo_t *cr = cairo_create(s);
    // The first run must ignore this blue because it has a colour of its own; the second sets
    // alpha alone and must take it.
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_move_to(cr, 10, 5);
    velto::cairo_render_draw_list(cr, line.list, nullptr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, "cairo-colours.png");

    Rgba red = darkest(s, Box{0, 0, split_x, 40});
    EXPECT_GE(red.r, 250);
    EXPECT_LE(red.g, 5);
    EXPECT_LE(red.b, 5);
    // Starting one column later leaves out the column at the split, which may hold ink of both
    // runs.
    Rgba blue = darkest(s, Box{split_x + 1, 0, 120, 40});
    EXPECT_GE(blue.b, 250);
    // Blue at half alpha over white keeps its blue channel at 255, while red and green fall to
    // about 255 * (1 - 0.5) = 127.
    EXPECT_NEAR(blue.r, 127, 4);
    EXPECT_NEAR(blue.g, 127, 4);
    cairo_surface_destroy(s);
}

TEST_F(CairoRender, FillsTakeTheirOwnColourOrTheSource)
{
    // Rectangles are x, y, width, height in 1024ths of a pixel, relative to the current point (3,
    // 3). The background covers x and y from 3 to 13, the underline x 5 to 11 and y 7 to 9, the
    // strikethrough the same x at row 11. An empty paint takes the source, and no glyph run is
    // needed for fills to be drawn.
    velto::DrawList list;
    list.backgrounds.push_back(
        {velto::FillKind::Background, {0, 0, 10 * 1024, 10 * 1024}, colour(65535, 65535, 0)});
    list.decorations.push_back({velto::FillKind::Underline, {2048, 4096, 6 * 1024, 2048}, {}});
    list.decorations.push_back(
        {velto::FillKind::Strikethrough, {2048, 8192, 6 * 1024, 1024}, alpha_only(0)});
    cairo_surface_t *s = white_surface(20, 20);
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0, 0.5, 0);
    cairo_move_to(cr, 3, 3);
    velto::cairo_render_draw_list(cr, list, nullptr);
    cairo_destroy(cr);

    // Each probe sits well inside its rectangle horizontally, so no antialiased side edge is read;
    // (15, 15) is beyond the background's end at 13.
    struct Probe {
        int x, y, r, g, b;
    } probes[] = {
        {4, 4, 255, 255, 0},     // background
        {6, 8, 0, 128, 0},       // underline in the source
        {6, 11, 255, 255, 0},    // a transparent strikethrough leaves the background
        {15, 15, 255, 255, 255}, // outside
    };
    for (const Probe &p : probes) {
        Rgba got = pixel(s, p.x, p.y);
        EXPECT_NEAR(got.r, p.r, 1) << p.x << "," << p.y;
        EXPECT_NEAR(got.g, p.g, 1) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, p.b, 1) << p.x << "," << p.y;
    }
    cairo_surface_destroy(s);
}

// A run's alpha also applies over a source that is not a plain colour.
TEST_F(CairoRender, AlphaAppliesOverPatternSources)
{
    TextLine line = shaped_line(font, "Hello");
    // Draws the same line on a fresh surface with the given alpha and returns the total coverage.
    // The paint of the captured line is overwritten at each call, so calls do not build on one
    // another.
    auto ink_with = [&](guint16 alpha) {
        line.list.runs[0].paint = alpha_only(alpha);
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, 120, 40);
        cairo_t *cr = cairo_create(s);
        // Both stops are opaque black, so the gradient looks like a plain source and any change in
        // ink comes from the run's alpha. It is still a gradient pattern, which has no single
        // colour to multiply the alpha into.
        cairo_pattern_t *gradient = cairo_pattern_create_linear(0, 0, 120, 0);
        cairo_pattern_add_color_stop_rgba(gradient, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 0, 1);
        cairo_set_source(cr, gradient);
        // The context holds its own reference to the pattern once it is the source, so this one
        // can go before drawing.
        cairo_pattern_destroy(gradient);
        cairo_move_to(cr, 10, 5);
        velto::cairo_render_draw_list(cr, line.list, nullptr);
        cairo_destroy(cr);
        long sum = gray_of(s).sum();
        cairo_surface_destroy(s);
        return sum;
    };
    long full = ink_with(65535), half = ink_with(32768), none = ink_with(0);
    EXPECT_GT(full, 0);
    // Rounding in each antialiased pixel adds up over the sum, so half the ink is accepted within
    // 3 percent of the full amount.
    EXPECT_NEAR((double) half, full / 2.0, full * 0.03);
    EXPECT_EQ(none, 0);
}

TEST_F(CairoRender, KeepsThePathAndTheCurrentPoint)
{
    TextLine line = shaped_line(font, "Hi");
    // The underline makes the renderer draw a fill as well as glyphs; cairo's fill normally
    // consumes the current path, so both kinds of drawing must leave the caller's path alone.
    line.list.decorations.push_back({velto::FillKind::Underline, {0, 20480, 10240, 1024}, {}});
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, 60, 40);
    cairo_t *cr = cairo_create(s);
    // The path has a finished segment and then a bare move, so the check covers earlier path data
    // as well as the last point, from which the text is drawn.
    cairo_move_to(cr, 1, 2);
    cairo_line_to(cr, 5, 6);
    cairo_move_to(cr, 10, 5);
    cairo_path_t *before = cairo_copy_path(cr);
    velto::cairo_render_draw_list(cr, line.list, nullptr);
    cairo_path_t *after = cairo_copy_path(cr);
    // The counts must agree first, because the loop below indexes both arrays by the first one's
    // length.
    ASSERT_EQ(before->num_data, after->num_data);
    // Cairo path data is a header followed by its points, and length counts the header too: a move
    // or a line has length 2, so its one point is at i + 1 and the next header at i + 2.
    for (int i = 0; i < before->num_data; i += before->data[i].header.length) {
        ASSERT_EQ(before->data[i].header.type, after->data[i].header.type);
        ASSERT_EQ(before->data[i].header.length, after->data[i].header.length);
        for (int j = 1; j < before->data[i].header.length; j++) {
            EXPECT_EQ(before->data[i + j].point.x, after->data[i + j].point.x);
            EXPECT_EQ(before->data[i + j].point.y, after->data[i + j].point.y);
        }
    }
    double x, y;
    cairo_get_current_point(cr, &x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 5);
    cairo_path_destroy(before);
    cairo_path_destroy(after);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}

TEST_F(CairoRender, ContextFontOptionsReachTheGlyphs)
{
    TextLine line = shaped_line(font, "Hello");
    cairo_font_options_t *mono = cairo_font_options_create();
    cairo_font_options_set_antialias(mono, CAIRO_ANTIALIAS_NONE);
    // The options are passed to the render call itself rather than set on the context, and they
    // can be destroyed once the picture is returned.
    Gray img = draw_a8(
        line.list, 120, 40, 10, 5, [](cairo_t *) {}, mono);
    cairo_font_options_destroy(mono);
    int partial = 0;
    // Without antialiasing a pixel is either fully covered or empty, so any value strictly between
    // 0 and 255 shows that the options were not used.
    for (uint8_t v : img.px)
        partial += v != 0 && v != 255;
    // Guards against an empty picture, which would also have no partial pixels.
    EXPECT_GT(img.count(0), 50);
    EXPECT_EQ(partial, 0);
}

// ------------------------------------------------ font map and context

TEST(CairoApi, ResolutionIsKeptPerMap)
{
    VeltoFontMap *map = velto_cairo_font_map_new();
    // A new map starts at 96, and a value that is set comes back exactly, hence the comparison
    // without a tolerance.
    EXPECT_EQ(velto_cairo_font_map_get_resolution(map), 96.0);
    velto_cairo_font_map_set_resolution(map, 72.0);
    EXPECT_EQ(velto_cairo_font_map_get_resolution(map), 72.0);
    g_object_unref(map);
}

TEST(CairoApi, FontOptionsAreCopiedAndCleared)
{
    VeltoFontMap *map = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    // A context starts with no options, and the getter reports that as null rather than as default
    // options.
    EXPECT_EQ(velto_cairo_context_get_font_options(context), nullptr);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    velto_cairo_context_set_font_options(context, options);
    // The caller's object is changed after it was handed over. The context must still report the
    // full hint style, which holds only if it kept a copy.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    const cairo_font_options_t *kept = velto_cairo_context_get_font_options(context);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, options);
    EXPECT_EQ(cairo_font_options_get_hint_style(kept), CAIRO_HINT_STYLE_FULL);
    velto_cairo_context_set_font_options(context, nullptr);
    EXPECT_EQ(velto_cairo_context_get_font_options(context), nullptr);
    cairo_font_options_destroy(options);
    g_object_unref(context);
    g_object_unref(map);
}

TEST(CairoApi, UpdateContextCopiesTheMatrixInVeltoOrder)
{
    VeltoFontMap *map = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t *cr = cairo_create(s);

    // The context has no matrix yet, and an identity cairo matrix must leave it that way.
    velto_cairo_update_context(cr, context);
    EXPECT_EQ(velto_context_get_matrix(context), nullptr) << "identity needs no matrix";

    cairo_matrix_t cm;
    // Cairo's arguments go column by column, with yx second and xy third. The six values all
    // differ, so a swap of the two off-diagonal fields would show as 2 and 3 exchanged.
    cairo_matrix_init(&cm, 1, 2, 3, 4, 5, 6); // xx yx xy yy x0 y0
    cairo_set_matrix(cr, &cm);
    velto_cairo_update_context(cr, context);
    const VeltoMatrix *m = velto_context_get_matrix(context);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->xx, 1);
    EXPECT_EQ(m->xy, 3);
    EXPECT_EQ(m->yx, 2);
    EXPECT_EQ(m->yy, 4);
    EXPECT_EQ(m->x0, 5);
    EXPECT_EQ(m->y0, 6);

    // Once a matrix has been set, going back to identity stores an identity matrix instead of
    // returning to null. The two fields checked held 3 and 5 before, so stale values would be
    // noticed.
    cairo_identity_matrix(cr);
    velto_cairo_update_context(cr, context);
    m = velto_context_get_matrix(context);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->xy, 0);
    EXPECT_EQ(m->x0, 0);

    cairo_destroy(cr);
    cairo_surface_destroy(s);
    g_object_unref(context);
    g_object_unref(map);
}

// ------------------------------------------------------------- layouts

class CairoLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        surface = white_surface(160, 60);
        cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        layout = velto_cairo_create_layout(cr);
        ASSERT_NE(layout, nullptr);
        VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 20px");
        velto_layout_set_font_description(layout, desc);
        // The layout goes on using the font after this, so it does not depend on the caller's
        // description.
        velto_font_description_free(desc);
    }
    void TearDown() override
    {
        // The layout is null if SetUp stopped at its assertion, and TearDown runs even then.
        if (layout)
            g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    VeltoLayout *layout = nullptr;
};

TEST_F(CairoLayout, UpdateContextFollowsARotatedCairoMatrix)
{
    velto_layout_set_text(layout, "Hello", -1);
    VeltoRectangle logical;
    // This lays the text out under the unrotated matrix. The extents are in layout space, so they
    // still serve below to work out where the turned text must lie.
    velto_layout_get_extents(layout, nullptr, &logical);
    cairo_surface_t *s = white_surface(80, 100);
    cairo_t *turned = cairo_create(s);
    cairo_set_source_rgb(turned, 0, 0, 0);
    cairo_translate(turned, 70, 5);
    cairo_rotate(turned, M_PI / 2);
    velto_cairo_update_context(turned, velto_layout_get_context(layout));
    // The layout was already measured under the old matrix; this tells it that its context has
    // changed, so results kept from then are not reused.
    velto_layout_context_changed(layout);
    cairo_move_to(turned, 0, 0);
    velto_cairo_show_layout(turned, layout);
    cairo_destroy(turned);
    cairo_surface_write_to_png(s, "cairo-layout-rotated.png");
    Box got = gray_of(s).ink_box();
    cairo_surface_destroy(s);
    // The logical box turned about (70, 5): x in [70 - height, 70], y from 5.
    Box box{70 - (logical.y + logical.height) / 1024 - 1, 5 + logical.x / 1024 - 1, 71,
            5 + (logical.x + logical.width + 1023) / 1024 + 1};
    // Checked first, because an empty box says nothing about where the text was drawn.
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(contains(box, got)) << describe(got) << " not in " << describe(box);
    EXPECT_GT(got.height(), 2 * got.width());
}

TEST_F(CairoLayout, MarkupColoursAndAlphaPerRun)
{
    velto_layout_set_markup(
        layout, "<span foreground=\"#ff0000\">Hel</span><span alpha=\"50%\">lo</span>", -1);
    // The second span sets just an alpha, so its letters must show this source; the first span's
    // red must replace it.
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_move_to(cr, 10, 5);
    velto_cairo_show_layout(cr, layout);
    cairo_surface_write_to_png(surface, "cairo-layout-markup.png");
    VeltoRectangle pos;
    // The index counts bytes of the text without its markup, so 3 is the second "l", where the
    // second span starts.
    velto_layout_index_to_pos(layout, 3, &pos);
    int split = 10 + pos.x / 1024;
    Rgba red = darkest(surface, Box{0, 0, split, 60});
    EXPECT_GE(red.r, 250);
    EXPECT_LE(red.g, 5);
    Rgba blue = darkest(surface, Box{split + 1, 0, 160, 60});
    EXPECT_GE(blue.b, 250);
    EXPECT_NEAR(blue.r, 127, 6);
}

// An "fi" ligature with a red f and a blue i is one glyph drawn twice,
// each part clipped at the ligature's caret: red ink on the f's side, blue
// on the i's, and the same coverage as the ligature drawn in one colour
// (no seam, no doubled pixels).
TEST_F(CairoLayout, LigatureInTwoColoursIsClippedAtItsCaret)
{
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Serif 80px");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    // The two colours must not stop the letters from being shaped together, or there would be no
    // ligature to divide.
    velto_layout_set_markup(
        layout, "<span foreground='#ff0000'>f</span><span foreground='#0000ff'>i</span>", -1);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    int n_glyphs = 0;
    velto_layout_run_get_glyphs(velto_layout_iter_get_run_readonly(iter), &n_glyphs);
    velto_layout_iter_free(iter);
    // The rest of the test means nothing if the font gives two glyphs, so it stops here in that
    // case.
    ASSERT_EQ(n_glyphs, 1) << "DejaVu Serif's fi ligature";

    const int w = 120, h = 110, ox = 20, oy = 5;
    // Draws a layout in black at (ox, oy) on a new white surface, which the caller must destroy.
    // Using it for both layouts puts their glyphs on the same pixels, so they can be compared one
    // to one.
    auto draw = [&](VeltoLayout *l) {
        cairo_surface_t *s = white_surface(w, h);
        cairo_t *c = cairo_create(s);
        cairo_set_source_rgb(c, 0, 0, 0);
        cairo_move_to(c, ox, oy);
        velto_cairo_show_layout(c, l);
        cairo_destroy(c);
        return s;
    };
    cairo_surface_t *coloured = draw(layout);
    cairo_surface_write_to_png(coloured, "cairo-ligature-red-f-blue-i.png");
    VeltoLayout *plain = velto_cairo_create_layout(cr);
    velto_layout_set_font_description(plain, velto_layout_get_font_description(layout));
    velto_layout_set_text(plain, "fi", -1);
    cairo_surface_t *black = draw(plain);

    VeltoRectangle i_box;
    // Byte 1 is the "i". It has no glyph of its own, so its left edge is the caret inside the
    // ligature.
    velto_layout_index_to_pos(layout, 1, &i_box);
    // Kept as a fraction, since the caret need not fall on a pixel edge.
    const double caret = ox + i_box.x / 1024.0;
    int red_left = 0, red_right = 0, blue_left = 0, blue_right = 0, worst = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            Rgba p = pixel(coloured, x, y), q = pixel(black, x, y);
            // The thresholds take in strongly coloured pixels and leave out pale antialiased
            // edges.
            bool red = p.r > 200 && p.g < 120 && p.b < 120;
            bool blue = p.b > 200 && p.r < 120 && p.g < 120;
            // Pixel x spans x to x + 1, and the one that the caret crosses belongs to neither
            // side. With a caret at 40.5, pixel 39 is left, pixel 41 is right and pixel 40 is not
            // counted.
            bool left = x + 1 <= caret, right = x >= caret;
            red_left += red && left;
            red_right += red && right;
            blue_left += blue && left;
            blue_right += blue && right;
            // Ink as coverage: 255 less the smallest channel, for black,
            // red and blue alike.
            int ink = 255 - std::min({p.r, p.g, p.b}), plain_ink = 255 - q.r;
            // Half-covered red is about (255, 127, 127) and half-covered black about (127, 127,
            // 127), so both give an ink of 128. A gap at the caret would lower the ink there and
            // drawing a pixel twice would raise it, so the worst difference catches both.
            worst = std::max(worst, std::abs(ink - plain_ink));
        }
    // These lower bounds make sure that both parts were drawn, since an empty picture would pass
    // the two zero checks.
    EXPECT_GT(red_left, 200);
    EXPECT_GT(blue_right, 100);
    EXPECT_EQ(red_right, 0);
    EXPECT_EQ(blue_left, 0);
    EXPECT_LE(worst, 2);
    cairo_surface_destroy(coloured);
    cairo_surface_destroy(black);
    g_object_unref(plain);
}

// Each line drawn alone at its own baseline gives the picture of the
// whole layout, underlines and colours included; a copy of a line, which
// its layout does not hold, draws nothing.
TEST_F(CairoLayout, LinesDrawnOneByOneMakeTheLayout)
{
    // The text mixes an underline, a colour and a right-to-left word, so that fills, paints and
    // both directions go through the drawing of single lines.
    velto_layout_set_markup(layout,
                            "Hello <u>world</u>\n<span foreground=\"red\">two</span> more\n"
                            "\u05e9\u05dc\u05d5\u05dd right",
                            -1);
    velto_layout_set_width(layout, 100 * VELTO_SCALE);
    velto_layout_set_alignment(layout, VELTO_ALIGN_CENTER);
    // The two line breaks give three paragraphs, so a fourth line shows that the width also
    // wrapped at least one of them.
    ASSERT_GE(velto_layout_get_line_count(layout), 4);

    cairo_surface_t *whole = white_surface(160, 200);
    cairo_t *w = cairo_create(whole);
    cairo_set_source_rgb(w, 0, 0, 0);
    // For a whole layout the current point is its top left corner, unlike for a single line below.
    cairo_move_to(w, 10, 10);
    velto_cairo_show_layout(w, layout);
    cairo_destroy(w);

    cairo_surface_t *lines = white_surface(160, 200);
    cairo_t *l = cairo_create(lines);
    cairo_set_source_rgb(l, 0, 0, 0);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    // The iterator already stands on the first line when it is made, so the body runs before the
    // first step forward.
    do {
        VeltoRectangle logical;
        velto_layout_iter_get_line_extents(iter, nullptr, &logical);
        // A single line is drawn from the left end of its baseline. Centring gives lines different
        // logical.x values, so both offsets are added to the layout's corner (10, 10), as
        // fractions to land on the same subpixel position.
        cairo_move_to(l, 10 + logical.x / 1024.0,
                      10 + velto_layout_iter_get_baseline(iter) / 1024.0);
        velto_cairo_show_layout_line(l, velto_layout_iter_get_line_readonly(iter));
    } while (velto_layout_iter_next_line(iter));
    velto_layout_iter_free(iter);

    VeltoLayoutLine *copy = velto_layout_line_copy(velto_layout_get_line_readonly(layout, 0));
    // This spot is on the surface being compared, so any ink from the copy would appear in the
    // picture made of lines and break the equality below.
    cairo_move_to(l, 10, 150);
    velto_cairo_show_layout_line(l, copy);
    velto_layout_line_free(copy);
    cairo_destroy(l);

    Gray a = gray_of(whole), b = gray_of(lines);
    // Two blank pictures would be equal, so some dark ink is required first.
    EXPECT_GT(a.count(128), 100);
    EXPECT_EQ(a.px, b.px);
    cairo_surface_destroy(whole);
    cairo_surface_destroy(lines);
}

// Colour glyphs keep their colours whatever the source; the source's and
// the run's alpha fade them.
TEST_F(CairoLayout, EmojiInColourFadedByAlpha)
{
    struct Case {
        const char *markup;
        double source_alpha;
        bool faded;
    } cases[] = {
        {"\xF0\x9F\x98\x80", 1.0, false},
        {"<span foreground='blue'>\xF0\x9F\x98\x80</span>", 1.0, false},
        {"<span alpha='50%'>\xF0\x9F\x98\x80</span>", 1.0, true},
        {"\xF0\x9F\x98\x80", 0.5, true},
    };
    VeltoFontMap *map = velto_cairo_font_map_new();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        // This layout comes from the test's own map and hides the fixture's member of the same
        // name, which stays untouched for TearDown.
        VeltoLayout *layout = emoji_layout(map, c.markup);
        // All cases share one surface, so it is painted white again; otherwise the last emoji
        // would be counted too.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // Magenta is far from the emoji's own colours, so magenta pixels would mean that the
        // source had been used to colour it.
        cairo_set_source_rgba(cr, 1, 0, 1, c.source_alpha);
        cairo_move_to(cr, 10, 5);
        velto_cairo_show_layout(cr, layout);
        expect_emoji_ink(gray_of(surface), layout, 10, 5);
        cairo_surface_flush(surface);
        const unsigned char *data = cairo_image_surface_get_data(surface);
        int stride = cairo_image_surface_get_stride(surface), yellow = 0, pale = 0, magenta = 0;
        for (int y = 0; y < 60; y++)
            for (int x = 0; x < 160; x++) {
                const unsigned char *p = data + y * stride + x * 4; // B G R A
                // A strong yellow such as (255, 200, 50) counts here. At half alpha over white it
                // becomes about (255, 227, 152), whose raised blue moves it out of this count and
                // into the pale one.
                yellow += p[2] > 200 && p[1] > 150 && p[0] < 80;
                pale += p[2] > 240 && p[1] > 200 && p[0] > 100 && p[0] < 200;
                magenta += p[2] > 200 && p[1] < 100 && p[0] > 200;
            }
        EXPECT_EQ(magenta, 0);
        EXPECT_GT(c.faded ? pale : yellow, 200) << "yellow " << yellow << " pale " << pale;
        g_object_unref(layout);
    }
    g_object_unref(map);
    // Written after the loop, so the file shows the last case.
    cairo_surface_write_to_png(surface, "cairo-emoji.png");
}

// A colour glyph too small to draw is skipped, its advance kept: the
// text around it is drawn and the target keeps no error, on every kind of
// surface (cairo cannot scale a bitmap strike down to next to nothing).
TEST(CairoEmoji, TooSmallToDrawIsSkippedOnEverySurface)
{
    struct Case {
        const char *font;
        const char *markup;
    } cases[] = {
        {"DejaVu Sans 20px", "a<span size='1'>\xF0\x9F\x98\x80</span>b"},
        {"Sans 0.002", "\xF0\x9F\x98\x80"},
        {"DejaVu Sans 20px",
         "a<span size='1' font_family='Noto Color Emoji'>\xF0\x9F\x98\x80\xF0\x9F\x98\x80</span>b"},
    };
    for (const Case &c : cases)
        for (int kind = 0; kind < 3; kind++) {
            SCOPED_TRACE(std::string(c.font) + " " + c.markup + " on surface " +
                         std::to_string(kind));
            // Throws the output away and reports success, so the PDF and SVG surfaces do their
            // full work without writing a file.
            auto sink = [](void *, const unsigned char *, unsigned int) {
                return CAIRO_STATUS_SUCCESS;
            };
            cairo_surface_t *surface =
                kind == 0   ? white_surface(160, 60)
                : kind == 1 ? cairo_pdf_surface_create_for_stream(sink, nullptr, 160, 60)
                            : cairo_svg_surface_create_for_stream(sink, nullptr, 160, 60);
            cairo_t *cr = cairo_create(surface);
            cairo_set_source_rgb(cr, 0, 0, 0);
            VeltoLayout *layout = velto_cairo_create_layout(cr);
            VeltoFontDescription *desc = velto_font_description_from_string(c.font);
            velto_layout_set_font_description(layout, desc);
            velto_font_description_free(desc);
            velto_layout_set_markup(layout, c.markup, -1);
            cairo_move_to(cr, 10, 5);
            velto_cairo_show_layout(cr, layout);
            // Cairo errors are sticky: after one, a context ignores further drawing and keeps the
            // status. A check after drawing therefore covers every step before it.
            EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
            // The emoji keeps its (tiny) advance.
            VeltoRectangle emoji;
            // In the cases that begin with "a" the emoji starts at byte 1 of the text, otherwise
            // at byte 0.
            velto_layout_index_to_pos(layout, c.markup[0] == 'a' ? 1 : 0, &emoji);
            EXPECT_GT(emoji.width, 0);
            // PDF and SVG surfaces have no pixels to read, and the case without letters has no
            // visible ink to expect.
            if (kind == 0 && c.markup[0] == 'a') {
                Gray img = gray_of(surface);
                EXPECT_GT(img.count(128), 10); // a and b drawn
            }
            g_object_unref(layout);
            cairo_destroy(cr);
            // Vector surfaces may put off work until they are finished, so finishing here brings
            // out late errors while the status can still be read.
            cairo_surface_finish(surface);
            EXPECT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
            cairo_surface_destroy(surface);
        }
}

// ------------------------------------------------------- glyph masks

// A cairo-ft scaled font of the suite's fonts: the fontconfig match of
// name at size pixels, turned by degrees.
cairo_scaled_font_t *scaled_font(const char *name, double size, double degrees)
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name));
    // Fontconfig needs both substitutions done before matching; the null argument means the
    // current configuration.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    cairo_font_face_t *face = cairo_ft_font_face_create_for_pattern(match);
    // The cairo face keeps what it needs from the pattern, so the match is released here.
    FcPatternDestroy(match);
    cairo_matrix_t font_matrix, ctm;
    // Size goes into the font matrix and rotation into the CTM, so the rotation can be read back
    // from the scaled font later and set on a drawing context.
    cairo_matrix_init_scale(&font_matrix, size, size);
    cairo_matrix_init_rotate(&ctm, degrees * M_PI / 180);
    cairo_font_options_t *options = cairo_font_options_create();
    // The scaled font holds its own reference to the face. The caller must destroy the result and
    // check its status, since errors are not reported here.
    cairo_scaled_font_t *font = cairo_scaled_font_create(face, &font_matrix, &ctm, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    return font;
}

// Returns 0, the missing glyph, both when the face cannot be locked and when the font has no such
// character.
uint32_t glyph_of(cairo_scaled_font_t *font, uint32_t ch)
{
    // The FreeType face is shared with cairo, so it is used just between lock and unlock, and the
    // index is stored before the unlock.
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    uint32_t glyph = face ? FT_Get_Char_Index(face, ch) : 0;
    cairo_ft_scaled_font_unlock_face(font);
    return glyph;
}

// Whether mask is cairo's own picture of its glyph: drawn alone with
// cairo_show_glyphs in white at a whole pixel of a large clear surface,
// every pixel is the mask's coverage in all four channels (zero outside
// the mask); the mask is cut to its ink and its padding is zero.
void expect_cairos_picture(cairo_scaled_font_t *font, const velto::GlyphMask &mask)
{
    SCOPED_TRACE("glyph " + std::to_string(mask.glyph));
    const int size = 600, ox = 250, oy = 300;
    EXPECT_EQ(mask.pitch % velto::GlyphMask::kMaskBlock, 0);
    EXPECT_GE(mask.pitch, mask.width);
    ASSERT_EQ(mask.coverage.size(), (size_t) mask.pitch * mask.rows);
    // left and top say how far the mask reaches left of and above the glyph's origin, so they are
    // subtracted: with left = 2 and top = 12 the mask starts at pixel (248, 288).
    const int x0 = ox - mask.left, y0 = oy - mask.top;
    // The mask must lie wholly on the surface, or part of it would never be compared.
    ASSERT_TRUE(x0 > 0 && y0 > 0 && x0 + mask.width < size && y0 + mask.rows < size);
    auto at = [&](int r, int c) { return mask.coverage[(size_t) r * mask.pitch + c]; };

    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t *cr = cairo_create(s);
    cairo_matrix_t m;
    cairo_scaled_font_get_ctm(font, &m);
    // The scaled font's rotation is kept and just the translation replaced, which puts the origin
    // on a whole pixel. The CTM must otherwise match the font's, because cairo expects a scaled
    // font to be used under the matrix it was made for.
    m.x0 = ox;
    m.y0 = oy;
    cairo_set_matrix(cr, &m);
    cairo_set_scaled_font(cr, font);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_glyph_t g = {mask.glyph, 0, 0};
    cairo_show_glyphs(cr, &g, 1);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    int differ = 0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            uint32_t p;
            std::memcpy(&p, data + (size_t) y * stride + (size_t) x * 4, 4);
            int r = y - y0, c = x - x0;
            bool inside = r >= 0 && r < mask.rows && c >= 0 && c < mask.width;
            // White at coverage v is premultiplied to v in all four bytes, and the multiplication
            // builds that word: 0x80 becomes 0x80808080. Outside the mask the expected word is 0,
            // so ink that the mask cut off is counted as well.
            differ += p != (inside ? at(r, c) : 0) * 0x01010101u;
        }
    cairo_surface_destroy(s);
    EXPECT_EQ(differ, 0) << "pixels unlike cairo's";

    // Each of the four edge flags needs one inked pixel in that outermost row or column. If all
    // are set, no row or column could be trimmed from the mask.
    bool padding_clear = true, top = false, bottom = false, left = false, right = false;
    for (int r = 0; r < mask.rows; r++) {
        for (int c = mask.width; c < mask.pitch; c++)
            padding_clear &= at(r, c) == 0;
        left |= at(r, 0) != 0, right |= at(r, mask.width - 1) != 0;
    }
    for (int c = 0; c < mask.width; c++)
        top |= at(0, c) != 0, bottom |= at(mask.rows - 1, c) != 0;
    EXPECT_TRUE(padding_clear);
    // A mask of width 0, as for a space, has no edges to test.
    EXPECT_TRUE(mask.width == 0 || (top && bottom && left && right)) << "not cut to its ink";
}

// The glyphs of a text rendered together are each cairo's own picture of
// the glyph, whatever sits beside it in the strip they are drawn in.
// Spaces give empty masks; a colour glyph gives none.
TEST(CairoGlyphMask, IsCairosOwnPictureOfTheGlyph)
{
    struct Case {
        const char *font;
        double size, degrees;
        std::u32string text;
        bool plain;
    } cases[] = {
        {"DejaVu Sans", 9, 0, U"Hg j", true},
        {"DejaVu Sans", 16, 0, U"The quick brown fox", true},
        {"DejaVu Sans", 40, 0, U"Qy", true},
        {"DejaVu Sans", 16, 30, U"Ay", true},
        {"DejaVu Sans", 16, 90, U"Ay", true},
        {"DejaVu Serif:italic", 24, 0, U"fff", true},   // ink past both sides of its advance
        {"DejaVu Sans", 24, 0, U"e\u0301\u0328", true}, // combining marks, left of their origin
        {"DejaVu Sans Mono", 12, 0, U"\u2588\u2580 ", true}, // blocks: ink up to the cell's edges
        {"DejaVu Sans", 200, 0, U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", true}, // more than one strip
        {"DejaVu Sans", 16, 0, U"  ", true},
        {"Noto Color Emoji", 16, 0, U"\U0001F600", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.size) + "px, " +
                     std::to_string(c.degrees) + " degrees, first U+" +
                     std::to_string((unsigned) c.text[0]));
        cairo_scaled_font_t *font = scaled_font(c.font, c.size, c.degrees);
        ASSERT_EQ(cairo_scaled_font_status(font), CAIRO_STATUS_SUCCESS);
        std::vector<uint32_t> glyphs;
        for (char32_t ch : c.text) {
            uint32_t glyph = glyph_of(font, ch);
            // Glyph 0 would mean the matched font lacks the character, and the case would then not
            // test what it names.
            ASSERT_NE(glyph, 0u) << "U+" << (unsigned) ch;
            // Repeated characters are dropped and the first-seen order kept: two spaces become one
            // glyph. The masks are matched to this list by index below.
            if (std::find(glyphs.begin(), glyphs.end(), glyph) == glyphs.end())
                glyphs.push_back(glyph);
        }
        std::vector<std::unique_ptr<velto::GlyphMask>> masks;
        // plain is the expected return value. For the colour font the call must return false, and
        // the masks are then not looked at.
        ASSERT_EQ(velto::render_glyph_masks(font, glyphs.data(), glyphs.size(), masks), c.plain);
        if (c.plain) {
            ASSERT_EQ(masks.size(), glyphs.size());
            for (size_t i = 0; i < glyphs.size(); i++) {
                ASSERT_NE(masks[i], nullptr);
                EXPECT_EQ(masks[i]->glyph, glyphs[i]);
                // Checks both directions: the space must have an empty mask, and no other glyph
                // may have one.
                EXPECT_EQ(masks[i]->width == 0, glyphs[i] == glyph_of(font, ' '));
                expect_cairos_picture(font, *masks[i]);
            }
        }
        cairo_scaled_font_destroy(font);
    }
}

} // namespace
