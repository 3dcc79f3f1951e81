// SPDX-License-Identifier: MIT
// The cairo binding's paths and extras: layouts and lines as outlines in
// the current path, the error underline, and a context's own resolution
// on a PDF surface.
#include <velto/velto-cairo.h>

#include "render-fixture.h"

#include <cairo-pdf.h>
#include <glib/gstdio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace render_test;

namespace {

Gray gray_of(cairo_surface_t *s)
{
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    Gray img(w, h);
    const unsigned char *data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            img.at(x, y) = data[y * stride + x];
    return img;
}

// What draw does on a clear A8 surface of w x h, as coverage.
template <typename Draw>
Gray paint_a8(int w, int h, Draw draw)
{
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t *cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    Gray img = gray_of(s);
    cairo_surface_destroy(s);
    return img;
}

class CairoPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        map = velto_cairo_font_map_new();
        VeltoContext *context = velto_font_map_create_context(map);
        layout = velto_layout_new(context);
        g_object_unref(context);
        VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 24px");
        velto_layout_set_font_description(layout, desc);
        velto_font_description_free(desc);
        velto_layout_set_markup(
            layout,
            "Outlined <u>text</u>\n<s>struck</s> \u05e9\u05dc\u05d5\u05dd "
            "<span underline='double'>fig</span>\nffi \u0645\u0631\u062d\u0628\u0627",
            -1);
    }
    void TearDown() override
    {
        g_object_unref(layout);
        g_object_unref(map);
    }

    VeltoFontMap *map = nullptr;
    VeltoLayout *layout = nullptr;
};

// The filled path is the shown layout: the same ink box and nearly the
// same pixels, underlines and strikethroughs included; the caller's path
// before it stays and the current point is where it was.
TEST_F(CairoPath, FilledLayoutPathIsTheShownInk)
{
    Gray shown = paint_a8(300, 120, [&](cairo_t *cr) {
        cairo_move_to(cr, 10, 10);
        velto_cairo_show_layout(cr, layout);
    });
    double px = 0, py = 0;
    bool kept_point = false;
    cairo_path_data_type_t first = CAIRO_PATH_CLOSE_PATH;
    Gray filled = paint_a8(300, 120, [&](cairo_t *cr) {
        cairo_rectangle(cr, 290, 110, 5, 5); // the caller's own, kept
        cairo_move_to(cr, 10, 10);
        velto_cairo_layout_path(cr, layout);
        kept_point = cairo_has_current_point(cr);
        cairo_get_current_point(cr, &px, &py);
        cairo_path_t *path = cairo_copy_path(cr);
        if (path->num_data > 0)
            first = path->data[0].header.type;
        cairo_path_destroy(path);
        cairo_fill(cr);
    });
    save_for_review(shown, "cairo-path-shown");
    save_for_review(filled, "cairo-path-filled");
    EXPECT_TRUE(kept_point);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(py, 10);
    EXPECT_EQ(first, CAIRO_PATH_MOVE_TO);
    EXPECT_GT(filled.at(292, 112), 250) << "the caller's rectangle is part of the path";
    filled.at(292, 112) = 0;
    for (int y = 110; y < 115; y++)
        for (int x = 290; x < 295; x++)
            filled.at(x, y) = 0;

    Box a = shown.ink_box(64), b = filled.ink_box(64);
    ASSERT_FALSE(a.empty());
    EXPECT_NEAR(a.x0, b.x0, 1);
    EXPECT_NEAR(a.x1, b.x1, 1);
    EXPECT_NEAR(a.y0, b.y0, 1);
    EXPECT_NEAR(a.y1, b.y1, 1);
    EXPECT_NEAR((double) filled.sum(), (double) shown.sum(), shown.sum() * 0.06);
    EXPECT_LT(filled.mean_difference(shown), 4.0);
    // The underlines and the strikethrough are in it: rows of solid ink
    // as wide as the words they are under.
    VeltoRectangle ink;
    velto_layout_get_extents(layout, &ink, nullptr);
    EXPECT_TRUE(contains(Box{b.x0, b.y0, b.x1 + 1, b.y1 + 1}, pixel_box(ink, 10, 10)))
        << describe(b) << " vs " << describe(pixel_box(ink, 10, 10));
}

// Stroked, the outline is a thin line around the glyphs: less ink than the
// filled shapes, inside the same box.
TEST_F(CairoPath, StrokedPathOutlinesTheGlyphs)
{
    Gray filled = paint_a8(300, 120, [&](cairo_t *cr) {
        cairo_move_to(cr, 10, 10);
        velto_cairo_layout_path(cr, layout);
        cairo_fill(cr);
    });
    Gray stroked = paint_a8(300, 120, [&](cairo_t *cr) {
        cairo_move_to(cr, 10, 10);
        velto_cairo_layout_path(cr, layout);
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
    });
    Box f = filled.ink_box(64), s = stroked.ink_box(32);
    EXPECT_TRUE(contains(Box{f.x0 - 1, f.y0 - 1, f.x1 + 1, f.y1 + 1}, s));
    EXPECT_LT(stroked.sum(), filled.sum() * 2 / 3);
    EXPECT_GT(stroked.sum(), filled.sum() / 10);
}

// Each line's path at its own baseline makes the path of the layout; a
// line its layout no longer holds adds nothing.
TEST_F(CairoPath, LinePathsMakeTheLayoutPath)
{
    velto_layout_set_alignment(layout, VELTO_ALIGN_CENTER);
    Gray whole = paint_a8(300, 120, [&](cairo_t *cr) {
        cairo_move_to(cr, 10, 10);
        velto_cairo_layout_path(cr, layout);
        cairo_fill(cr);
    });
    Gray lines = paint_a8(300, 120, [&](cairo_t *cr) {
        VeltoLayoutIter *iter = velto_layout_get_iter(layout);
        int n = 0;
        do {
            VeltoRectangle logical;
            velto_layout_iter_get_line_extents(iter, nullptr, &logical);
            cairo_move_to(cr, 10 + logical.x / 1024.0,
                          10 + velto_layout_iter_get_baseline(iter) / 1024.0);
            velto_cairo_layout_line_path(cr, velto_layout_iter_get_line_readonly(iter));
            n++;
        } while (velto_layout_iter_next_line(iter));
        velto_layout_iter_free(iter);
        EXPECT_EQ(n, 3);
        cairo_fill(cr);

        VeltoLayoutLine *copy = velto_layout_line_copy(velto_layout_get_line_readonly(layout, 0));
        cairo_move_to(cr, 0, 0);
        velto_cairo_layout_line_path(cr, copy);
        velto_layout_line_free(copy);
        double x0, y0, x1, y1;
        cairo_path_extents(cr, &x0, &y0, &x1, &y1);
        EXPECT_EQ(x1 - x0, 0);
        EXPECT_EQ(y1 - y0, 0);
    });
    EXPECT_GT(whole.count(128), 300);
    EXPECT_EQ(whole.px, lines.px);
}

// The squiggle lies inside its rectangle, runs its whole width without a
// gap, and is a wave (far from filling the rectangle); the caller's path
// and current point stay.
TEST(CairoErrorUnderline, AWaveInsideTheRectangle)
{
    struct Case {
        double x, y, w, h;
    } cases[] = {{10, 20, 60, 6}, {5, 5, 200, 3}, {3, 40, 7, 12}, {20.5, 60.25, 90, 4.5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        double px = 0, py = 0;
        Gray img = paint_a8(240, 80, [&](cairo_t *cr) {
            cairo_move_to(cr, 1, 2);
            velto_cairo_show_error_underline(cr, c.x, c.y, c.w, c.h);
            cairo_get_current_point(cr, &px, &py);
        });
        EXPECT_EQ(px, 1);
        EXPECT_EQ(py, 2);
        Box rect{(int) std::floor(c.x), (int) std::floor(c.y), (int) std::ceil(c.x + c.w),
                 (int) std::ceil(c.y + c.h)};
        Box ink = img.ink_box();
        ASSERT_FALSE(ink.empty());
        EXPECT_TRUE(contains(rect, ink)) << describe(ink) << " not in " << describe(rect);
        EXPECT_EQ(img.ink_outside(rect), 0);
        for (int x = rect.x0 + 1; x < rect.x1 - 1; x++) {
            int column = 0;
            for (int y = rect.y0; y < rect.y1; y++)
                column += img.at(x, y);
            EXPECT_GT(column, 100) << "a gap at x " << x;
        }
        EXPECT_LT(img.sum(), (long) (255 * c.w * c.h * 0.7));
        EXPECT_GE(ink.height(), (int) (c.h) - 1);
    }
}

// Bounding boxes of the words pdftotext finds in a PDF: (x0, y0, x1, y1) per word.
std::vector<std::array<double, 4>> pdf_word_boxes(const std::string &pdf)
{
    std::vector<std::array<double, 4>> boxes;
    std::string html = pdf + ".html";
    const char *argv[] = {"pdftotext", "-bbox", pdf.c_str(), html.c_str(), nullptr};
    int status = 0;
    if (!g_spawn_sync(nullptr, (char **) argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      nullptr, nullptr, &status, nullptr) ||
        status != 0)
        return boxes;
    char *contents = nullptr;
    if (!g_file_get_contents(html.c_str(), &contents, nullptr, nullptr))
        return boxes;
    for (const char *p = contents; (p = strstr(p, "<word ")); p++) {
        std::array<double, 4> b{};
        if (sscanf(p, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &b[0], &b[1],
                   &b[2], &b[3]) == 4)
            boxes.push_back(b);
    }
    g_free(contents);
    g_unlink(html.c_str());
    return boxes;
}

// A layout made for a PDF surface counts its sizes at 96 dpi, unless its
// context's own resolution says otherwise: at 72, "Serif 12" is a 12-point
// font, and pdftotext finds the words where the layout says, in points.
TEST(CairoResolution, ContextResolutionGivesPointsOnAPdf)
{
    struct Case {
        double dpi;
        double em; // the font's size in user units (points)
    } cases[] = {{-1, 16}, {72, 12}, {144, 24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dpi);
        std::string pdf = "cairo-resolution-" + std::to_string((int) c.dpi) + ".pdf";
        cairo_surface_t *s = cairo_pdf_surface_create(pdf.c_str(), 300, 100);
        cairo_t *cr = cairo_create(s);
        VeltoLayout *layout = velto_cairo_create_layout(cr);
        VeltoContext *context = velto_layout_get_context(layout);
        EXPECT_EQ(velto_cairo_context_get_resolution(context), -1);
        VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Serif 12");
        velto_layout_set_font_description(layout, desc);
        velto_font_description_free(desc);
        velto_layout_set_text(layout, "Hello", -1);
        int before;
        velto_layout_get_size(layout, nullptr, &before);
        velto_cairo_context_set_resolution(context, c.dpi);
        EXPECT_EQ(velto_cairo_context_get_resolution(context), c.dpi);
        // DejaVu Serif's line is 1.164 em high (ascent 0.928, descent 0.236).
        int width, height;
        velto_layout_get_size(layout, &width, &height);
        EXPECT_NEAR(height / 1024.0, 1.164 * c.em, 0.6);
        EXPECT_NEAR(before / 1024.0, 1.164 * 16, 0.6);
        cairo_move_to(cr, 20, 30);
        velto_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_finish(s);
        cairo_surface_destroy(s);

        auto boxes = pdf_word_boxes(pdf);
        ASSERT_EQ(boxes.size(), 1u) << "pdftotext -bbox " << pdf;
        EXPECT_NEAR(boxes[0][0], 20, 1.5);
        EXPECT_NEAR(boxes[0][2] - boxes[0][0], width / 1024.0, 1.5);
        EXPECT_NEAR(boxes[0][3] - boxes[0][1], 1.164 * c.em, 1.5);
    }
    VeltoFontMap *map = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    velto_cairo_context_set_resolution(context, 72);
    velto_cairo_context_set_resolution(context, -3);
    EXPECT_EQ(velto_cairo_context_get_resolution(context), -1);
    velto_cairo_context_set_resolution(context, NAN);
    EXPECT_EQ(velto_cairo_context_get_resolution(context), -1);
    g_object_unref(context);
    g_object_unref(map);
}

} // namespace
