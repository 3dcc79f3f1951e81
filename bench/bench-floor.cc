// SPDX-License-Identifier: MIT
// The floor for drawing a paragraph: shape it with HarfBuzz alone, break
// it greedily at spaces and draw the glyphs with cairo into an image
// surface, against velto doing the whole layout and drawing the same text
// in the same font.  The ratio of the two is the cost of the layout engine.
#include <velto/velto-cairo.h>

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>

#include <string>
#include <vector>

namespace {

const double kPixelSize = 16.0; // 12 points at 96 dpi
// 400 points at 96 dpi, about 533.3 pixels. The floor breaks lines at this width and the velto run
// lays out to it, so the two stay comparable only while they share it.
const double kWidth = 400.0 * 96.0 / 72.0;

// Appends whole sentences until the size is reached, then cuts to exactly bytes, so the byte rate
// computed from state.range(0) is exact. The words are ASCII, so the cut cannot split a character.
std::string paragraph(size_t bytes)
{
    const std::string words =
        "The quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing. ";
    std::string text;
    while (text.size() < bytes)
        text += words;
    text.resize(bytes);
    return text;
}

std::string dejavu_file()
{
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("DejaVu Sans"));
    // Fontconfig expects both substitutions on a pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *file = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &file);
    // The string returned by fontconfig belongs to match, so it is copied before match is
    // destroyed.
    std::string path = reinterpret_cast<const char *>(file);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

void BM_FloorShapeAndDraw(benchmark::State &state)
{
    std::string text = paragraph(size_t(state.range(0)));
    FT_Library library;
    FT_Init_FreeType(&library);
    FT_Face face;
    FT_New_Face(library, dejavu_file().c_str(), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(kPixelSize));
    // The size is set on the face first because HarfBuzz takes its scale from the face when the
    // font is created.
    hb_font_t *font = hb_ft_font_create_referenced(face);
    cairo_font_face_t *cface = cairo_ft_font_face_create_for_ft_face(face, 0);
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth) + 20, 4000);
    hb_buffer_t *buffer = hb_buffer_create();
    std::vector<cairo_glyph_t> glyphs;
    for (auto _ : state) {
        // Clearing also resets script, language and direction, which is why they are guessed again
        // on every pass.
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count;
        hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
        glyphs.clear();
        double x = 0, y = kPixelSize, line_start_x = 0;
        size_t line_start = 0;
        for (unsigned i = 0; i < count; i++) {
            // A line ends once the pen has passed kWidth: a glyph starting at 530 stays, and one
            // starting at 538 opens the next line at x = 0, with y going from 16 to 35.2. The
            // second test keeps at least one glyph on each line.
            if (x - line_start_x > kWidth && line_start < glyphs.size()) {
                y += kPixelSize * 1.2;
                line_start_x = x;
                line_start = glyphs.size();
            }
            // x keeps growing over the whole paragraph, so the line's starting x is subtracted.
            // After shaping, codepoint holds a glyph index, which is what cairo needs.
            glyphs.push_back({info[i].codepoint, x - line_start_x, y});
            // Advances are in 1/64 pixel: 640 is 10 pixels.
            x += pos[i].x_advance / 64.0;
        }
        cairo_t *cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_font_face(cr, cface);
        // Must equal the size used for shaping, or the glyphs would not fit their advances.
        cairo_set_font_size(cr, kPixelSize);
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    hb_buffer_destroy(buffer);
    cairo_surface_destroy(surface);
    cairo_font_face_destroy(cface);
    hb_font_destroy(font);
}

void BM_VeltoLayoutAndDraw(benchmark::State &state)
{
    std::string text = paragraph(size_t(state.range(0)));
    VeltoFontMap *map = velto_cairo_font_map_new();
    // At 96 dpi the 12-point font comes to the floor's 16 pixels.
    velto_cairo_font_map_set_resolution(map, 96.0);
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 12");
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth) + 20, 4000);
    for (auto _ : state) {
        cairo_t *cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        velto_cairo_update_context(cr, context);
        // A new layout on each pass puts layout work inside the timing, while the map, context and
        // description are reused.
        VeltoLayout *layout = velto_layout_new(context);
        velto_layout_set_font_description(layout, desc);
        velto_layout_set_width(layout, int(kWidth * VELTO_SCALE));
        velto_layout_set_text(layout, text.c_str(), -1);
        cairo_move_to(cr, 0, 0);
        velto_cairo_show_layout(cr, layout);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    cairo_surface_destroy(surface);
    velto_font_description_free(desc);
    g_object_unref(context);
    g_object_unref(map);
}

} // namespace

// Both runs take the same 10,240 bytes, so their times can be divided directly.
BENCHMARK(BM_FloorShapeAndDraw)->Arg(10 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VeltoLayoutAndDraw)->Arg(10 * 1024)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
