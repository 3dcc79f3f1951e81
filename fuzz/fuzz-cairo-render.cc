// SPDX-License-Identifier: MIT
// The cairo binding drawing random text under random settings into an
// image, a PDF and an SVG surface (the documents written to memory and
// counted).  The first bytes pick the settings, the rest is the text
// (plain or markup, valid or not).  Besides the sanitizers' reports, a
// cairo context left in an error state is a finding: cairo drops all
// later drawing of such a context (bad clusters or UTF-8 handed to it, a
// singular matrix), and so is a critical message of the library's.
#include <velto/velto.h>
#include <velto/velto-cairo.h>

#include "fuzz-common.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Byte by byte, so that a seed reads the same on every machine.
struct Settings {
    uint8_t width_lo, width_hi; // layout width in pixels, % 2048; 0: unwrapped
    int8_t height;              // > 0: pixels * 4; < 0: lines per paragraph
    int8_t indent;              // pixels
    uint8_t wrap, ellipsize, alignment;
    uint8_t gravity; // base gravity % 5, then the hint
    uint8_t rotate;  // 16ths of a turn in the top 4 bits
    uint8_t size;    // points: kSizes entry of the low 4 bits
    uint8_t font;    // kFonts entry; bit 7 sets 72 dpi
    // Bits 0-1 the surface (image, PDF, SVG, image: a document costs
    // many pictures); 2 an A8 image;
    // 3 a device scale of 2 on the image; 4 the layout drawn twice; 5 the
    // target's matrix scaled by 1.5.
    uint8_t backend;
    // Bit 0 markup; 1 justify; 2 auto direction; 3 right to left; 4 single
    // paragraph; 5 surfaces sized by the ink; 6 font options; 7 Japanese.
    uint8_t flags;
    uint8_t options; // the context's cairo font options, if set
    uint8_t source;  // what the layout is drawn in; see set_source()
    int8_t spacing;  // bits 3-7 line spacing in pixels; 0-2 a line height factor
    int8_t dx, dy;   // where the layout lands, from the top-left margin
};

// Few sizes and angles, so that the glyphs the font map keeps are drawn
// again by later inputs rather than rasterized afresh for every one.
const double kSizes[] = {1, 2.5, 5, 7, 9, 10, 11, 12, 13.5, 16, 18, 24, 32, 48, 64, 96};

const char *const kFonts[] = {
    "Sans",
    "Serif Bold Italic",
    "Monospace",
    "Noto Color Emoji",
    "Inter @wght=300",
    "Inter Display Condensed @wght=900,opsz=30,slnt=-10",
    "WenQuanYi Micro Hei",
    "Sans Small-Caps Heavy",
};

// Caps that keep each input to a couple of milliseconds, so that a run
// covers hundreds of inputs a second: bigger pictures and longer texts
// cost page faults, pixels and compression, and reach little that these
// do not.
constexpr int kMaxSide = 128; // pixels of a surface, each way
constexpr int kMaxText = 64;  // bytes of text after the settings
constexpr int kMargin = 8;

int pick(int value, int limit)
{
    return int(unsigned(value) % unsigned(limit));
}

// The process's font maps, at 96 dpi and at 72.
VeltoFontMap *fontmap(bool points)
{
    static VeltoFontMap *maps[2] = {};
    VeltoFontMap *&map = maps[points];
    if (!map) {
        map = velto_cairo_font_map_new();
        if (points)
            velto_cairo_font_map_set_resolution(map, 72);
    }
    return map;
}

cairo_status_t count_bytes(void *closure, const unsigned char *, unsigned int length)
{
    *static_cast<size_t *>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

// A solid colour, opaque or not, or a gradient (runs with an alpha of
// their own are then drawn through a group).  On an image, the SOURCE
// operator may replace OVER (the vector surfaces would draw it as a
// picture, which is all cairo's work).
void set_source(cairo_t *cr, uint8_t source, bool image)
{
    double alpha = (source & 4) ? 0.5 : 1.0;
    switch (source & 3) {
    case 0: cairo_set_source_rgba(cr, 0, 0, 0, alpha); break;
    case 1: cairo_set_source_rgba(cr, 0.2, 0.4, 0.8, alpha * 0.25); break;
    default: {
        cairo_pattern_t *pattern = cairo_pattern_create_linear(0, 0, 200, 50);
        cairo_pattern_add_color_stop_rgba(pattern, 0, 1, 0, 0, alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 1, (source & 1) ? 0.3 : alpha);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        break;
    }
    }
    if ((source & 8) && image)
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
}

void check(cairo_status_t status, const char *where)
{
    if (status == CAIRO_STATUS_SUCCESS || status == CAIRO_STATUS_NO_MEMORY)
        return;
    std::fprintf(stderr, "cairo %s: %s\n", where, cairo_status_to_string(status));
    std::abort();
}

// Draws layout into surface: its box (in device pixels, with the target's
// transform) at the margin, moved by dx, dy.
void draw_into(cairo_surface_t *surface, VeltoLayout *layout, const cairo_matrix_t &transform,
               const VeltoRectangle &box, const Settings &s)
{
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return;
    }
    // An image twice as many pixels each way, as on a high-density screen;
    // what a document cannot draw as vectors costs few pixels.
    bool image = cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE;
    if ((s.backend & 8) && image)
        cairo_surface_set_device_scale(surface, 2, 2);
    if (!image)
        cairo_surface_set_fallback_resolution(surface, 36, 36);
    cairo_t *cr = cairo_create(surface);
    cairo_translate(cr, kMargin - box.x + s.dx, kMargin - box.y + s.dy);
    cairo_transform(cr, &transform);
    velto_cairo_update_context(cr, velto_layout_get_context(layout));
    set_source(cr, s.source, image);
    // A current path and point are the caller's and are kept.
    cairo_rectangle(cr, 1, 1, 2, 2);
    cairo_move_to(cr, 0, 0);
    velto_cairo_show_layout(cr, layout);
    check(cairo_status(cr), "drawing");
    if (s.backend & 16) {
        // Again, over itself and from where the first one left the point.
        cairo_rel_move_to(cr, 3, 3);
        velto_cairo_show_layout(cr, layout);
        check(cairo_status(cr), "drawing twice");
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    check(cairo_surface_status(surface), "finishing");
    cairo_surface_destroy(surface);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The suite's fonts (the colour emoji and the variable fonts among
    // them) unless the caller names a configuration of its own.
    setenv("FONTCONFIG_FILE", VELTO_TEST_FONTCONFIG, 0);
    // The target calls the library as it asks: a critical (a check of the
    // library's own arguments failing) comes from inside it.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Settings s = {};
    const char *text;
    int length;
    if (!split_input(data, size, s, text, length))
        return 0;
    length = std::min(length, kMaxText);

    VeltoContext *context = velto_font_map_create_context(fontmap(s.font & 128));
    velto_context_set_base_gravity(context, VeltoGravity(pick(s.gravity, 5)));
    velto_context_set_gravity_hint(context, VeltoGravityHint(pick(s.gravity / 5, 3)));
    velto_context_set_base_dir(context, (s.flags & 8) ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);
    if (s.flags & 128)
        velto_context_set_language(context, velto_language_from_string("ja"));
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, cairo_antialias_t(s.options & 3));
    cairo_font_options_set_hint_style(options, cairo_hint_style_t((s.options >> 2) & 3));
    cairo_font_options_set_subpixel_order(options, cairo_subpixel_order_t((s.options >> 4) & 3));
    cairo_font_options_set_hint_metrics(options, cairo_hint_metrics_t((s.options >> 6) % 3));
    if (s.flags & 64)
        velto_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);

    // The target's transform: a rotation, and a scale with bit 5 of backend.
    cairo_matrix_t transform;
    cairo_matrix_init_rotate(&transform, (s.rotate >> 4) * 2 * M_PI / 16);
    if (s.backend & 32)
        cairo_matrix_scale(&transform, 1.5, 1.5);
    VeltoMatrix matrix = {transform.xx, transform.xy, transform.yx, transform.yy, 0, 0};
    velto_context_set_matrix(context, &matrix);

    VeltoLayout *layout = velto_layout_new(context);
    VeltoFontDescription *desc = velto_font_description_from_string(kFonts[pick(s.font, 8)]);
    velto_font_description_set_size(desc, int(kSizes[s.size & 15] * VELTO_SCALE));
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    if (s.flags & 1)
        velto_layout_set_markup(layout, text, length);
    else
        velto_layout_set_text(layout, text, length);
    int width = (s.width_lo | s.width_hi << 8) % 2048;
    velto_layout_set_width(layout, width ? width * VELTO_SCALE : -1);
    velto_layout_set_height(layout, s.height > 0 ? s.height * 4 * VELTO_SCALE : s.height);
    velto_layout_set_indent(layout, s.indent * VELTO_SCALE);
    velto_layout_set_wrap(layout, VeltoWrapMode(pick(s.wrap, 3)));
    velto_layout_set_ellipsize(layout, VeltoEllipsizeMode(pick(s.ellipsize, 4)));
    velto_layout_set_alignment(layout, VeltoAlignment(pick(s.alignment, 3)));
    velto_layout_set_justify(layout, (s.flags & 2) != 0);
    velto_layout_set_auto_dir(layout, (s.flags & 4) != 0);
    velto_layout_set_single_paragraph_mode(layout, (s.flags & 16) != 0);
    velto_layout_set_spacing(layout, (s.spacing >> 3) * VELTO_SCALE);
    if (s.spacing & 7)
        velto_layout_set_line_spacing(layout, (s.spacing & 7) * 0.5f);

    // The surfaces are the layout's box under the transform and a margin,
    // cut to kMaxSide pixels each way.
    VeltoRectangle ink, logical;
    velto_layout_get_pixel_extents(layout, &ink, &logical);
    VeltoRectangle box = logical;
    if (s.flags & 32)
        box = ink;
    velto_matrix_transform_pixel_rectangle(&matrix, &box);
    int scale = (s.backend & 8) ? 2 : 1;
    int w = int(std::clamp<int64_t>(int64_t(box.width) + 2 * kMargin, 1, kMaxSide / scale));
    int h = int(std::clamp<int64_t>(int64_t(box.height) + 2 * kMargin, 1, kMaxSide / scale));

    int surfaces = s.backend & 3;
    if (surfaces == 0 || surfaces == 3) {
        cairo_format_t format = (s.backend & 4) ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32;
        draw_into(cairo_image_surface_create(format, w * scale, h * scale), layout, transform, box,
                  s);
    }
    size_t written = 0;
    if (surfaces == 1)
        draw_into(cairo_pdf_surface_create_for_stream(count_bytes, &written, w, h), layout,
                  transform, box, s);
    if (surfaces == 2)
        draw_into(cairo_svg_surface_create_for_stream(count_bytes, &written, w, h), layout,
                  transform, box, s);

    g_object_unref(layout);
    g_object_unref(context);
    return 0;
}
