// SPDX-License-Identifier: MIT
// The cairo binding: layouts drawn with cairo and added to its path (the
// context's cairo font options and the binding's C entry points are in
// render-cairo-context.cc, the fonts as cairo-ft scaled fonts in
// render-cairo-fonts.cc).
//
// Threads.  Locks, in the order they may be taken: the font map's, a font
// set's and a font's (Font::mutex), a GlyphMasks' own; then cairo's locks
// (inside cairo calls); last the FreeType library's (FtLibrary::mutex, a
// leaf: nothing else is taken or called under it but FreeType).  The
// glyph lock (cairo_glyph_lock) is taken with none of ours held, around
// cairo's glyph look-ups only; the scaled fonts they use are made before.
// - No cairo call that may free a scaled font or a font face is made with
//   one of our locks held: cairo_scaled_font_create (it may drop cairo's
//   oldest held-over font), cairo_ft_font_face_create_for_pattern, the
//   destroys, cairo_destroy and cairo_restore of a context that has a font
//   set.  Under a lock we only look up and store references; what a cache
//   evicts is collected and dropped after unlocking (LruCache's evicted).
// - cairo 1.16 keeps the faces of one font file in one list that it walks
//   and changes without a lock (creating a face, dropping a face's last
//   reference): faces of many variations of one file made and dropped by
//   many threads corrupt it.  Each of our faces therefore draws from a
//   FreeType face of its own (FC_FT_FACE), which gives it a list of its
//   own, freed with the face under the FreeType library's lock (cairo calls
//   that from inside its own locks: hence that lock comes last).
// - Entries of a font's scaled-font cache are immutable once stored (their
//   options are owned per entry); a draw holds its scaled fonts until it
//   has restored the caller's context, so that cairo never drops the last
//   reference of one of ours behind our back.
#include <velto/velto-cairo.h>

#include "render/render-cairo.hh"
#include "render/render-cairo-fonts.hh"
#include "render/render-cairo-glyphs.hh"
#include "render/render-raster.hh"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace velto {

namespace {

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
        if (f.rect.width <= 0 || f.rect.height <= 0)
            continue;
        with_paint(cr, f.paint, source, [&] {
            cairo_rectangle(cr, f.rect.x / (double) VELTO_SCALE, f.rect.y / (double) VELTO_SCALE,
                            f.rect.width / (double) VELTO_SCALE,
                            f.rect.height / (double) VELTO_SCALE);
            cairo_fill(cr);
        });
    }
}

// The run's glyphs as cairo places them, in device units.
void cairo_glyphs_of(const GlyphRun &run, std::vector<cairo_glyph_t> &glyphs)
{
    glyphs.clear();
    for (const PositionedGlyph &g : run.glyphs)
        glyphs.push_back({g.glyph, g.x / (double) VELTO_SCALE, g.y / (double) VELTO_SCALE});
}

// The buffers a draw fills for cairo, kept by each drawing thread: a page
// of text is drawn line by line, each line a draw of its own.
struct DrawScratch {
    std::vector<cairo_glyph_t> glyphs;
    std::vector<TextCluster> map;
    std::vector<cairo_text_cluster_t> clusters;
    std::vector<cairo_glyph_t> logical;

    // What grew past this many glyphs (a paragraph drawn as one run) is
    // given back after the draw.
    static constexpr size_t kKept = 4096;
    void trim()
    {
        auto trim = [](auto &v) {
            if (v.capacity() > kKept)
                std::remove_reference_t<decltype(v)>().swap(v);
        };
        trim(glyphs), trim(map), trim(clusters), trim(logical);
    }
};

// Glyphs with their text and cluster map where the target keeps text
// (PDF), so that the text can be extracted and searched.
void show_glyphs(cairo_t *cr, const GlyphRun &run, const std::vector<cairo_glyph_t> &glyphs,
                 DrawScratch &scratch)
{
    // Made (and a font it replaces dropped) before the glyph lock.
    cairo_get_scaled_font(cr);
    if (run.text.empty() || !cairo_surface_has_show_text_glyphs(cairo_get_target(cr))) {
        std::lock_guard<std::mutex> glyphs_guard(cairo_glyph_lock());
        cairo_show_glyphs(cr, glyphs.data(), (int) glyphs.size());
        return;
    }
    std::vector<TextCluster> &map = scratch.map;
    bool backward = false;
    glyph_run_clusters(run, map, &backward);
    std::vector<cairo_text_cluster_t> &clusters = scratch.clusters;
    clusters.clear();
    for (const TextCluster &c : map)
        clusters.push_back({c.num_bytes, c.num_glyphs});
    // cairo checks the UTF-8 of backward clusters as if they ran forward:
    // hand it the glyphs in logical order instead (positions are absolute).
    const cairo_glyph_t *shown = glyphs.data();
    if (backward) {
        scratch.logical.assign(glyphs.rbegin(), glyphs.rend());
        std::reverse(clusters.begin(), clusters.end());
        shown = scratch.logical.data();
    }
    std::lock_guard<std::mutex> glyphs_guard(cairo_glyph_lock());
    cairo_show_text_glyphs(cr, run.text.data(), (int) run.text.size(), shown, (int) glyphs.size(),
                           clusters.data(), (int) clusters.size(), cairo_text_cluster_flags_t(0));
}

// cairo draws colour glyphs as pictures, which keep no text: under them
// go the same clusters shown with a glyph of a plain font, so text
// extraction finds the characters where the pictures are.  The glyph must
// have ink (cairo drops a call whose glyphs cover nothing) and a source
// just above cairo's clear limit (it drops a clear one too); the pictures
// drawn over it hide what little of it shows.
void show_hidden_text(cairo_t *cr, const GlyphRun &run, const std::vector<cairo_glyph_t> &glyphs,
                      DrawScratch &scratch)
{
    if (run.text.empty() || !cairo_surface_has_show_text_glyphs(cairo_get_target(cr)))
        return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 2.0 / 255);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, run.font->size_px);
    cairo_glyph_t *blank = nullptr;
    int count = 0;
    cairo_text_extents_t extents;
    cairo_scaled_font_t *plain = cairo_get_scaled_font(cr); // made before the glyph lock
    std::unique_lock<std::mutex> glyphs_guard(cairo_glyph_lock());
    bool found = cairo_scaled_font_text_to_glyphs(plain, 0, 0, ".", 1, &blank, &count, nullptr,
                                                  nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
                 count == 1;
    // As wide as the pictures, so no gap reads as a word space.
    if (found)
        cairo_scaled_font_glyph_extents(plain, blank, 1, &extents);
    glyphs_guard.unlock();
    if (found) {
        double wide =
            hb_font_get_glyph_h_advance(run.font->hb, run.glyphs[0].glyph) / (double) VELTO_SCALE;
        if (extents.x_advance > 0 && wide > 0) {
            cairo_matrix_t fm;
            cairo_matrix_init_rotate(&fm, run.rotation);
            cairo_matrix_scale(&fm, run.font->size_px * wide / extents.x_advance,
                               run.font->size_px);
            cairo_set_font_matrix(cr, &fm);
        }
        GlyphRun hidden;
        hidden.text = run.text;
        hidden.glyphs = run.glyphs;
        std::vector<cairo_glyph_t> blanks = glyphs;
        for (cairo_glyph_t &g : blanks)
            g.index = blank[0].index;
        show_glyphs(cr, hidden, blanks, scratch);
    }
    cairo_glyph_free(blank);
    cairo_restore(cr);
}

// Below this many device pixels per em a colour glyph is at most a faint
// tint of one pixel, and cairo cannot scale a bitmap strike (up to 2048
// pixels per em) down to it.
constexpr double kMinColourGlyphScale = 1.0 / 16;

// Above this many device pixels per em a colour glyph (a bitmap emoji
// scaled from its strike) is drawn smaller and scaled up: cairo would keep
// every such picture at full size in its glyph cache (megabytes each).
constexpr double kMaxColourGlyphScale = 256;

// Draws the run's colour glyphs into an image target through a picture of
// its own at kMaxColourGlyphScale, scaled up to size; false (nothing
// drawn) when the target is not an image or the glyphs are small enough
// for cairo.  alpha fades them.
bool show_huge_colour_glyphs(cairo_t *cr, const ScaledFont &font, const GlyphRun &run,
                             const std::vector<cairo_glyph_t> &glyphs, double alpha)
{
    cairo_surface_t *target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_matrix_t scale;
    cairo_scaled_font_get_scale_matrix(font.font, &scale);
    double k = std::max(std::hypot(scale.xx, scale.yx), std::hypot(scale.xy, scale.yy)) /
               kMaxColourGlyphScale;
    if (!(k > 1) || !std::isfinite(k))
        return false;

    // Room for the run's ink in device space, cut to the target: an em and
    // a half around each glyph origin (cairo's extents of scaled bitmap
    // glyphs are not to be trusted).
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    const double room = 1.5 * k * kMaxColourGlyphScale;
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const cairo_glyph_t &g : glyphs) {
        double dx = g.x, dy = g.y;
        cairo_matrix_transform_point(&ctm, &dx, &dy);
        x0 = std::min(x0, dx - room), x1 = std::max(x1, dx + room);
        y0 = std::min(y0, dy - room), y1 = std::max(y1, dy + room);
    }
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    x0 = std::max(std::floor(x0) - 1, -ox);
    y0 = std::max(std::floor(y0) - 1, -oy);
    x1 = std::min(std::ceil(x1) + 1, cairo_image_surface_get_width(target) - ox);
    y1 = std::min(std::ceil(y1) + 1, cairo_image_surface_get_height(target) - oy);
    if (!(x1 > x0 && y1 > y0))
        return true;
    int w = (int) std::ceil((x1 - x0) / k) + 1, h = (int) std::ceil((y1 - y0) / k) + 1;
    if (w > 32767 || h > 32767)
        return false;

    cairo_surface_t *picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *pc = cairo_create(picture);
    // The picture's space is device space shrunk by k.  Its matrix stays
    // the identity and the glyphs' whole transform goes into the font
    // matrix, so that every size of the font shares one scaled font (and
    // cairo one cached picture per glyph) at kMaxColourGlyphScale.
    cairo_matrix_t small = {ctm.xx / k, ctm.yx / k,        ctm.xy / k,
                            ctm.yy / k, (ctm.x0 - x0) / k, (ctm.y0 - y0) / k};
    cairo_matrix_t fm, linear = small;
    linear.x0 = linear.y0 = 0;
    cairo_scaled_font_get_font_matrix(font.font, &fm);
    cairo_matrix_multiply(&fm, &fm, &linear);
    std::vector<cairo_glyph_t> placed = glyphs;
    for (cairo_glyph_t &g : placed)
        cairo_matrix_transform_point(&small, &g.x, &g.y);
    cairo_set_font_face(pc, cairo_scaled_font_get_font_face(font.font));
    cairo_set_font_matrix(pc, &fm);
    cairo_set_font_options(pc, font.options);
    cairo_set_source_rgb(pc, 0, 0, 0);
    cairo_get_scaled_font(pc); // made before the glyph lock
    {
        std::lock_guard<std::mutex> glyphs_guard(cairo_glyph_lock());
        cairo_show_glyphs(pc, placed.data(), (int) placed.size());
    }
    cairo_destroy(pc);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_pattern_t *pattern = cairo_pattern_create_for_surface(picture);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1 / k, 1 / k);
    cairo_matrix_translate(&m, -x0, -y0);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(picture);
    return true;
}

// Colour glyphs keep their own colours whatever the source; alpha (the
// run's, or a solid source's) fades them.
void show_colour_glyphs(cairo_t *cr, const GlyphRun &run, double alpha,
                        const std::vector<cairo_glyph_t> &glyphs, DrawScratch &scratch)
{
    bool faded = alpha < 1.0;
    if (faded)
        cairo_push_group(cr);
    show_hidden_text(cr, run, glyphs, scratch); // takes the glyph lock itself
    std::unique_lock<std::mutex> glyphs_guard(cairo_glyph_lock());
    cairo_set_source_rgb(cr, 0, 0, 0);
    // Inside a group, cairo's PDF and PostScript surfaces keep only the
    // last picture of a call that shows several: one call per glyph.
    if (faded)
        for (const cairo_glyph_t &g : glyphs)
            cairo_show_glyphs(cr, &g, 1);
    else
        cairo_show_glyphs(cr, glyphs.data(), (int) glyphs.size());
    glyphs_guard.unlock();
    if (faded) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
}

// The scaled fonts of one draw list.  The target's matrix and the options
// hold still while a list is drawn, so each font and rotation is looked
// up once per draw (every look-up and every reference taken is a write to
// memory that all drawing threads share), and the fonts are held until
// the draw is done, the batch of glyph masks flushed.
class DrawFonts {
public:
    DrawFonts(cairo_t *cr, const cairo_font_options_t *options) : options_(options)
    {
        cairo_get_matrix(cr, &target_);
    }

    const ScaledFont &get(const GlyphRun &run)
    {
        for (const Entry &e : entries_)
            if (e.font == run.font && e.rotation == run.rotation)
                return *e.scaled;
        entries_.push_back({run.font, run.rotation, scaled_font_for(run, target_, options_)});
        return *entries_.back().scaled;
    }

private:
    struct Entry {
        const Font *font;
        double rotation;
        std::shared_ptr<ScaledFont> scaled;
    };
    std::vector<Entry> entries_; // a handful per layout
    cairo_matrix_t target_;
    const cairo_font_options_t *options_;
};

// batch, when not NULL, gathers runs drawn through glyph masks; it is
// flushed before anything else is drawn, so that the order holds, and
// before fonts are done with.
void draw_run(cairo_t *cr, const GlyphRun &run, cairo_pattern_t *source, DrawFonts &fonts,
              DrawScratch &scratch, MaskBatch *batch)
{
    if (!run.font || run.glyphs.empty() || !(run.font->size_px > 0))
        return;
    std::vector<cairo_glyph_t> &glyphs = scratch.glyphs;
    cairo_glyphs_of(run, glyphs);
    const ScaledFont *font = &fonts.get(run);
    if (cairo_scaled_font_status(font->font) != CAIRO_STATUS_SUCCESS)
        return;
    if (run.font->color) {
        // A colour glyph scaled to next to nothing is no picture (cairo
        // scales its bitmap by the inverse in 16.16 fixed point, and fails
        // the whole target when that overflows): skipped, its advance kept.
        cairo_matrix_t scale;
        cairo_scaled_font_get_scale_matrix(font->font, &scale);
        if (!(std::min(std::hypot(scale.xx, scale.yx), std::hypot(scale.xy, scale.yy)) >=
              kMinColourGlyphScale))
            return;
        if (batch)
            batch->flush(cr);
        double alpha = channel(run.paint.alpha), r, g, b, a;
        if (!run.paint.has_color &&
            cairo_pattern_get_rgba(source, &r, &g, &b, &a) == CAIRO_STATUS_SUCCESS)
            alpha *= a;
        if (show_huge_colour_glyphs(cr, *font, run, glyphs, alpha))
            return;
        cairo_set_scaled_font(cr, font->font);
        show_colour_glyphs(cr, run, alpha, glyphs, scratch);
        return;
    }
    // A run faded over a pattern is drawn in a group of its own.
    double r, g, b, a;
    bool grouped = !run.paint.has_color && run.paint.alpha != 65535 &&
                   cairo_pattern_get_rgba(source, &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS;
    MaskBatch *joined = grouped ? nullptr : batch;
    if (batch && !joined)
        batch->flush(cr);
    with_paint(cr, run.paint, source, [&] {
        // The masks need none of cairo's font state (setting it takes
        // cairo's global font lock); they draw into image targets only,
        // so text-keeping targets still get their text.
        if (font->masks && font->masks->show(cr, glyphs.data(), (int) glyphs.size(), joined))
            return;
        if (joined)
            joined->flush(cr);
        cairo_set_scaled_font(cr, font->font);
        show_glyphs(cr, run, glyphs, scratch);
    });
}

// The clip of a part of a ligature: its stretch of x, across the glyphs'
// whole height.  The open sides stop a few ems past the glyphs, where no
// ink reaches, so that cairo's fixed-point clip never overflows.
void clip_to_part(cairo_t *cr, const GlyphRun &run)
{
    if (run.glyphs.empty() || !run.font)
        return;
    const double em = std::max(run.font->size_px, 1.0) * 8;
    double lo = INFINITY, hi = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const PositionedGlyph &g : run.glyphs) {
        lo = std::min(lo, g.x / (double) VELTO_SCALE);
        hi = std::max(hi, g.x / (double) VELTO_SCALE);
        top = std::min(top, g.y / (double) VELTO_SCALE);
        bottom = std::max(bottom, g.y / (double) VELTO_SCALE);
    }
    double x0 = std::max(run.clip_x0 / (double) VELTO_SCALE, lo - em);
    double x1 = std::min(run.clip_x1 / (double) VELTO_SCALE, hi + em);
    // On whole device pixels where the axes stay upright: the parts then
    // meet without a seam of half-covered pixels drawn twice.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy == 0 && m.yx == 0 && m.xx != 0) {
        double y = top;
        for (double *x : {&x0, &x1}) {
            cairo_user_to_device(cr, x, &y);
            *x = std::round(*x);
            cairo_device_to_user(cr, x, &y);
            y = top;
        }
    }
    cairo_rectangle(cr, std::min(x0, x1), top - em, std::fabs(x1 - x0), bottom - top + 2 * em);
    cairo_clip(cr);
}

// The run's glyphs filled as outlines: a ligature's parts after its
// first, on a target that keeps text, show no text a second time.
void fill_outlines(cairo_t *cr, const GlyphRun &run, cairo_pattern_t *source, DrawFonts &fonts,
                   std::vector<cairo_glyph_t> &glyphs)
{
    if (run.glyphs.empty() || !(run.font->size_px > 0))
        return;
    const ScaledFont &font = fonts.get(run);
    if (cairo_scaled_font_status(font.font) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_glyphs_of(run, glyphs);
    cairo_set_scaled_font(cr, font.font);
    with_paint(cr, run.paint, source, [&] {
        {
            std::lock_guard<std::mutex> glyphs_guard(cairo_glyph_lock());
            cairo_glyph_path(cr, glyphs.data(), (int) glyphs.size());
        }
        cairo_fill(cr);
    });
}

} // namespace

void cairo_render_draw_list(cairo_t *cr, const DrawList &list, const cairo_font_options_t *options)
{
    double cx = 0, cy = 0;
    bool had_point = cairo_has_current_point(cr);
    if (had_point)
        cairo_get_current_point(cr, &cx, &cy);
    cairo_path_t *path = cairo_copy_path(cr);
    cairo_pattern_t *source = cairo_pattern_reference(cairo_get_source(cr));

    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, cx, cy);
    // A draw from inside a draw (a user font's glyph) has buffers of its own.
    thread_local DrawScratch kept;
    thread_local bool kept_busy = false;
    std::unique_ptr<DrawScratch> own;
    DrawScratch *scratch = &kept;
    if (kept_busy) {
        own = std::make_unique<DrawScratch>();
        scratch = own.get();
    }
    const bool held = !own;
    kept_busy = true;
    draw_fills(cr, list.backgrounds, source);
    // Held past the restore, which drops cr's references to them.
    DrawFonts fonts(cr, options);
    {
        // Runs composited together leave the same pixels under OVER only.
        MaskBatch batch;
        MaskBatch *runs = cairo_get_operator(cr) == CAIRO_OPERATOR_OVER ? &batch : nullptr;
        for (const GlyphRun &run : list.runs) {
            if (!run.clipped) {
                draw_run(cr, run, source, fonts, *scratch, runs);
                continue;
            }
            batch.flush(cr);
            cairo_save(cr);
            clip_to_part(cr, run);
            if (run.first_part || run.font->color ||
                !cairo_surface_has_show_text_glyphs(cairo_get_target(cr)))
                draw_run(cr, run, source, fonts, *scratch, nullptr);
            else
                fill_outlines(cr, run, source, fonts, scratch->glyphs);
            cairo_restore(cr);
        }
        batch.flush(cr);
    }
    draw_fills(cr, list.decorations, source);
    cairo_restore(cr);
    if (held) {
        kept.trim();
        kept_busy = false;
    }

    cairo_new_path(cr);
    if (path->status == CAIRO_STATUS_SUCCESS)
        cairo_append_path(cr, path);
    if (had_point)
        cairo_move_to(cr, cx, cy);
    cairo_path_destroy(path);
    cairo_pattern_destroy(source);
}

// The outlines of the list's glyphs and the rectangles of its underlines,
// overlines, strikethroughs and hex boxes, added to cr's path at its
// current point; backgrounds are no part of the text's shape.
void cairo_path_draw_list(cairo_t *cr, const DrawList &list, const cairo_font_options_t *options)
{
    double cx = 0, cy = 0;
    bool had_point = cairo_has_current_point(cr);
    if (had_point)
        cairo_get_current_point(cr, &cx, &cy);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // Held past the restore, which drops cr's references to them.
    DrawFonts fonts(cr, options);
    std::vector<cairo_glyph_t> glyphs;
    for (const GlyphRun &run : list.runs) {
        // A ligature in parts of several paints has one outline.
        if (!run.font || run.glyphs.empty() || !(run.font->size_px > 0) || !run.first_part)
            continue;
        const ScaledFont &font = fonts.get(run);
        if (cairo_scaled_font_status(font.font) != CAIRO_STATUS_SUCCESS)
            continue;
        cairo_glyphs_of(run, glyphs);
        cairo_set_scaled_font(cr, font.font);
        std::lock_guard<std::mutex> glyphs_guard(cairo_glyph_lock());
        cairo_glyph_path(cr, glyphs.data(), (int) glyphs.size());
    }
    for (const Fill &f : list.decorations)
        if (f.rect.width > 0 && f.rect.height > 0)
            cairo_rectangle(cr, f.rect.x / (double) VELTO_SCALE, f.rect.y / (double) VELTO_SCALE,
                            f.rect.width / (double) VELTO_SCALE,
                            f.rect.height / (double) VELTO_SCALE);
    cairo_restore(cr);
    if (had_point)
        cairo_move_to(cr, cx, cy);
}

} // namespace velto
