// SPDX-License-Identifier: MIT
// Eight threads sharing one cairo font map draw layouts of a thousand
// distinct fonts: one variable font at a thousand coordinates, with
// OpenType features and colour emoji, so that every thread makes and drops
// cairo font faces and scaled fonts of the same font file while the
// others draw with theirs (the map's caches hold far fewer).  cairo 1.16
// keeps the faces of one file in one list that it walks and changes
// without a lock of its own.  Run under ThreadSanitizer by
// `make check TSAN=1`.
#include <velto/velto-cairo.h>

#include <gtest/gtest.h>

#include "threads-fixture.h"

#include <cairo.h>
#include <glib.h>

#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kFonts = 1000;
// Each thread draws a quarter of the fonts, starting an eighth apart, so
// that each font is drawn by two threads, mostly at different times.
constexpr int kFontsPerThread = kFonts / 4;
constexpr int kWidth = 320, kHeight = 40;

std::string markup_of(int i)
{
    return threads_test::many_fonts_markup(i, 0.8);
}

// The picture of font i: a white ARGB image, text in dark blue.
std::string draw(VeltoContext *context, int i)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    velto_cairo_update_context(cr, context);
    VeltoLayout *layout = velto_layout_new(context);
    std::string markup = markup_of(i);
    velto_layout_set_markup(layout, markup.c_str(), -1);
    cairo_set_source_rgb(cr, 0, 0, 0.3);
    cairo_move_to(cr, 2, 2);
    velto_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    std::string bytes = threads_test::image_bytes(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

// The pixels of the emoji's place: colour where the emoji is drawn in
// colour (the text is grey-blue).
bool has_colour(const std::string &bytes)
{
    for (size_t p = 0; p + 4 <= bytes.size(); p += 4) {
        auto b = (unsigned char) bytes[p], g = (unsigned char) bytes[p + 1],
             r = (unsigned char) bytes[p + 2];
        if (r > 160 && b < 100 && g > 100)
            return true; // the face's yellow
    }
    return false;
}

TEST(ManyFonts, EightThreadsDrawAThousandFontsOfOneFile)
{
    // What one thread draws, with a map of its own, for a few fonts.
    const int checked[] = {0, 1, 333, 500, 998, 999};
    std::vector<std::string> expected;
    {
        VeltoFontMap *map = velto_cairo_font_map_new();
        VeltoContext *context = velto_font_map_create_context(map);
        for (int i : checked)
            expected.push_back(draw(context, i));
        g_object_unref(context);
        g_object_unref(map);
    }
    for (const std::string &e : expected)
        ASSERT_TRUE(has_colour(e));

    VeltoFontMap *map = velto_cairo_font_map_new();
    std::vector<std::vector<std::string>> got(kThreads);
    std::vector<int> colourless(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            VeltoContext *context = velto_font_map_create_context(map);
            for (int k = 0; k < kFontsPerThread; k++) {
                int i = (t * kFonts / kThreads + k) % kFonts;
                std::string picture = draw(context, i);
                if (!has_colour(picture))
                    colourless[t]++;
                for (size_t c = 0; c < std::size(checked); c++)
                    if (checked[c] == i)
                        got[t].push_back(std::move(picture));
            }
            g_object_unref(context);
        });
    for (auto &t : threads)
        t.join();
    g_object_unref(map);

    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(colourless[t], 0) << "thread " << t;
    // Each checked font drawn by the threads looks as drawn alone.
    int compared = 0;
    for (int t = 0; t < kThreads; t++) {
        size_t n = 0;
        for (int k = 0; k < kFontsPerThread; k++) {
            int i = (t * kFonts / kThreads + k) % kFonts;
            for (size_t c = 0; c < std::size(checked); c++)
                if (checked[c] == i) {
                    ASSERT_LT(n, got[t].size());
                    EXPECT_TRUE(got[t][n++] == expected[c]) << "thread " << t << ", font " << i;
                    compared++;
                }
        }
    }
    EXPECT_GE(compared, (int) std::size(checked));
}

} // namespace
