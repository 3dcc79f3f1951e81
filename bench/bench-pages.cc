// SPDX-License-Identifier: MIT
// Pages against one page: English prose of 64 KB to 1 MB laid out at the
// width of an A4 page less 54-point margins (487 points, Sans 12 at 72
// dpi) and written to PDF, drawn whole on one small page
// (velto_cairo_show_layout; cairo leaves out what falls off the page),
// drawn whole on one page as tall as the text, and flowed over A4 pages line by line
// (velto_cairo_show_layout_line, a page break where the next line would
// pass the bottom margin), as velto-view --page-size does.  The ratio of
// the two is the page flow's cost; both include the layout.  Beside them,
// cairo alone writing the same lines on the same pages (its own glyphs of
// each line's text, one cairo_show_text_glyphs a line), without Velto in
// the timed part: the floor of what writing the pages costs.  And the
// flow as velto-view makes it of a long plain text: parts of whole
// paragraphs of 64 KB, each on a context of its own, laid out on a thread
// of their own while the pages before them are written.  Last, one word
// without spaces of 100 KB and 1 MB, wrapped between its letters, to pages.
#include <velto/velto.h>
#include <velto/velto-cairo.h>

#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const double page_width = 595.28, page_height = 841.89, margin = 54.0;

std::string prose(size_t size)
{
    static const char *const words[] = {"the",  "quick", "brown", "fox",   "jumps", "over",
                                        "lazy", "dog",   "paper", "print", "line",  "page",
                                        "text", "with",  "of",    "and",   "ink"};
    std::string text;
    unsigned seed = 1;
    int in_paragraph = 0;
    while (text.size() < size) {
        seed = seed * 1103515245u + 12345u;
        text += words[(seed >> 16) % G_N_ELEMENTS(words)];
        if (++in_paragraph > 20 + (int) ((seed >> 8) % 100)) {
            text += '\n';
            in_paragraph = 0;
        } else {
            text += ' ';
        }
    }
    text.resize(size);
    return text;
}

cairo_status_t discard(void *, const unsigned char *, unsigned int)
{
    return CAIRO_STATUS_SUCCESS;
}

VeltoLayout *make_layout(VeltoContext *context, const std::string &text)
{
    VeltoLayout *layout = velto_layout_new(context);
    velto_layout_set_text(layout, text.data(), (int) text.size());
    VeltoFontDescription *desc = velto_font_description_from_string("Sans 12");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_width(layout, 487 * VELTO_SCALE);
    return layout;
}

// One word of letters without a space, size bytes long.
std::string one_word(size_t size)
{
    std::string text(size, 'a');
    unsigned seed = 7;
    for (char &c : text) {
        seed = seed * 1103515245u + 12345u;
        c = (char) ('a' + (seed >> 16) % 26);
    }
    return text;
}

enum Kind {
    small_page,
    tall_page,
    pages,
    word_pages // one_word, wrapped between its letters, to pages
};

// The lines of layout, offset units below the flow's top, onto pages as
// velto-view flows them: a line that does not fit starts a new page, whose
// top is at origin.
void flow_lines(cairo_t *cr, VeltoLayout *layout, int offset, int &origin, int &page_count)
{
    const int room = (int) ((page_height - 2 * margin) * VELTO_SCALE);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    do {
        VeltoRectangle logical;
        velto_layout_iter_get_line_extents(iter, nullptr, &logical);
        logical.y += offset;
        if (logical.y + logical.height - origin > room) {
            cairo_show_page(cr);
            page_count++;
            origin = logical.y;
        }
        double baseline = (velto_layout_iter_get_baseline(iter) + offset - origin) / 1024.0;
        cairo_move_to(cr, margin + logical.x / 1024.0, margin + baseline);
        velto_cairo_show_layout_line(cr, velto_layout_iter_get_line_readonly(iter));
    } while (velto_layout_iter_next_line(iter));
    velto_layout_iter_free(iter);
}

template <Kind kind>
void run(benchmark::State &state)
{
    std::string text = kind == word_pages ? one_word(state.range(0)) : prose(state.range(0));
    VeltoFontMap *map = velto_cairo_font_map_new();
    velto_cairo_font_map_set_resolution(map, 72);
    VeltoContext *context = velto_font_map_create_context(map);
    int page_count = 0;
    for (auto _ : state) {
        cairo_surface_t *surface =
            cairo_pdf_surface_create_for_stream(discard, nullptr, page_width, page_height);
        cairo_t *cr = cairo_create(surface);
        velto_cairo_update_context(cr, context);
        VeltoLayout *layout = make_layout(context, text);
        if (kind == word_pages)
            velto_layout_set_wrap(layout, VELTO_WRAP_WORD_CHAR);
        page_count = 1;
        if (kind == tall_page) {
            int width, height;
            velto_layout_get_pixel_size(layout, &width, &height);
            cairo_pdf_surface_set_size(surface, page_width, height + 2 * margin);
        }
        if (kind != pages && kind != word_pages) {
            cairo_move_to(cr, margin, margin);
            velto_cairo_show_layout(cr, layout);
        } else {
            int origin = 0;
            flow_lines(cr, layout, 0, origin, page_count);
        }
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    state.counters["pages"] = page_count;
    state.SetBytesProcessed((int64_t) state.iterations() * state.range(0));
    g_object_unref(context);
    g_object_unref(map);
}

// One line as cairo writes it by itself: its text, cairo's glyphs for it
// and their clusters, placed at the line's page position.
struct CairoLine {
    std::string text;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    cairo_text_cluster_flags_t flags;
    bool new_page;
};

std::vector<CairoLine> cairo_lines(const std::string &text, cairo_t *cr, VeltoContext *context)
{
    std::vector<CairoLine> lines;
    VeltoLayout *layout = make_layout(context, text);
    cairo_scaled_font_t *font = cairo_get_scaled_font(cr);
    const int room = (int) ((page_height - 2 * margin) * VELTO_SCALE);
    int origin = 0;
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    do {
        VeltoRectangle logical;
        velto_layout_iter_get_line_extents(iter, nullptr, &logical);
        CairoLine line;
        line.new_page = logical.y + logical.height - origin > room;
        if (line.new_page)
            origin = logical.y;
        VeltoLayoutLine *l = velto_layout_iter_get_line_readonly(iter);
        line.text.assign(text, l->start_index, l->length);
        double x = margin + logical.x / 1024.0;
        double y = margin + (velto_layout_iter_get_baseline(iter) - origin) / 1024.0;
        cairo_glyph_t *glyphs = nullptr;
        cairo_text_cluster_t *clusters = nullptr;
        int glyph_count = 0, cluster_count = 0;
        cairo_scaled_font_text_to_glyphs(font, x, y, line.text.data(), (int) line.text.size(),
                                         &glyphs, &glyph_count, &clusters, &cluster_count,
                                         &line.flags);
        line.glyphs.assign(glyphs, glyphs + glyph_count);
        line.clusters.assign(clusters, clusters + cluster_count);
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
        lines.push_back(std::move(line));
    } while (velto_layout_iter_next_line(iter));
    velto_layout_iter_free(iter);
    g_object_unref(layout);
    return lines;
}

void BM_CairoAlone(benchmark::State &state)
{
    std::string text = prose(state.range(0));
    VeltoFontMap *map = velto_cairo_font_map_new();
    velto_cairo_font_map_set_resolution(map, 72);
    VeltoContext *context = velto_font_map_create_context(map);
    cairo_surface_t *scratch = cairo_pdf_surface_create_for_stream(discard, nullptr, 1, 1);
    cairo_t *setup = cairo_create(scratch);
    cairo_select_font_face(setup, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(setup, 12);
    velto_cairo_update_context(setup, context);
    std::vector<CairoLine> lines = cairo_lines(text, setup, context);
    cairo_scaled_font_t *font = cairo_scaled_font_reference(cairo_get_scaled_font(setup));
    cairo_destroy(setup);
    cairo_surface_destroy(scratch);
    int page_count = 0;
    for (auto _ : state) {
        cairo_surface_t *surface =
            cairo_pdf_surface_create_for_stream(discard, nullptr, page_width, page_height);
        cairo_t *cr = cairo_create(surface);
        cairo_set_scaled_font(cr, font);
        page_count = 1;
        for (const CairoLine &line : lines) {
            if (line.new_page) {
                cairo_show_page(cr);
                page_count++;
            }
            cairo_show_text_glyphs(cr, line.text.data(), (int) line.text.size(), line.glyphs.data(),
                                   (int) line.glyphs.size(), line.clusters.data(),
                                   (int) line.clusters.size(), line.flags);
        }
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    cairo_scaled_font_destroy(font);
    state.counters["pages"] = page_count;
    state.SetBytesProcessed((int64_t) state.iterations() * state.range(0));
    g_object_unref(context);
    g_object_unref(map);
}

// The text cut after the first line feed past every 64 KB.
std::vector<std::string> parts_of(const std::string &text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.size() - start > (64 << 10) ? text.find('\n', start + (64 << 10))
                                                      : std::string::npos;
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

void BM_PagesInParts(benchmark::State &state)
{
    std::string text = prose(state.range(0));
    std::vector<std::string> parts = parts_of(text);
    VeltoFontMap *map = velto_cairo_font_map_new();
    velto_cairo_font_map_set_resolution(map, 72);
    int page_count = 0;
    for (auto _ : state) {
        cairo_surface_t *surface =
            cairo_pdf_surface_create_for_stream(discard, nullptr, page_width, page_height);
        cairo_t *cr = cairo_create(surface);
        std::vector<VeltoLayout *> layouts;
        for (const std::string &part : parts) {
            VeltoContext *context = velto_font_map_create_context(map);
            velto_cairo_update_context(cr, context);
            layouts.push_back(make_layout(context, part));
            g_object_unref(context);
        }
        std::mutex mutex;
        std::condition_variable laid_out;
        size_t ready = 0;
        std::thread worker([&] {
            for (VeltoLayout *layout : layouts) {
                velto_layout_get_line_count(layout);
                std::lock_guard<std::mutex> guard(mutex);
                ready++;
                laid_out.notify_one();
            }
        });
        page_count = 1;
        int origin = 0, offset = 0;
        for (size_t k = 0; k < layouts.size(); k++) {
            {
                std::unique_lock<std::mutex> guard(mutex);
                laid_out.wait(guard, [&] { return ready > k; });
            }
            flow_lines(cr, layouts[k], offset, origin, page_count);
            VeltoRectangle extents;
            velto_layout_get_extents(layouts[k], nullptr, &extents);
            offset += extents.y + extents.height;
        }
        worker.join();
        for (VeltoLayout *layout : layouts)
            g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    state.counters["pages"] = page_count;
    state.SetBytesProcessed((int64_t) state.iterations() * state.range(0));
    g_object_unref(map);
}

void BM_OneSmallPage(benchmark::State &state)
{
    run<small_page>(state);
}
void BM_OneTallPage(benchmark::State &state)
{
    run<tall_page>(state);
}
void BM_Pages(benchmark::State &state)
{
    run<pages>(state);
}
void BM_LongWordPages(benchmark::State &state)
{
    run<word_pages>(state);
}

BENCHMARK(BM_OneSmallPage)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneTallPage)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pages)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongWordPages)->Arg(100 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesInParts)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CairoAlone)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
