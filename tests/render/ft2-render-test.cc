// SPDX-License-Identifier: MIT
// The FT2 binding: glyphs and fills into 8-bit grey bitmaps, coverage
// added with saturation, clipped, under the context's matrix.
#include <velto/velto-ft2.h>

#include "render-fixture.h"
#include "render/render-ft2.hh"

#include <cmath>

using namespace render_test;

namespace {

const VeltoMatrix kIdentity = VELTO_MATRIX_INIT;

// A quarter turn clockwise on the page, then a shift by (tx, ty) pixels.
VeltoMatrix quarter_turn(double tx, double ty)
{
    // This gives x' = tx - y and y' = x + ty: with tx = 100 and ty = 0, (10, 10) goes to (90, 10).
    // Unless tx is at least the drawing's height, the turned image runs off the left edge.
    return VeltoMatrix{0, -1, 1, 0, tx, ty};
}

// The bitmap borrows the vector's memory, so the vector must outlive it and must not be resized.
// pitch is the byte step between rows and may exceed width, leaving padding, or be negative for
// bottom-up rows.
FT_Bitmap bitmap_over(std::vector<uint8_t> &buffer, int width, int rows, int pitch)
{
    FT_Bitmap bm = {};
    bm.width = (unsigned) width;
    bm.rows = (unsigned) rows;
    bm.pitch = pitch;
    bm.buffer = buffer.data();
    bm.num_grays = 256;
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    return bm;
}

// fill is the ground that coverage is added to. Rows are packed (pitch equals w), so byte i is the
// same pixel in two renders of equal size, which the byte-wise comparisons rely on.
Gray render(const velto::DrawList &list, int w, int h, const VeltoMatrix &m, int x, int y,
            uint8_t fill = 0)
{
    Gray img(w, h, fill);
    FT_Bitmap bm = bitmap_over(img.px, w, h, w);
    velto::ft2_render_draw_list(&bm, list, m, x, y);
    return img;
}

// The image turned a quarter clockwise: (x, y) goes to (h - 1 - y, x).
Gray turned(const Gray &img)
{
    // Width and height swap: in a 3 x 2 image, pixel (2, 0) goes to (1, 2) of a 2 x 3 one. The
    // result lines up with quarter_turn(height, 0), where the pixel row [y, y + 1) becomes the
    // column [height - y - 1, height - y).
    Gray out(img.height, img.width);
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++)
            out.at(img.height - 1 - y, x) = img.at(x, y);
    return out;
}

// Gives each test a font map of its own and one font out of it. The font belongs to the map, so
// only the map is released and the font must not be used after that.
class Ft2Render : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = velto_ft2_font_map_new();
        font = load_font(map, "DejaVu Sans 20px");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override { g_object_unref(map); }

    VeltoFontMap *map = nullptr;
    velto::Font *font = nullptr;
};

TEST_F(Ft2Render, CoverageAddsWithSaturationAndLeavesOtherBytes)
{
    TextLine line = shaped_line(font, "Hello");
    Gray fresh = render(line.list, 120, 40, kIdentity, 10, 5, 0);
    // A ground of 200 reaches both outcomes: coverage up to 55 adds exactly, more than that stops
    // at 255, and bytes without ink stay 200.
    Gray over = render(line.list, 120, 40, kIdentity, 10, 5, 200);
    int mismatches = 0;
    for (size_t i = 0; i < fresh.px.size(); i++)
        mismatches += over.px[i] != std::min(255, 200 + fresh.px[i]);
    EXPECT_EQ(mismatches, 0);
    // Drawing twice adds up too.
    Gray twice(120, 40, 0);
    FT_Bitmap bm = bitmap_over(twice.px, 120, 40, 120);
    velto::ft2_render_draw_list(&bm, line.list, kIdentity, 10, 5);
    velto::ft2_render_draw_list(&bm, line.list, kIdentity, 10, 5);
    for (size_t i = 0; i < fresh.px.size(); i++)
        ASSERT_EQ(twice.px[i], std::min(255, 2 * fresh.px[i])) << "at byte " << i;
}

// A small bitmap at an offset shows exactly the same window of a large one:
// clipping is cropping, and nothing lands in the row padding.
TEST_F(Ft2Render, ClipsToTheBitmapAndKeepsRowPadding)
{
    TextLine line = shaped_line(font, "Hello");
    const int big_w = 200, big_h = 80, ox = 40, oy = 20;
    Gray big = render(line.list, big_w, big_h, kIdentity, ox, oy);

    // x and y place the window's top left corner in the big image, and may lie outside it. The
    // first case hangs over the top left corner, so only its columns from 30 and rows from 10 show
    // the big image.
    struct Case {
        int x, y, w, h;
    } cases[] = {{-30, -10, 40, 20}, {25, 12, 30, 9}, {-1000, -1000, 16, 16},
                 {70, 30, 5, 3},     {0, 0, 1, 1},    {30000, 30000, 8, 8}};
    for (const Case &c : cases) {
        const int pitch = c.w + 7;
        std::vector<uint8_t> buffer((size_t) pitch * c.h, 0x5a);
        // Only the first c.w bytes of each row are cleared; the 7 padding bytes keep 0x5a, so a
        // stray write there shows up.
        for (int r = 0; r < c.h; r++)
            std::fill_n(buffer.begin() + (size_t) r * pitch, c.w, 0);
        FT_Bitmap bm = bitmap_over(buffer, c.w, c.h, pitch);
        // Moving the window right moves the text left: for the window at (25, 12) the line is
        // drawn at (40 - 25, 20 - 12) = (15, 8).
        velto::ft2_render_draw_list(&bm, line.list, kIdentity, ox - c.x, oy - c.y);
        for (int r = 0; r < c.h; r++)
            for (int col = 0; col < pitch; col++) {
                int bx = c.x + col, by = c.y + r;
                bool inside_big = bx >= 0 && bx < big_w && by >= 0 && by < big_h;
                // Padding is decided first, because its column may also name a real pixel of the
                // big image. Window pixels beyond the big image must be 0, as the whole line fits
                // inside that image.
                int want = col >= c.w ? 0x5a : inside_big ? big.at(bx, by) : 0;
                ASSERT_EQ(buffer[(size_t) r * pitch + col], want)
                    << "case at " << c.x << "," << c.y << " byte " << col << "," << r;
            }
    }
}

TEST_F(Ft2Render, BottomUpBitmapsAreDrawnUpright)
{
    TextLine line = shaped_line(font, "Hello");
    Gray down = render(line.list, 100, 30, kIdentity, 5, 2);
    Gray up(100, 30);
    // pitch < 0: the buffer starts with the bottom row.
    FT_Bitmap bm = bitmap_over(up.px, 100, 30, -100);
    velto::ft2_render_draw_list(&bm, line.list, kIdentity, 5, 2);
    // up.at counts rows in memory order, so image row 0 is found in memory row 29.
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 100; x++)
            ASSERT_EQ(up.at(x, 29 - y), down.at(x, y));
}

TEST_F(Ft2Render, QuarterTurnOfTheMatrixTurnsTheImage)
{
    TextLine line = shaped_line(font, "Hello");
    Box logical = pixel_box(line.logical);
    Gray flat = render(line.list, logical.width(), logical.height(), kIdentity, 0, 0);
    // The canvas swaps the sides of the logical box, and the shift by its height brings the turned
    // x range, -height to 0, back to 0 to height.
    Gray upright = render(line.list, logical.height(), logical.width(),
                          quarter_turn(logical.height(), 0), 0, 0);
    save_for_review(upright, "ft2-hello-rotated");

    Box a = turned(flat).ink_box(), b = upright.ink_box();
    EXPECT_NEAR(a.x0, b.x0, 1);
    EXPECT_NEAR(a.x1, b.x1, 1);
    EXPECT_NEAR(a.y0, b.y0, 1);
    EXPECT_NEAR(a.y1, b.y1, 1);
    // Hinting works in the glyphs' own frame, so the pictures nearly match.
    EXPECT_LT(turned(flat).mean_difference(upright), 12.0);
    // A turn keeps the area, so the total ink may differ by 5% at most.
    EXPECT_NEAR((double) upright.sum(), (double) flat.sum(), flat.sum() * 0.05);
}

TEST_F(Ft2Render, PlacementFollowsTheMatrixTranslationAndPosition)
{
    TextLine line = shaped_line(font, "Hello");
    Box at_origin = render(line.list, 160, 60, kIdentity, 0, 0).ink_box();
    // Whole-pixel shifts leave the glyphs' position within the pixel grid alone, so the boxes can
    // be compared exactly.
    VeltoMatrix shifted = {1, 0, 0, 1, 17, 9};
    Box by_matrix = render(line.list, 160, 60, shifted, 0, 0).ink_box();
    Box by_position = render(line.list, 160, 60, kIdentity, 17, 9).ink_box();
    EXPECT_EQ(by_matrix.x0, at_origin.x0 + 17);
    EXPECT_EQ(by_matrix.y0, at_origin.y0 + 9);
    // Comparing the descriptions checks all four edges at once and prints both boxes on failure.
    EXPECT_EQ(describe(by_matrix), describe(by_position));
    // The position is in the matrix's drawing space: scaled by it.
    VeltoMatrix doubled = {2, 0, 0, 2, 0, 0};
    Box scaled = render(line.list, 320, 120, doubled, 10, 10).ink_box();
    // The unscaled box has edges rounded out to whole pixels, and doubling them doubles that
    // rounding, hence the slack of 2 and 3 pixels.
    EXPECT_NEAR(scaled.x0, 20 + 2 * at_origin.x0, 2);
    EXPECT_NEAR(scaled.width(), 2 * at_origin.width(), 3);
    EXPECT_NEAR(scaled.height(), 2 * at_origin.height(), 3);
}

TEST_F(Ft2Render, GlyphRotationTurnsEachGlyphAboutItsOrigin)
{
    TextLine line = shaped_line(font, "H");
    Box flat = render(line.list, 60, 60, kIdentity, 20, 10).ink_box();
    line.list.runs[0].rotation = -M_PI / 2; // east: glyph tops point left
    Gray img = render(line.list, 60, 60, kIdentity, 20, 10);
    Box turned_box = img.ink_box();
    EXPECT_NEAR(turned_box.width(), flat.height(), 1);
    EXPECT_NEAR(turned_box.height(), flat.width(), 1);
    // The origin sits at the baseline's start: the turned glyph stands left
    // of it and above it.
    int origin_x = 20, origin_y = 10 + font->ascent / 1024;
    // shaped_line puts the baseline at the font's ascent, in 1024ths of a pixel, so the origin is
    // the drawing position plus ascent / 1024. The extra pixel absorbs the truncated division and
    // partly covered edges.
    EXPECT_LE(turned_box.x1, origin_x + 1);
    EXPECT_LE(turned_box.y1, origin_y + 1);
}

TEST_F(Ft2Render, FillsCoverTheirExactArea)
{
    // Areas follow from 1024 units to the pixel: the thin line is 10 pixels long and 512 / 1024 =
    // 0.5 high, so 5.0. Both turns keep lengths, so their areas are simply width times height.
    // Each shape must fit the 24 x 24 image, or clipping would take away area.
    struct Case {
        const char *name;
        VeltoRectangle rect; // layout units
        VeltoMatrix matrix;
        double area; // pixels
    } cases[] = {
        {"whole pixels", {2048, 1024, 3072, 2048}, kIdentity, 6.0},
        {"half pixel edges", {2560, 1024, 2048, 1024}, kIdentity, 2.0},
        {"thin line", {0, 5 * 1024 + 256, 10 * 1024, 512}, kIdentity, 5.0},
        {"quarter turn", {1024, 1024, 4096, 1024}, quarter_turn(20, 0), 4.0},
        {"eighth turn",
         {0, 0, 8 * 1024, 2 * 1024},
         {M_SQRT1_2, -M_SQRT1_2, M_SQRT1_2, M_SQRT1_2, 10, 2},
         16.0},
    };
    for (const Case &c : cases) {
        velto::DrawList list;
        list.decorations.push_back({velto::FillKind::Underline, c.rect, {}});
        Gray img = render(list, 24, 24, c.matrix, 0, 0);
        // Only slanted edges, where xx and xy are both nonzero, get 8%; the quarter turn has xx =
        // 0, stays aligned with the pixels and is held to 1%.
        double tolerance = c.matrix.xy != 0 && c.matrix.xx != 0 ? 0.08 : 0.01;
        EXPECT_NEAR(img.sum() / 255.0, c.area, c.area * tolerance) << c.name;
    }
    // Half-covered pixels get half the coverage.
    velto::DrawList list;
    // The rectangle spans x from 2.5 to 4.5 on row 1: half of pixel 2, all of pixel 3, half of
    // pixel 4. The final sum shows that no other pixel was touched.
    list.backgrounds.push_back({velto::FillKind::Background, {2560, 1024, 2048, 1024}, {}});
    Gray img = render(list, 8, 4, kIdentity, 0, 0);
    EXPECT_EQ(img.at(2, 1), 128);
    EXPECT_EQ(img.at(3, 1), 255);
    EXPECT_EQ(img.at(4, 1), 128);
    EXPECT_EQ(img.sum(), 128 + 255 + 128);
}

TEST_F(Ft2Render, EmptyAndMissingPiecesDrawNothing)
{
    velto::DrawList list;
    // One fill has no width and the next a negative height; both count as empty.
    list.decorations.push_back({velto::FillKind::Underline, {0, 0, 0, 4096}, {}});
    list.decorations.push_back({velto::FillKind::Underline, {0, 0, 4096, -5}, {}});
    velto::GlyphRun no_font;
    no_font.glyphs.push_back({36, 0, 10240});
    list.runs.push_back(no_font);
    velto::GlyphRun bad_glyph;
    bad_glyph.font = font;
    // The font is valid but the glyph id lies far above the 16-bit range of TrueType ids. The
    // position, (1, 10) in pixels, is inside the image, so clipping can't be what hides it.
    bad_glyph.glyphs.push_back({0xFFFFFF, 1024, 10240});
    list.runs.push_back(bad_glyph);
    EXPECT_EQ(render(list, 20, 20, kIdentity, 0, 0).sum(), 0);
}

TEST_F(Ft2Render, UnusableMatricesDrawNothing)
{
    TextLine line = shaped_line(font, "Hello");
    // Adds a fill 40 pixels wide and 1 high at y = 20, inside the image under the identity, so
    // that fills meet each matrix as well as glyphs.
    line.list.decorations.push_back({velto::FillKind::Underline, {0, 20480, 40960, 1024}, {}});
    const double nan = std::nan("");
    // Covers NaN and huge values in both the scale and the shift; 1e12 is finite but beyond a
    // 32-bit int.
    const VeltoMatrix matrices[] = {
        {nan, 0, 0, 1, 0, 0}, {1e300, 0, 0, 1e300, 0, 0},
        {0, 0, 0, 0, 5, 5}, // everything collapses onto one point
        {1, 0, 0, 1, nan, 0}, {1, 0, 0, 1, 1e12, -1e12},
    };
    for (const VeltoMatrix &m : matrices)
        EXPECT_EQ(render(line.list, 40, 40, m, 0, 0).sum(), 0)
            << m.xx << " " << m.yy << " " << m.x0 << " " << m.y0;
}

// The same layout drawn through the public entry point.
class Ft2Layout : public Ft2Render {
protected:
    VeltoLayout *hello_layout(const VeltoMatrix *matrix)
    {
        // The qualification is needed: this method hides the helper of the same name. The caller
        // owns the layout and must unref it.
        return render_test::hello_layout(map, matrix);
    }
};

TEST_F(Ft2Layout, ContextMatrixTurnsTheLayout)
{
    VeltoLayout *flat_layout = hello_layout(nullptr);
    Gray flat(120, 120);
    FT_Bitmap bm = bitmap_over(flat.px, 120, 120, 120);
    velto_ft2_render_layout(&bm, flat_layout, 10, 10);
    g_object_unref(flat_layout);

    VeltoMatrix turn = quarter_turn(100, 0);
    VeltoLayout *layout = hello_layout(&turn);
    Gray img(120, 120);
    // bm still points at the first image, so it is set up again before the second drawing.
    bm = bitmap_over(img.px, 120, 120, 120);
    velto_ft2_render_layout(&bm, layout, 10, 10);
    save_for_review(img, "ft2-layout-rotated");
    // The layouts differ only in the context's matrix, so the turned ink must have the flat ink's
    // sides swapped.
    Box a = flat.ink_box(), b = img.ink_box();
    EXPECT_NEAR(b.width(), a.height(), 2);
    EXPECT_NEAR(b.height(), a.width(), 2);
    // The layout's (10, 10) maps to device (100 - 10, 10): the text runs
    // down from there, its top towards the right.
    EXPECT_LE(b.x1, 91);
    EXPECT_GE(b.y0, 10);
    g_object_unref(layout);
}

} // namespace
