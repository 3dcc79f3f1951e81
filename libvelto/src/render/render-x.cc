// SPDX-License-Identifier: MIT
// The core X binding: FreeType renders 1-bit glyph masks, drawn as clip
// masks of XFillRectangle in the GC's foreground.  Core requests only, so
// it works on servers without the RENDER extension.
#include <velto/velto-x.h>

#include "render/render-raster.hh"
#include "render/render-x.hh"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace velto {

namespace {

// ------------------------------------------------------------ registry

struct GlyphMask {
    Pixmap pixmap = None; // None for a glyph without ink
    // Offsets from the glyph origin, as in GlyphImage: left counts rightward, top upward, so
    // draw_mask subtracts top.
    int left = 0, top = 0, width = 0, height = 0;
};

// The masks of one font on one display, per glyph and glyph rotation.
struct XGlyphCache {
    Display *display; // NULL once the display has been shut down
    std::unordered_map<uint64_t, GlyphMask> masks;
};

struct DisplayMap {
    Display *display;
    VeltoFontMap *map;
};

// The lock guards both vectors. A map's reference is held here until velto_x_shutdown_display
// drops it; the caches belong to their fonts and are only listed here. A thread that needs a
// font's mutex as well takes that one first, as draw_run does.
struct Registry {
    std::mutex lock;
    std::vector<DisplayMap> maps;
    std::vector<XGlyphCache *> caches;
};

Registry &registry()
{
    static Registry r;
    return r;
}

// Needs a display that is still open, since each pixmap is freed by a request to it.
void free_masks(XGlyphCache *cache)
{
    for (auto &[key, mask] : cache->masks)
        if (mask.pixmap != None)
            XFreePixmap(cache->display, mask.pixmap);
    cache->masks.clear();
}

// Runs through the font's render_data_free. The cache leaves the registry before it is deleted, so
// a shutdown walking the list cannot meet a dangling pointer.
void x_glyph_cache_free(void *data)
{
    auto *cache = static_cast<XGlyphCache *>(data);
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        std::erase(r.caches, cache);
    }
    // NULL means that shutdown has already freed the pixmaps, and no X call may be made.
    if (cache->display)
        free_masks(cache);
    delete cache;
}

// Called with the font's mutex held. The first display to draw the font claims its slot; NULL for
// another display, another binding's data, or a cache whose display was shut down. draw_run then
// works without a cache.
XGlyphCache *x_glyph_cache(Font *font, Display *display)
{
    if (!font->render_data) {
        auto *cache = new XGlyphCache{display, {}};
        Registry &r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        r.caches.push_back(cache);
        font->render_data = cache;
        font->render_data_free = x_glyph_cache_free;
    }
    if (font->render_data_free != x_glyph_cache_free)
        return nullptr;
    auto *cache = static_cast<XGlyphCache *>(font->render_data);
    return cache->display == display ? cache : nullptr;
}

// ---------------------------------------------------------------- masks

// XBM data: rows padded to bytes, the leftmost pixel in the lowest bit.
std::vector<char> xbm_bits(const GlyphImage &img)
{
    // A width of 10 gives 2 bytes a row; column 9 is then bit 1 of byte 1.
    int stride = (img.width + 7) / 8;
    std::vector<char> bits((size_t) stride * img.rows, 0);
    for (int r = 0; r < img.rows; r++)
        for (int c = 0; c < img.width; c++)
            if (img.pixels[(size_t) r * img.width + c] >= 128)
                bits[(size_t) r * stride + c / 8] |= (char) (1 << (c % 8));
    return bits;
}

// A glyph that cannot be rasterized, or whose image is empty or too large, gives a mask without a
// pixmap, which draw_mask skips. Only the run's rotation shapes the glyph here. The caller holds
// the font's mutex, as the face is used.
GlyphMask make_mask(Display *display, Drawable drawable, Font *font, uint32_t glyph,
                    double rotation)
{
    GlyphMask mask;
    VeltoMatrix identity = VELTO_MATRIX_INIT;
    GlyphImage img;
    if (!rasterize_glyph(font_face(font), glyph, glyph_matrix(identity, rotation),
                         load_flags_for_pattern(font->pattern, true), true, img,
                         font->strike_scale))
        return mask;
    mask.left = img.left;
    mask.top = img.top;
    mask.width = img.width;
    mask.height = img.rows;
    if (img.width > 0 && img.rows > 0 && img.width < 32768 && img.rows < 32768) {
        std::vector<char> bits = xbm_bits(img);
        mask.pixmap = XCreateBitmapFromData(display, drawable, bits.data(), (unsigned) img.width,
                                            (unsigned) img.rows);
    }
    return mask;
}

uint64_t mask_key(uint32_t glyph, double rotation)
{
    // Quarter turns are all that gravities give; finer angles share nothing.
    auto turn = (uint64_t) (int64_t) std::lround(rotation * 1e6);
    // The glyph fills the low 32 bits and the turn, in millionths of a radian, the high ones: a
    // quarter turn is 1570796. A negative turn wraps to its own value, so opposite turns stay
    // apart.
    return (uint64_t) glyph | (turn << 32);
}

// ---------------------------------------------------------------- drawing

constexpr double kCoordMin = -32768, kCoordMax = 32767;

int device_coord(double v)
{
    // Clamping comes before the cast, so that a huge value cannot overflow int. Halves round up:
    // 2.5 gives 3 and -2.5 gives -2.
    return (int) std::floor(std::clamp(v, kCoordMin, kCoordMax) + 0.5);
}

struct Target {
    Display *display;
    Drawable drawable;
    GC gc;
};

void draw_mask(const Target &t, const GlyphMask &mask, int px, int py)
{
    if (mask.pixmap == None)
        return;
    // With the origin at (100, 50), left 2 and top 12, the mask's corner lands at (102, 38). The
    // clip origin and the rectangle must share that corner, or the ink would be shifted or cut.
    // The clip stays in the GC until x_render_draw_list resets it.
    int left = px + mask.left, top = py - mask.top;
    XSetClipMask(t.display, t.gc, mask.pixmap);
    XSetClipOrigin(t.display, t.gc, left, top);
    XFillRectangle(t.display, t.drawable, t.gc, left, top, (unsigned) mask.width,
                   (unsigned) mask.height);
}

void draw_run(const Target &t, const GlyphRun &run, double x, double y)
{
    if (!run.font)
        return;
    // The face and the masks are the font's: one thread at a time.
    std::lock_guard<std::mutex> guard(run.font->mutex);
    if (!font_face(run.font))
        return;
    XGlyphCache *cache = x_glyph_cache(run.font, t.display);
    for (const PositionedGlyph &g : run.glyphs) {
        double dx = x + g.x / (double) VELTO_SCALE, dy = y + g.y / (double) VELTO_SCALE;
        if (!(dx > kCoordMin && dx < kCoordMax && dy > kCoordMin && dy < kCoordMax))
            continue;
        if (!cache) {
            GlyphMask mask = make_mask(t.display, t.drawable, run.font, g.glyph, run.rotation);
            draw_mask(t, mask, device_coord(dx), device_coord(dy));
            // The GC may still name this pixmap as its clip; the server keeps the storage while it
            // is referenced, and the next mask or the final reset replaces it.
            if (mask.pixmap != None)
                XFreePixmap(t.display, mask.pixmap);
            continue;
        }
        uint64_t key = mask_key(g.glyph, run.rotation);
        auto it = cache->masks.find(key);
        // The mask is made only on a miss. One without a pixmap is stored too, so blank or failing
        // glyphs are not rasterized again on each draw.
        if (it == cache->masks.end())
            it =
                cache->masks
                    .emplace(key, make_mask(t.display, t.drawable, run.font, g.glyph, run.rotation))
                    .first;
        draw_mask(t, it->second, device_coord(dx), device_coord(dy));
    }
}

void draw_decorations(const Target &t, const std::vector<Fill> &fills, double x, double y)
{
    for (const Fill &f : fills) {
        if (f.rect.width <= 0 || f.rect.height <= 0)
            continue;
        double x0 = x + f.rect.x / (double) VELTO_SCALE, y0 = y + f.rect.y / (double) VELTO_SCALE;
        double x1 = x0 + f.rect.width / (double) VELTO_SCALE;
        double y1 = y0 + f.rect.height / (double) VELTO_SCALE;
        // Edges are rounded, not sizes, so fills that share an edge meet without a gap. A line
        // from 10.6 to 11.2 rounds to 11 at both ends and is widened to end at 12.
        int l = device_coord(x0), tp = device_coord(y0), r = device_coord(x1), b = device_coord(y1);
        // A line thinner than a pixel still shows.
        r = std::max(r, l + 1);
        b = std::max(b, tp + 1);
        XFillRectangle(t.display, t.drawable, t.gc, l, tp, (unsigned) (r - l), (unsigned) (b - tp));
    }
}

// One lock covers both look-up and creation, so two threads cannot make two maps for a display.
// The caller gets the registry's pointer, with no reference added.
VeltoFontMap *display_font_map(Display *display)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (DisplayMap &d : r.maps)
        if (d.display == display)
            return d.map;
    VeltoFontMap *map = font_map_new();
    font_map_info(map).display = display;
    r.maps.push_back({display, map});
    return map;
}

} // namespace

// Backgrounds are left out: in the one colour of the GC they would hide
// the text they lie under.
void x_render_draw_list(Display *display, Drawable drawable, GC gc, const DrawList &list, int x,
                        int y)
{
    XGCValues saved;
    XGetGCValues(display, gc, GCClipXOrigin | GCClipYOrigin | GCFillStyle, &saved);
    // A tile or stipple left in the GC would otherwise show in place of the plain foreground.
    XSetFillStyle(display, gc, FillSolid);
    Target t{display, drawable, gc};
    // One colour cannot show a ligature's parts: it is drawn once, whole.
    for (const GlyphRun &run : list.runs)
        if (run.first_part)
            draw_run(t, run, x, y);
    // The last glyph's mask is still set, and would cut the decorations to that glyph's shape.
    XSetClipMask(display, gc, None);
    draw_decorations(t, list.decorations, x, y);
    XSetClipOrigin(display, gc, saved.clip_x_origin, saved.clip_y_origin);
    XSetFillStyle(display, gc, saved.fill_style);
}

} // namespace velto

using namespace velto;

extern "C" {

VeltoFontMap *velto_x_font_map_for_display(Display *display)
{
    g_return_val_if_fail(display != nullptr, nullptr);
    return display_font_map(display);
}

// x and y are whole pixels, not layout units, and the context's matrix is not consulted here.
void velto_x_render_layout(Display *display, Drawable drawable, GC gc, VeltoLayout *layout, int x,
                           int y)
{
    g_return_if_fail(display != nullptr);
    g_return_if_fail(gc != nullptr);
    g_return_if_fail(layout != nullptr);
    x_render_draw_list(display, drawable, gc, layout_draw_list(layout), x, y);
}

// Must be called while the display is still open, because the masks are freed through it. Caches
// are emptied even when the display never had a map.
void velto_x_shutdown_display(Display *display)
{
    g_return_if_fail(display != nullptr);
    Registry &r = registry();
    VeltoFontMap *map = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        for (DisplayMap &d : r.maps)
            if (d.display == display)
                map = d.map;
        std::erase_if(r.maps, [&](const DisplayMap &d) { return d.display == display; });
        // Fonts may outlive the map: their pixmaps must not outlive the display.
        for (XGlyphCache *cache : r.caches) {
            if (cache->display != display)
                continue;
            free_masks(cache);
            // The emptied cache stays with its font, which deletes it later; the NULL stops
            // x_glyph_cache_free from using the display.
            cache->display = nullptr;
        }
    }
    if (!map)
        return;
    font_map_info(map).display = nullptr;
    // Done after the registry's lock is released: if this frees fonts, x_glyph_cache_free takes
    // that lock itself and would deadlock.
    g_object_unref(map);
}

} // extern "C"
