// The cairo binding: fonts as cairo-ft font faces, layouts drawn with cairo.
#include <velto/velto-cairo.h>

#include "render-cairo.hh"
#include "render-raster.hh"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace velto {

namespace {

// ------------------------------------------------------ context options

// What a context keeps in its backend options slot.
struct CairoContextOptions {
    cairo_font_options_t *user = nullptr;     // from velto_cairo_context_set_font_options
    cairo_font_options_t *surface = nullptr;  // of the target at the last update
    cairo_font_options_t *merged = nullptr;   // surface options, the user's override them
};

void destroy_options(cairo_font_options_t *&options)
{
    if (options) cairo_font_options_destroy(options);
    options = nullptr;
}

void context_options_free(void *data)
{
    auto *o = static_cast<CairoContextOptions *>(data);
    destroy_options(o->user);
    destroy_options(o->surface);
    destroy_options(o->merged);
    delete o;
}

// The context's options record, made on first use when create; NULL when
// another binding uses the slot.
CairoContextOptions *context_options(VeltoContext *context, bool create)
{
    ContextInfo &info = context_info(context);
    if (!info.font_options && create) {
        info.font_options = new CairoContextOptions;
        info.font_options_free = context_options_free;
    }
    if (!info.font_options || info.font_options_free != context_options_free) return nullptr;
    return static_cast<CairoContextOptions *>(info.font_options);
}

void update_merged(CairoContextOptions *o)
{
    destroy_options(o->merged);
    o->merged = o->surface ? cairo_font_options_copy(o->surface) : cairo_font_options_create();
    if (o->user) cairo_font_options_merge(o->merged, o->user);
}

bool options_equal(const cairo_font_options_t *a, const cairo_font_options_t *b)
{
    if (!a || !b) return a == b;
    return cairo_font_options_equal(a, b);
}

// ------------------------------------------------------------ font faces

// What a font keeps for this binding: its cairo-ft face, made from the
// font's pattern without the rendering keys, and those keys as options.
struct CairoFontData {
    cairo_font_face_t *face = nullptr;
    cairo_font_options_t *pattern_options = nullptr;
};

void cairo_font_data_free(void *data)
{
    auto *d = static_cast<CairoFontData *>(data);
    if (d->face) cairo_font_face_destroy(d->face);
    destroy_options(d->pattern_options);
    delete d;
}

cairo_font_options_t *options_from_pattern(FcPattern *pattern)
{
    cairo_font_options_t *options = cairo_font_options_create();
    FcBool antialias, hinting;
    int style;
    if (FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias) == FcResultMatch && !antialias)
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    if (FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &style) == FcResultMatch) {
        static const cairo_hint_style_t styles[] = {CAIRO_HINT_STYLE_NONE, CAIRO_HINT_STYLE_SLIGHT,
                                                    CAIRO_HINT_STYLE_MEDIUM, CAIRO_HINT_STYLE_FULL};
        if (style >= 0 && style <= 3) cairo_font_options_set_hint_style(options, styles[style]);
    }
    if (FcPatternGetBool(pattern, FC_HINTING, 0, &hinting) == FcResultMatch && !hinting)
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    return options;
}

// The rendering keys go to the options, so that the context's font options
// can override them (cairo lets a face's own keys win).
CairoFontData *cairo_font_data_new(const Font *font)
{
    auto *d = new CairoFontData;
    FcPattern *pattern = font->pattern ? FcPatternDuplicate(font->pattern) : FcPatternCreate();
    if (!font->pattern) {
        FcPatternAddString(pattern, FC_FILE, (const FcChar8 *) font->file.c_str());
        FcPatternAddInteger(pattern, FC_INDEX, font->index);
    }
    d->pattern_options = options_from_pattern(pattern);
    for (const char *key : {FC_ANTIALIAS, FC_HINTING, FC_HINT_STYLE, FC_MATRIX})
        FcPatternDel(pattern, key);
    d->face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    return d;
}

// The font's cached data; a font whose slot another binding uses gets
// data of its own in scratch, freed by the caller.
CairoFontData *cairo_font_data(Font *font, CairoFontData *&scratch)
{
    if (!font->render_data) {
        font->render_data = cairo_font_data_new(font);
        font->render_data_free = cairo_font_data_free;
    }
    if (font->render_data_free == cairo_font_data_free)
        return static_cast<CairoFontData *>(font->render_data);
    scratch = cairo_font_data_new(font);
    return scratch;
}

// ---------------------------------------------------------------- drawing

double channel(guint16 v)
{
    return v / 65535.0;
}

// Runs draw under paint: its own colour, or the caller's source with the
// paint's alpha applied on top.
template <typename Draw>
void with_paint(cairo_t *cr, const Paint &paint, cairo_pattern_t *source, Draw draw)
{
    if (paint.has_color) {
        cairo_set_source_rgba(cr, channel(paint.color.red), channel(paint.color.green),
                              channel(paint.color.blue), channel(paint.alpha));
        draw();
        return;
    }
    cairo_set_source(cr, source);
    if (paint.alpha == 65535) {
        draw();
        return;
    }
    double r, g, b, a;
    if (cairo_pattern_get_rgba(source, &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS) {
        cairo_set_source_rgba(cr, r, g, b, a * channel(paint.alpha));
        draw();
        return;
    }
    cairo_push_group(cr);
    cairo_set_source(cr, source);
    draw();
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, channel(paint.alpha));
}

void draw_fills(cairo_t *cr, const std::vector<Fill> &fills, cairo_pattern_t *source)
{
    for (const Fill &f : fills) {
        if (f.rect.width <= 0 || f.rect.height <= 0) continue;
        with_paint(cr, f.paint, source, [&] {
            cairo_rectangle(cr, f.rect.x / (double) VELTO_SCALE, f.rect.y / (double) VELTO_SCALE,
                            f.rect.width / (double) VELTO_SCALE,
                            f.rect.height / (double) VELTO_SCALE);
            cairo_fill(cr);
        });
    }
}

void set_run_font(cairo_t *cr, const GlyphRun &run, CairoFontData *data,
                  const cairo_font_options_t *context_options)
{
    cairo_set_font_face(cr, data->face);
    cairo_matrix_t fm;
    cairo_matrix_init_rotate(&fm, run.rotation);
    cairo_matrix_scale(&fm, run.font->size_px, run.font->size_px);
    cairo_set_font_matrix(cr, &fm);
    cairo_font_options_t *options = cairo_font_options_copy(data->pattern_options);
    if (context_options) cairo_font_options_merge(options, context_options);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

// Glyphs with their text and cluster map where the target keeps text
// (PDF), so that the text can be extracted and searched.
void show_glyphs(cairo_t *cr, const GlyphRun &run, const std::vector<cairo_glyph_t> &glyphs)
{
    if (run.text.empty() || !cairo_surface_has_show_text_glyphs(cairo_get_target(cr))) {
        cairo_show_glyphs(cr, glyphs.data(), (int) glyphs.size());
        return;
    }
    std::vector<TextCluster> map;
    bool backward = false;
    glyph_run_clusters(run, map, &backward);
    std::vector<cairo_text_cluster_t> clusters;
    clusters.reserve(map.size());
    for (const TextCluster &c : map) clusters.push_back({c.num_bytes, c.num_glyphs});
    // cairo checks the UTF-8 of backward clusters as if they ran forward:
    // hand it the glyphs in logical order instead (positions are absolute).
    const cairo_glyph_t *shown = glyphs.data();
    std::vector<cairo_glyph_t> logical;
    if (backward) {
        logical.assign(glyphs.rbegin(), glyphs.rend());
        std::reverse(clusters.begin(), clusters.end());
        shown = logical.data();
    }
    cairo_show_text_glyphs(cr, run.text.data(), (int) run.text.size(), shown, (int) glyphs.size(),
                           clusters.data(), (int) clusters.size(), cairo_text_cluster_flags_t(0));
}

// cairo draws colour glyphs as pictures, which keep no text: under them
// go the same clusters shown with the blank glyph of a plain font, so
// text extraction finds the characters where the pictures are.
void show_hidden_text(cairo_t *cr, const GlyphRun &run, const std::vector<cairo_glyph_t> &glyphs)
{
    if (run.text.empty() || !cairo_surface_has_show_text_glyphs(cairo_get_target(cr))) return;
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, run.font->size_px);
    cairo_glyph_t *blank = nullptr;
    int count = 0;
    cairo_text_extents_t extents;
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, " ", 1, &blank, &count,
                                         nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1) {
        // Blanks as wide as the pictures, so no gap reads as a word space.
        cairo_scaled_font_glyph_extents(cairo_get_scaled_font(cr), blank, 1, &extents);
        double wide = hb_font_get_glyph_h_advance(run.font->hb, run.glyphs[0].glyph) /
                      (double) VELTO_SCALE;
        if (extents.x_advance > 0 && wide > 0) {
            cairo_matrix_t fm;
            cairo_matrix_init_rotate(&fm, run.rotation);
            cairo_matrix_scale(&fm, run.font->size_px * wide / extents.x_advance, run.font->size_px);
            cairo_set_font_matrix(cr, &fm);
        }
        GlyphRun hidden;
        hidden.text = run.text;
        hidden.glyphs = run.glyphs;
        std::vector<cairo_glyph_t> blanks = glyphs;
        for (cairo_glyph_t &g : blanks) g.index = blank[0].index;
        show_glyphs(cr, hidden, blanks);
    }
    cairo_glyph_free(blank);
    cairo_restore(cr);
}

// Colour glyphs keep their own colours whatever the source; its alpha
// (the run's, or a solid source's) fades them.
void show_colour_glyphs(cairo_t *cr, const GlyphRun &run, cairo_pattern_t *source,
                        const std::vector<cairo_glyph_t> &glyphs)
{
    double alpha = channel(run.paint.alpha), r, g, b, a;
    if (!run.paint.has_color &&
        cairo_pattern_get_rgba(source, &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS)
        alpha *= a;
    bool faded = alpha < 1.0;
    if (faded) cairo_push_group(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Inside a group, cairo's PDF and PostScript surfaces keep only the
    // last picture of a call that shows several: one call per glyph.
    if (faded)
        for (const cairo_glyph_t &g : glyphs) cairo_show_glyphs(cr, &g, 1);
    else
        cairo_show_glyphs(cr, glyphs.data(), (int) glyphs.size());
    show_hidden_text(cr, run, glyphs);
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
}

void draw_run(cairo_t *cr, const GlyphRun &run, cairo_pattern_t *source,
              const cairo_font_options_t *options, std::vector<cairo_glyph_t> &glyphs)
{
    if (!run.font || run.glyphs.empty() || !(run.font->size_px > 0)) return;
    CairoFontData *scratch = nullptr;
    CairoFontData *data = cairo_font_data(run.font, scratch);
    glyphs.clear();
    for (const PositionedGlyph &g : run.glyphs)
        glyphs.push_back({g.glyph, g.x / (double) VELTO_SCALE, g.y / (double) VELTO_SCALE});
    set_run_font(cr, run, data, options);
    if (run.font->color)
        show_colour_glyphs(cr, run, source, glyphs);
    else
        with_paint(cr, run.paint, source, [&] { show_glyphs(cr, run, glyphs); });
    if (scratch) {
        cairo_set_font_face(cr, nullptr);
        cairo_font_data_free(scratch);
    }
}

}  // namespace

void cairo_render_draw_list(cairo_t *cr, const DrawList &list,
                            const cairo_font_options_t *options)
{
    double cx = 0, cy = 0;
    bool had_point = cairo_has_current_point(cr);
    if (had_point) cairo_get_current_point(cr, &cx, &cy);
    cairo_path_t *path = cairo_copy_path(cr);
    cairo_pattern_t *source = cairo_pattern_reference(cairo_get_source(cr));

    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, cx, cy);
    std::vector<cairo_glyph_t> glyphs;
    draw_fills(cr, list.backgrounds, source);
    for (const GlyphRun &run : list.runs) draw_run(cr, run, source, options, glyphs);
    draw_fills(cr, list.decorations, source);
    cairo_restore(cr);

    cairo_new_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr, path);
    if (had_point) cairo_move_to(cr, cx, cy);
    cairo_path_destroy(path);
    cairo_pattern_destroy(source);
}

}  // namespace velto

using namespace velto;

extern "C" {

VeltoFontMap *velto_cairo_font_map_new(void)
{
    return font_map_new(FontMapKind::Cairo);
}

void velto_cairo_font_map_set_resolution(VeltoFontMap *fontmap, double dpi)
{
    g_return_if_fail(fontmap != nullptr);
    g_return_if_fail(dpi > 0 && std::isfinite(dpi));
    FontMapInfo &info = font_map_info(fontmap);
    if (info.dpi_x == dpi && info.dpi_y == dpi) return;
    info.dpi_x = info.dpi_y = dpi;
    font_map_changed(fontmap);
}

double velto_cairo_font_map_get_resolution(VeltoFontMap *fontmap)
{
    g_return_val_if_fail(fontmap != nullptr, 0.0);
    return font_map_info(fontmap).dpi_y;
}

void velto_cairo_context_set_font_options(VeltoContext *context,
                                          const cairo_font_options_t *options)
{
    g_return_if_fail(context != nullptr);
    CairoContextOptions *o = context_options(context, true);
    if (!o || options_equal(o->user, options)) return;
    destroy_options(o->user);
    if (options) o->user = cairo_font_options_copy(options);
    update_merged(o);
    context_changed(context);
}

const cairo_font_options_t *velto_cairo_context_get_font_options(VeltoContext *context)
{
    g_return_val_if_fail(context != nullptr, nullptr);
    CairoContextOptions *o = context_options(context, false);
    return o ? o->user : nullptr;
}

void velto_cairo_update_context(cairo_t *cr, VeltoContext *context)
{
    g_return_if_fail(cr != nullptr);
    g_return_if_fail(context != nullptr);
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    VeltoMatrix m = {cm.xx, cm.xy, cm.yx, cm.yy, cm.x0, cm.y0};
    const VeltoMatrix *current = velto_context_get_matrix(context);
    bool same = current ? std::memcmp(current, &m, sizeof m) == 0 : matrix_is_identity(m);
    if (!same) velto_context_set_matrix(context, &m);

    cairo_font_options_t *surface = cairo_font_options_create();
    cairo_surface_get_font_options(cairo_get_target(cr), surface);
    CairoContextOptions *o = context_options(context, true);
    if (!o || options_equal(o->surface, surface)) {
        cairo_font_options_destroy(surface);
        return;
    }
    destroy_options(o->surface);
    o->surface = surface;
    update_merged(o);
    context_changed(context);
}

VeltoLayout *velto_cairo_create_layout(cairo_t *cr)
{
    g_return_val_if_fail(cr != nullptr, nullptr);
    VeltoFontMap *map = velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    g_object_unref(map);
    velto_cairo_update_context(cr, context);
    VeltoLayout *layout = velto_layout_new(context);
    g_object_unref(context);
    return layout;
}

void velto_cairo_show_layout(cairo_t *cr, VeltoLayout *layout)
{
    g_return_if_fail(cr != nullptr);
    g_return_if_fail(layout != nullptr);
    const DrawList &list = layout_draw_list(layout);
    VeltoContext *context = velto_layout_get_context(layout);
    CairoContextOptions *o = context ? context_options(context, false) : nullptr;
    cairo_render_draw_list(cr, list, o ? o->merged : nullptr);
}

}  // extern "C"
