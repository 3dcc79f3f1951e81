// SPDX-License-Identifier: MIT
// One font map shared by eight threads, each with its own contexts and
// layouts, laying out and drawing mixed-script markup (Latin, Arabic, Han,
// emoji sequences, OpenType features, font variations, varied sizes and
// rotations) through the cairo and FT2 bindings.
// Every picture a thread draws must equal, byte for byte, the one a single
// thread draws with a map of its own.  Run under ThreadSanitizer by
// `make check TSAN=1`.
#include <velto/velto-cairo.h>
#include <velto/velto-ft2.h>

#include <gtest/gtest.h>

#include "threads-fixture.h"

#include <cairo.h>
#include <glib/gstdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

struct Job {
    const char *markup;
    double degrees; // rotation of the drawing
};

const Job jobs[] = {
    {"Hello <b>world</b> \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xe6\x97\xa5\xe6\x9c\xac", 0},
    {"<span size=\"10240\">Ten points</span> and <span size=\"30000\">thirty</span>", 0},
    {"<span font=\"Serif 14\">\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85</span> "
     "office",
     30},
    {"\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xbd\x93 <i>italic</i> \xf0\x9f\x98\x80 "
     "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa",
     90},
    {"<span size=\"x-large\" foreground=\"#a03000\">Large</span> <u>under</u> <s>struck</s>", -45},
    {"<span font_family=\"Monospace\" size=\"8000\">mono 8</span> \xe2\x98\xba\xef\xb8\x8f emoji",
     180},
    {"<span size=\"60000\">Big</span> \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", 12.5},
    {"<span gravity=\"east\">\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e</span> vertical", 0},
    {"<span font=\"Inter 16 @wght=650\">Variable 650</span> "
     "<span font=\"Inter 16 @wght=200\" font_features=\"smcp, -liga\">office ffi</span>",
     -20},
    {"<span font=\"Inter 18\" font_features=\"ss01,cv01=2\">Affine 1234</span> "
     "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd "
     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7",
     0},
};
constexpr int kJobs = sizeof jobs / sizeof jobs[0];
constexpr int kWidth = 320, kHeight = 240;

// The first numbers a process parses, by eight threads at once: GLib's own
// integer parsers fail now and then there (they read errno, which their
// first, racing use may leave set), so that "10240" was no size.  Each
// round is a fresh child process; first in this file, so that the test
// process itself has parsed nothing before it forks.
TEST(Markup, FirstNumbersParseInEveryThread)
{
    constexpr int kRounds = 48;
    int failed_rounds = 0;
    for (int round = 0; round < kRounds; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::barrier<> start(kThreads);
            std::atomic<int> failures{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; t++)
                threads.emplace_back([&] {
                    start.arrive_and_wait();
                    const char *markup =
                        "<span size=\"10240\" weight=\"700\" alpha=\"50%\">x</span>";
                    VeltoAttrList *attrs = nullptr;
                    if (!velto_parse_markup(markup, -1, 0, &attrs, nullptr, nullptr, nullptr))
                        failures++;
                    else
                        velto_attr_list_unref(attrs);
                });
            for (auto &t : threads)
                t.join();
            _exit(failures.load() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failed_rounds++;
    }
    EXPECT_EQ(failed_rounds, 0) << "of " << kRounds << " rounds";
}

VeltoLayout *make_layout(VeltoContext *context, const Job &job)
{
    VeltoLayout *layout = velto_layout_new(context);
    velto_layout_set_width(layout, 240 * VELTO_SCALE);
    velto_layout_set_markup(layout, job.markup, -1);
    return layout;
}

std::string draw_cairo(VeltoContext *context, const Job &job)
{
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, kWidth / 2.0, kHeight / 2.0);
    cairo_rotate(cr, job.degrees * M_PI / 180);
    cairo_translate(cr, -120, -20);
    velto_cairo_update_context(cr, context);
    VeltoLayout *layout = make_layout(context, job);
    cairo_set_source_rgb(cr, 0, 0, 0.2);
    cairo_move_to(cr, 0, 0);
    velto_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_destroy(cr);
    std::string bytes = threads_test::image_bytes(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

std::string draw_ft2(VeltoContext *context, const Job &job)
{
    double a = job.degrees * M_PI / 180;
    VeltoMatrix m = {std::cos(a), -std::sin(a), std::sin(a),
                     std::cos(a), kWidth / 2.0, kHeight / 2.0};
    velto_context_set_matrix(context, &m);
    VeltoLayout *layout = make_layout(context, job);
    std::vector<unsigned char> pixels(size_t(kWidth) * kHeight, 0);
    FT_Bitmap bitmap = {};
    bitmap.rows = kHeight;
    bitmap.width = kWidth;
    bitmap.pitch = kWidth;
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    velto_ft2_render_layout(&bitmap, layout, -120, -20);
    g_object_unref(layout);
    return std::string(pixels.begin(), pixels.end());
}

struct Pictures {
    std::vector<std::string> cairo, ft2;
};

// What one thread draws for every job, each with its own contexts.
Pictures draw_all(VeltoFontMap *cairo_map, VeltoFontMap *ft2_map, int first)
{
    VeltoContext *cairo_context = velto_font_map_create_context(cairo_map);
    VeltoContext *ft2_context = velto_font_map_create_context(ft2_map);
    Pictures p;
    p.cairo.resize(kJobs);
    p.ft2.resize(kJobs);
    for (int k = 0; k < kJobs; k++) {
        int i = (first + k) % kJobs;
        p.cairo[i] = draw_cairo(cairo_context, jobs[i]);
        p.ft2[i] = draw_ft2(ft2_context, jobs[i]);
    }
    g_object_unref(cairo_context);
    g_object_unref(ft2_context);
    return p;
}

Pictures single_thread_pictures()
{
    VeltoFontMap *cairo_map = velto_cairo_font_map_new();
    VeltoFontMap *ft2_map = velto_ft2_font_map_new();
    Pictures p = draw_all(cairo_map, ft2_map, 0);
    g_object_unref(cairo_map);
    g_object_unref(ft2_map);
    return p;
}

bool has_ink(const std::string &bytes, unsigned char background)
{
    for (char c : bytes)
        if ((unsigned char) c != background)
            return true;
    return false;
}

TEST(SharedFontMap, EightThreadsDrawWhatOneThreadDraws)
{
    const Pictures expected = single_thread_pictures();
    for (int i = 0; i < kJobs; i++) {
        ASSERT_TRUE(has_ink(expected.cairo[i], 0xFF)) << jobs[i].markup;
        ASSERT_TRUE(has_ink(expected.ft2[i], 0)) << jobs[i].markup;
    }

    VeltoFontMap *cairo_map = velto_cairo_font_map_new();
    VeltoFontMap *ft2_map = velto_ft2_font_map_new();
    const int rounds = 2;
    std::vector<std::vector<Pictures>> got(kThreads, std::vector<Pictures>(rounds));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; r++)
                got[t][r] = draw_all(cairo_map, ft2_map, t + r);
        });
    for (auto &t : threads)
        t.join();
    g_object_unref(cairo_map);
    g_object_unref(ft2_map);

    for (int t = 0; t < kThreads; t++)
        for (int r = 0; r < rounds; r++)
            for (int i = 0; i < kJobs; i++) {
                EXPECT_TRUE(got[t][r].cairo[i] == expected.cairo[i])
                    << "cairo, thread " << t << ", round " << r << ": " << jobs[i].markup;
                EXPECT_TRUE(got[t][r].ft2[i] == expected.ft2[i])
                    << "FT2, thread " << t << ", round " << r << ": " << jobs[i].markup;
            }
}

// Threads asking for more distinct sizes than the map's caches hold evict
// fonts that other threads' layouts still draw with.
TEST(SharedFontMap, EvictionUnderConcurrentDrawing)
{
    VeltoFontMap *map = velto_cairo_font_map_new();
    std::vector<std::thread> threads;
    std::vector<int> inked(kThreads, 0);
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            VeltoContext *context = velto_font_map_create_context(map);
            cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 320, 60);
            cairo_t *cr = cairo_create(surface);
            // A layout made first and drawn last, across the evictions.
            VeltoLayout *kept = make_layout(context, jobs[t % kJobs]);
            velto_cairo_show_layout(cr, kept);
            // 320 sizes in all: more than the map keeps of font sets (256)
            // and of fonts (128).  One font covers the text, so that no
            // fallback list needs sorting (slow under ThreadSanitizer).
            for (int i = 0; i < 40; i++) {
                char markup[128];
                g_snprintf(markup, sizeof markup, "<span size=\"%d\">Hi \xd9\x85\xd8\xb1</span>",
                           1024 + 64 * (t * 40 + i));
                VeltoLayout *layout = velto_layout_new(context);
                velto_layout_set_markup(layout, markup, -1);
                cairo_move_to(cr, 0, 0);
                velto_cairo_show_layout(cr, layout);
                g_object_unref(layout);
            }
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_move_to(cr, 0, 0);
            velto_cairo_show_layout(cr, kept);
            cairo_surface_flush(surface);
            const unsigned char *data = cairo_image_surface_get_data(surface);
            for (int k = 0; k < cairo_image_surface_get_stride(surface) * 60; k++)
                inked[t] += data[k] != 0;
            g_object_unref(kept);
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            g_object_unref(context);
        });
    for (auto &t : threads)
        t.join();
    g_object_unref(map);
    for (int t = 0; t < kThreads; t++)
        EXPECT_GT(inked[t], 0) << "thread " << t;
}

// What a thread reads of its layout through what the layout lent: the
// stops of a walk by characters (from a copy of iter) and, for every index
// of line, its x, the index back from that x and the line's ranges and
// extents, and the line drawn.
std::vector<int> lent_answers(VeltoLayoutIter *iter, VeltoLayoutLine *line, cairo_t *cr)
{
    std::vector<int> out;
    VeltoLayoutIter *walk = velto_layout_iter_copy(iter);
    do
        out.push_back(velto_layout_iter_get_index(walk));
    while (velto_layout_iter_next_char(walk));
    velto_layout_iter_free(walk);
    for (int i = line->start_index; i <= line->start_index + line->length; i++) {
        int x = 0, index = 0, trailing = 0;
        velto_layout_line_index_to_x(line, i, 0, &x);
        velto_layout_line_x_to_index(line, x + 1, &index, &trailing);
        out.insert(out.end(), {x, index, trailing});
    }
    int *ranges = nullptr, n = 0;
    velto_layout_line_get_x_ranges(line, line->start_index, line->start_index + line->length,
                                   &ranges, &n);
    out.insert(out.end(), ranges, ranges + n);
    g_free(ranges);
    VeltoRectangle ink, logical;
    velto_layout_line_get_extents(line, &ink, &logical);
    out.insert(out.end(), {ink.x, ink.width, logical.x, logical.width, logical.height});
    cairo_move_to(cr, 0, 20);
    velto_cairo_show_layout_line(cr, line);
    return out;
}

// One thread adds font files to the map (each a change of it) while
// another walks an iterator and asks a line it was lent: both answer from
// the layout as it was laid out, until the owner's next layout call.
TEST(SharedFontMap, WhatALayoutLentOutlivesFontsAddedByAnotherThread)
{
    char *dir = g_dir_make_tmp("velto-threads-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    std::vector<std::string> files;
    for (int i = 0; i < 8; i++) {
        files.push_back(std::string(dir) + "/added-" + std::to_string(i) + ".ttf");
        ASSERT_EQ(symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", files.back().c_str()),
                  0);
    }

    VeltoFontMap *map = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoLayout *layout = velto_layout_new(context);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 12");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_text(layout, "Lines lent \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 out", -1);
    velto_layout_set_width(layout, 60 * VELTO_SCALE);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, 0);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 120, 40);
    cairo_t *cr = cairo_create(surface);
    const std::vector<int> expected = lent_answers(iter, line, cr);

    std::atomic<bool> done{false};
    std::thread adder([&] {
        for (const std::string &file : files)
            EXPECT_TRUE(velto_font_map_add_font_file(map, file.c_str(), 0, nullptr, nullptr));
        done = true;
    });
    int rounds = 0;
    while (!done.load() || rounds < 2) {
        EXPECT_EQ(lent_answers(iter, line, cr), expected) << "round " << rounds;
        rounds++;
    }
    adder.join();
    EXPECT_EQ(lent_answers(iter, line, cr), expected);

    // The owner's next layout call lays the text out with the new map, and
    // the old iterator ends there.
    int lines = velto_layout_get_line_count(layout);
    EXPECT_GT(lines, 1);
    VeltoLayoutIter *walk = velto_layout_iter_copy(iter);
    GLogFunc old = g_log_set_default_handler(
        [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    EXPECT_FALSE(velto_layout_iter_next_char(walk));
    g_log_set_default_handler(old, nullptr);
    velto_layout_iter_free(walk);

    velto_layout_iter_free(iter);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
    for (const std::string &file : files)
        unlink(file.c_str());
    g_rmdir(dir);
    g_free(dir);
}

// Markup parsing keeps no shared state: sizes and attributes parse the same
// in every thread.
TEST(Markup, ParsesTheSameInEveryThread)
{
    std::vector<std::thread> threads;
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; i++) {
                char markup[160];
                int size = 1024 * (1 + (t * 300 + i) % 40);
                g_snprintf(markup, sizeof markup,
                           "<span size=\"%d\" weight=\"bold\" gravity=\"east\">x</span>"
                           "<span size=\"%dpt\" underline=\"double\">y</span>",
                           size, size / 1024);
                VeltoAttrList *attrs = nullptr;
                char *text = nullptr;
                GError *error = nullptr;
                if (!velto_parse_markup(markup, -1, 0, &attrs, &text, nullptr, &error)) {
                    failures[t]++;
                    g_clear_error(&error);
                    continue;
                }
                if (strcmp(text, "xy") != 0)
                    failures[t]++;
                g_free(text);
                velto_attr_list_unref(attrs);
            }
        });
    for (auto &t : threads)
        t.join();
    for (int t = 0; t < kThreads; t++)
        EXPECT_EQ(failures[t], 0) << "thread " << t;
}

} // namespace
