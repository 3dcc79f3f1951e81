// SPDX-License-Identifier: MIT
// The FT2 binding: FreeType draws layouts into 8-bit grey bitmaps.
#include <velto/velto-ft2.h>

#include "render/render-ft2.hh"
#include "base/lru-cache.hh"
#include "render/render-raster.hh"

#include <cmath>
#include <mutex>

namespace velto {

namespace {

// Rendered glyphs of one font, per glyph and glyph transform.
struct Ft2GlyphKey {
    uint32_t glyph;
    double xx, xy, yx, yy;
    bool operator==(const Ft2GlyphKey &o) const
    {
        return glyph == o.glyph && xx == o.xx && xy == o.xy && yx == o.yx && yy == o.yy;
    }
};

struct Ft2GlyphKeyHash {
    size_t operator()(const Ft2GlyphKey &k) const
    {
        std::hash<double> h;
        return k.glyph ^ (h(k.xx) * 3) ^ (h(k.xy) * 5) ^ (h(k.yx) * 7) ^ (h(k.yy) * 11);
    }
};

// Per font, the latest glyphs: a text rotated through many angles, or
// one in many glyphs, does not grow the cache without bound.  Images
// larger than kMaxCachedPixels are drawn afresh each time: at such sizes
// rasterizing costs little beside blitting, and a few would take megabytes.
constexpr size_t kMaxCachedGlyphs = 1024;
constexpr size_t kMaxCachedPixels = 128 * 128;

struct Ft2GlyphCache {
    LruCache<Ft2GlyphKey, GlyphImage, Ft2GlyphKeyHash> glyphs{kMaxCachedGlyphs};
};

void ft2_glyph_cache_free(void *data)
{
    delete static_cast<Ft2GlyphCache *>(data);
}

// The font's cache, or NULL when another binding owns its render data.
// Called with the font's mutex held.
Ft2GlyphCache *ft2_glyph_cache(Font *font)
{
    if (!font->render_data) {
        font->render_data = new Ft2GlyphCache;
        font->render_data_free = ft2_glyph_cache_free;
    }
    if (font->render_data_free != ft2_glyph_cache_free)
        return nullptr;
    return static_cast<Ft2GlyphCache *>(font->render_data);
}

bool load_glyph_image(Font *font, uint32_t glyph, const VeltoMatrix &m, GlyphImage &out)
{
    bool mono = !pattern_antialias(font->pattern);
    return rasterize_glyph(font_face(font), glyph, m, load_flags_for_pattern(font->pattern, mono),
                           mono, out, font->strike_scale);
}

// The image of glyph under m: cached when the font allows, else in
// scratch.  Valid until the next call for the font.
const GlyphImage *glyph_image(Font *font, uint32_t glyph, const VeltoMatrix &m, GlyphImage &scratch)
{
    Ft2GlyphCache *cache = ft2_glyph_cache(font);
    if (!cache)
        return load_glyph_image(font, glyph, m, scratch) ? &scratch : nullptr;
    Ft2GlyphKey key{glyph, m.xx, m.xy, m.yx, m.yy};
    if (const GlyphImage *cached = cache->glyphs.find(key))
        return cached;
    if (!load_glyph_image(font, glyph, m, scratch))
        return nullptr;
    if (scratch.pixels.size() > kMaxCachedPixels)
        return &scratch;
    return &cache->glyphs.insert(key, std::move(scratch));
}

// The caller's bitmap, rows addressed top first whatever the sign of pitch.
class GrayTarget {
public:
    explicit GrayTarget(FT_Bitmap *bitmap) : bm_(bitmap) {}
    int width() const { return (int) bm_->width; }
    int rows() const { return (int) bm_->rows; }
    void add(int col, int row, int coverage)
    {
        int stride = std::abs(bm_->pitch);
        int r = bm_->pitch > 0 ? row : rows() - 1 - row;
        unsigned char *p = bm_->buffer + (size_t) r * stride + col;
        *p = (unsigned char) std::min(255, *p + coverage);
    }

private:
    FT_Bitmap *bm_;
};

// Whole-pixel origin of a glyph at device position (dx, dy); false when
// the position is too far away to be drawn at all.
bool pixel_origin(double dx, double dy, int *px, int *py)
{
    constexpr double kFar = 1e9;
    if (!(std::fabs(dx) < kFar && std::fabs(dy) < kFar))
        return false;
    *px = (int) std::floor(dx + 0.5);
    *py = (int) std::floor(dy + 0.5);
    return true;
}

void blit(GrayTarget &target, const GlyphImage &img, int px, int py)
{
    int top = py - img.top, left = px + img.left;
    for (int r = std::max(0, -top); r < img.rows && top + r < target.rows(); r++) {
        const uint8_t *src = img.pixels.data() + (size_t) r * img.width;
        for (int c = std::max(0, -left); c < img.width && left + c < target.width(); c++)
            if (src[c])
                target.add(left + c, top + r, src[c]);
    }
}

void draw_run(GrayTarget &target, const GlyphRun &run, const VeltoMatrix &m, int x, int y)
{
    if (!run.font)
        return;
    VeltoMatrix gm = glyph_matrix(m, run.rotation);
    if (!glyph_matrix_usable(gm))
        return;
    // The face and the glyph cache are the font's: one thread at a time.
    std::lock_guard<std::mutex> guard(run.font->mutex);
    if (!font_face(run.font))
        return;
    GlyphImage scratch;
    for (const PositionedGlyph &g : run.glyphs) {
        double dx, dy;
        matrix_apply(m, x + g.x / (double) VELTO_SCALE, y + g.y / (double) VELTO_SCALE, &dx, &dy);
        int px, py;
        if (!pixel_origin(dx, dy, &px, &py))
            continue;
        const GlyphImage *img = glyph_image(run.font, g.glyph, gm, scratch);
        if (img)
            blit(target, *img, px, py);
    }
}

void draw_fills(GrayTarget &target, const std::vector<Fill> &fills, const VeltoMatrix &m, int x,
                int y)
{
    for (const Fill &f : fills) {
        if (f.rect.width <= 0 || f.rect.height <= 0)
            continue;
        Quad q = transform_rect(m, x, y, f.rect);
        rasterize_quad(q, target.width(), target.rows(),
                       [&](int c, int r, int coverage) { target.add(c, r, coverage); });
    }
}

} // namespace

void ft2_render_draw_list(FT_Bitmap *bitmap, const DrawList &list, const VeltoMatrix &matrix, int x,
                          int y)
{
    GrayTarget target(bitmap);
    draw_fills(target, list.backgrounds, matrix, x, y);
    // Coverage has no colour: a ligature in parts of several paints is
    // drawn once, whole.
    for (const GlyphRun &run : list.runs)
        if (run.first_part)
            draw_run(target, run, matrix, x, y);
    draw_fills(target, list.decorations, matrix, x, y);
}

} // namespace velto

extern "C" {

void velto_ft2_render_layout(FT_Bitmap *bitmap, VeltoLayout *layout, int x, int y)
{
    g_return_if_fail(bitmap != nullptr);
    g_return_if_fail(layout != nullptr);
    g_return_if_fail(bitmap->pixel_mode == FT_PIXEL_MODE_GRAY);
    if (!bitmap->buffer || bitmap->width == 0 || bitmap->rows == 0)
        return;
    g_return_if_fail((unsigned) std::abs(bitmap->pitch) >= bitmap->width);
    const velto::DrawList &list = velto::layout_draw_list(layout);
    VeltoMatrix m = velto::render_matrix(velto_layout_get_context(layout));
    velto::ft2_render_draw_list(bitmap, list, m, x, y);
}

} // extern "C"
