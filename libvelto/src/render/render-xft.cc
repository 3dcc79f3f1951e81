// SPDX-License-Identifier: MIT
// The Xft binding: fonts opened as XftFonts per display, glyphs drawn with
// XftDrawGlyphSpec and fills with XftDrawRect.
//
// Threads.  Xft keeps process-wide state without locks of its own (its
// display list, reordered on every look-up; the FreeType faces its fonts
// of one file share; its memory accounting), so the binding makes every
// Xft call under one lock, xft_lock().  Locks, in the order they may be
// taken: xft_lock, a font's mutex, the registry's, then Xlib's display
// lock (inside Xlib calls).  A font is never freed under xft_lock (its
// last reference goes from a layout or a font map cache, outside it).
// Callers making Xft calls of their own while threads draw (XftDrawCreate)
// keep them from running at the same time.
#include <velto/velto-xft.h>

#include "base/holders.hh"
#include "render/render-raster.hh"
#include "render/render-xft.hh"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <X11/Xutil.h>
#include <fontconfig/fcfreetype.h>
#include FT_MULTIPLE_MASTERS_H

namespace velto {

namespace {

// ------------------------------------------------------------ registry

std::mutex &xft_lock()
{
    static std::mutex lock;
    return lock;
}

// The XftFonts one font opened on one display, one per glyph transform.
struct XftFontCache {
    struct Entry {
        double xx, xy, yx, yy;
        XftFont *font;
        FT_Face face; // of a variable font: the face it draws from (owned), else NULL
    };
    Display *display; // NULL once the display has been shut down
    std::vector<Entry> fonts;
    std::shared_ptr<FtLibrary> library; // the faces' (FreeType wants them freed under its lock)
};

// Frees a face of the font map's FreeType library.
void done_face(FtLibrary *library, FT_Face face)
{
    if (!face)
        return;
    std::lock_guard<std::mutex> guard(library->mutex);
    FT_Done_Face(face);
}

struct DisplayMap {
    Display *display;
    int screen;
    VeltoFontMap *map;
};

// The font maps of every display and screen, and every live font cache,
// so that shutting a display down closes its fonts before the display goes.
struct Registry {
    std::mutex lock;
    std::vector<DisplayMap> maps;
    std::vector<XftFontCache *> caches;
};

Registry &registry()
{
    static Registry r;
    return r;
}

void close_fonts(XftFontCache *cache)
{
    for (const XftFontCache::Entry &e : cache->fonts) {
        XftFontClose(cache->display, e.font);
        done_face(cache->library.get(), e.face);
    }
    cache->fonts.clear();
}

void xft_font_cache_free(void *data)
{
    auto *cache = static_cast<XftFontCache *>(data);
    {
        Registry &r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        std::erase(r.caches, cache);
    }
    if (cache->display) {
        std::lock_guard<std::mutex> guard(xft_lock());
        close_fonts(cache);
    }
    delete cache;
}

// The font's cache for display, or NULL when the font's slot belongs to
// another binding or to another display.
XftFontCache *xft_font_cache(Font *font, Display *display)
{
    if (!font->render_data) {
        auto *cache = new XftFontCache{display, {}, font->library};
        Registry &r = registry();
        std::lock_guard<std::mutex> guard(r.lock);
        r.caches.push_back(cache);
        font->render_data = cache;
        font->render_data_free = xft_font_cache_free;
    }
    if (font->render_data_free != xft_font_cache_free)
        return nullptr;
    auto *cache = static_cast<XftFontCache *>(font->render_data);
    return cache->display == display ? cache : nullptr;
}

// ---------------------------------------------------------------- fonts

// Xft reads no variation coordinates from a pattern, but it draws from a
// FreeType face given in one: a variable font gets a face of its own with
// the font's coordinates (Xft sets the face's size and transform, so it
// cannot share the font's face).  NULL for other fonts or on failure.
FT_Face variation_face(const Font *font)
{
    if (font->variations.empty() || !font->face || !font->face->glyph)
        return nullptr;
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> guard(font->library->mutex);
        if (FT_New_Face(font->library->library, font->file.c_str(), font->index, &face) != 0)
            return nullptr;
    }
    FT_MM_Var *mm = nullptr;
    if (FT_Get_MM_Var(face, &mm) == 0) {
        std::vector<FT_Fixed> coords(mm->num_axis);
        if (FT_Get_Var_Design_Coordinates(font->face, mm->num_axis, coords.data()) == 0)
            FT_Set_Var_Design_Coordinates(face, mm->num_axis, coords.data());
        FT_Done_MM_Var(face->glyph->library, mm);
    }
    return face;
}

XftFont *open_font(Display *display, const Font *font, const VeltoMatrix &gm, FT_Face *face)
{
    PatternPtr pattern(font->pattern ? FcPatternDuplicate(font->pattern) : FcPatternCreate());
    if (!font->pattern) {
        FcPatternAddString(pattern.get(), FC_FILE, (const FcChar8 *) font->file.c_str());
        FcPatternAddInteger(pattern.get(), FC_INDEX, font->index);
    }
    FacePtr own(variation_face(font));
    if (own) {
        own.get_deleter().library_lock = &font->library->mutex;
        // Xft prefers the file to the face.
        FcPatternDel(pattern.get(), FC_FILE);
        FcPatternAddFTFace(pattern.get(), FC_FT_FACE, own.get());
    }
    FcPatternDel(pattern.get(), FC_PIXEL_SIZE);
    FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, font->size_px);
    FcPatternDel(pattern.get(), FC_MATRIX);
    // Xft draws a bitmap font's strike as it is: its matrix scales it.
    const double k = font->strike_scale;
    if (!(gm.xx * k == 1 && gm.xy == 0 && gm.yx == 0 && gm.yy * k == 1)) {
        // fontconfig's matrix works in FreeType's y-up glyph space.
        FcMatrix fm = {gm.xx * k, -gm.xy * k, -gm.yx * k, gm.yy * k};
        FcPatternAddMatrix(pattern.get(), FC_MATRIX, &fm);
    }
    XftFont *xft = XftFontOpenPattern(display, pattern.get());
    *face = nullptr;
    if (!xft)
        return nullptr;
    // The font owns the pattern now; the caller the face.
    pattern.release();
    *face = own.release();
    return xft;
}

XftFont *cached_font(XftFontCache *cache, const Font *font, const VeltoMatrix &gm)
{
    for (const XftFontCache::Entry &e : cache->fonts)
        if (e.xx == gm.xx && e.xy == gm.xy && e.yx == gm.yx && e.yy == gm.yy)
            return e.font;
    FT_Face face = nullptr;
    XftFont *xft = open_font(cache->display, font, gm, &face);
    if (xft)
        cache->fonts.push_back({gm.xx, gm.xy, gm.yx, gm.yy, xft, face});
    return xft;
}

// --------------------------------------------------------------- colours

guint16 scale16(guint16 v, guint16 alpha)
{
    return (guint16) ((guint32) v * alpha / 65535);
}

// The colour of a run or fill: its own (premultiplied, as RENDER wants it)
// or the caller's with the paint's alpha applied to all four channels.
XRenderColor paint_color(const Paint &paint, const XRenderColor &base)
{
    if (paint.has_color)
        return XRenderColor{scale16(paint.color.red, paint.alpha),
                            scale16(paint.color.green, paint.alpha),
                            scale16(paint.color.blue, paint.alpha), paint.alpha};
    return XRenderColor{scale16(base.red, paint.alpha), scale16(base.green, paint.alpha),
                        scale16(base.blue, paint.alpha), scale16(base.alpha, paint.alpha)};
}

// An XftColor for paint, with a pixel value for servers without RENDER.
class PaintColor {
public:
    PaintColor(XftDraw *draw, const XftColor *base, const Paint &paint) : draw_(draw)
    {
        color_ = *base;
        if (!paint.has_color && paint.alpha == 65535)
            return;
        XRenderColor rc = paint_color(paint, base->color);
        Visual *visual = XftDrawVisual(draw);
        if (paint.has_color && visual &&
            XftColorAllocValue(XftDrawDisplay(draw), visual, XftDrawColormap(draw), &rc, &color_))
            allocated_ = true;
        color_.color = rc;
    }
    ~PaintColor()
    {
        if (allocated_)
            XftColorFree(XftDrawDisplay(draw_), XftDrawVisual(draw_), XftDrawColormap(draw_),
                         &color_);
    }
    PaintColor(const PaintColor &) = delete;
    PaintColor &operator=(const PaintColor &) = delete;
    const XftColor *get() const { return &color_; }

private:
    XftDraw *draw_;
    XftColor color_;
    bool allocated_ = false;
};

// ---------------------------------------------------------------- drawing

// X coordinates are 16-bit: anything beyond is off every drawable.
constexpr double kCoordMin = -32768, kCoordMax = 32767;

int device_coord(double v)
{
    return (int) std::floor(std::clamp(v, kCoordMin, kCoordMax) + 0.5);
}

void fill_span(XftDraw *draw, const XftColor *color, double x0, double y0, double x1, double y1)
{
    int l = device_coord(x0), t = device_coord(y0), r = device_coord(x1), b = device_coord(y1);
    // A line thinner than a pixel still shows.
    if (r == l && x1 > x0)
        r = l + 1;
    if (b == t && y1 > y0)
        b = t + 1;
    if (r > l && b > t)
        XftDrawRect(draw, color, l, t, (unsigned) (r - l), (unsigned) (b - t));
}

void fill_quad(XftDraw *draw, const XftColor *color, const Quad &q)
{
    double x0, y0, x1, y1;
    quad_bounds(q, &x0, &y0, &x1, &y1);
    if (quad_is_axis_aligned(q)) {
        fill_span(draw, color, x0, y0, x1, y1);
        return;
    }
    int top = device_coord(y0), bottom = device_coord(y1);
    for (int row = top; row < bottom; row++) {
        double a, b;
        if (quad_row_span(q, row + 0.5, &a, &b))
            fill_span(draw, color, a, row, b, row + 1);
    }
}

void draw_fills(XftDraw *draw, const XftColor *color, const std::vector<Fill> &fills,
                const VeltoMatrix &m, double x, double y)
{
    for (const Fill &f : fills) {
        if (f.rect.width <= 0 || f.rect.height <= 0)
            continue;
        PaintColor c(draw, color, f.paint);
        fill_quad(draw, c.get(), transform_rect(m, x, y, f.rect));
    }
}

void glyph_specs(const GlyphRun &run, const VeltoMatrix &m, double x, double y,
                 std::vector<XftGlyphSpec> &specs)
{
    specs.clear();
    for (const PositionedGlyph &g : run.glyphs) {
        double dx, dy;
        matrix_apply(m, x + g.x / (double) VELTO_SCALE, y + g.y / (double) VELTO_SCALE, &dx, &dy);
        if (!(dx > kCoordMin && dx < kCoordMax && dy > kCoordMin && dy < kCoordMax))
            continue;
        specs.push_back({(FT_UInt) g.glyph, (short) device_coord(dx), (short) device_coord(dy)});
    }
}

// The device region of a part of a ligature: its stretch of x (user
// space) across the glyphs' whole height, under m.  The open sides stop a
// few ems past the glyphs, where no ink reaches.  NULL when the run has
// no glyphs.
Region part_region(const GlyphRun &run, const VeltoMatrix &m, double x, double y)
{
    if (run.glyphs.empty() || !run.font)
        return nullptr;
    const int64_t em = (int64_t) (std::max(run.font->size_px, 1.0) * 8 * VELTO_SCALE);
    int64_t lo = INT64_MAX, hi = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    for (const PositionedGlyph &g : run.glyphs) {
        lo = std::min<int64_t>(lo, g.x);
        hi = std::max<int64_t>(hi, g.x);
        top = std::min<int64_t>(top, g.y);
        bottom = std::max<int64_t>(bottom, g.y);
    }
    const int64_t x0 = std::max<int64_t>(run.clip_x0, lo - em);
    const int64_t x1 = std::min<int64_t>(run.clip_x1, hi + em);
    auto unit = [](int64_t v) { return (int) std::clamp<int64_t>(v, -(INT_MAX / 4), INT_MAX / 4); };
    VeltoRectangle rect = {unit(x0), unit(top - em), unit(x1 - x0), unit(bottom - top + 2 * em)};
    if (rect.width <= 0)
        return XCreateRegion();
    Quad q = transform_rect(m, x, y, rect);
    // Corners off the coordinate range are pulled onto it: the glyphs
    // drawn lie inside it anyway.
    XPoint points[4];
    for (int i = 0; i < 4; i++)
        points[i] = {(short) device_coord(q.x[i]), (short) device_coord(q.y[i])};
    return XPolygonRegion(points, 4, WindingRule);
}

// Xft rasterizes each glyph whole: a glyph beyond this many pixels across
// is a mistake of size or matrix that would exhaust memory, not text.
bool glyph_size_drawable(double size_px, const VeltoMatrix &gm)
{
    double scale = std::max(std::hypot(gm.xx, gm.yx), std::hypot(gm.xy, gm.yy));
    return size_px * scale < 8192.0;
}

// Colour glyphs keep their colours; only the alpha of the run (or of the
// caller's colour) reaches them.
guint16 colour_glyph_alpha(const XftColor *base, const Paint &paint)
{
    return paint.has_color ? paint.alpha : scale16(base->color.alpha, paint.alpha);
}

// RENDER calls, weak like XRenderQueryExtension below: Xft brings the
// library in.
#pragma weak XRenderFindStandardFormat
#pragma weak XRenderCreatePicture
#pragma weak XRenderFreePicture
#pragma weak XRenderCreateSolidFill
#pragma weak XRenderFillRectangle
#pragma weak XRenderComposite

// Xft composites colour glyphs as they are, so a faded run is drawn into
// a transparent layer first and the layer over the target through a mask
// of the alpha.  False when the target has no RENDER picture.
bool draw_faded(XftDraw *draw, XftFont *font, const std::vector<XftGlyphSpec> &specs, guint16 alpha)
{
    Display *dpy = XftDrawDisplay(draw);
    Picture target = XftDrawPicture(draw);
    if (!target || !XRenderFindStandardFormat || !XRenderCreatePicture || !XRenderComposite ||
        !XRenderCreateSolidFill || !XRenderFillRectangle || !XRenderFreePicture)
        return false;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const XftGlyphSpec &g : specs) {
        XGlyphInfo info;
        XftGlyphExtents(dpy, font, &g.glyph, 1, &info);
        x0 = std::min(x0, g.x - info.x);
        y0 = std::min(y0, g.y - info.y);
        x1 = std::max(x1, g.x - info.x + (int) info.width);
        y1 = std::max(y1, g.y - info.y + (int) info.height);
    }
    if (x1 <= x0 || y1 <= y0)
        return true;
    XRenderPictFormat *argb = XRenderFindStandardFormat(dpy, PictStandardARGB32);
    if (!argb || (double) (x1 - x0) * (y1 - y0) > 64.0 * 1024 * 1024)
        return false;
    Pixmap pixmap =
        XCreatePixmap(dpy, DefaultRootWindow(dpy), (unsigned) (x1 - x0), (unsigned) (y1 - y0), 32);
    Picture layer = XRenderCreatePicture(dpy, pixmap, argb, 0, nullptr);
    XRenderColor clear = {0, 0, 0, 0}, opaque = {0, 0, 0, 65535}, fade = {0, 0, 0, alpha};
    XRenderFillRectangle(dpy, PictOpSrc, layer, &clear, 0, 0, (unsigned) (x1 - x0),
                         (unsigned) (y1 - y0));
    Picture ink = XRenderCreateSolidFill(dpy, &opaque);
    std::vector<XftGlyphSpec> shifted = specs;
    for (XftGlyphSpec &g : shifted) {
        g.x = (short) (g.x - x0);
        g.y = (short) (g.y - y0);
    }
    XftGlyphSpecRender(dpy, PictOpOver, ink, font, layer, 0, 0, shifted.data(),
                       (int) shifted.size());
    Picture mask = XRenderCreateSolidFill(dpy, &fade);
    XRenderComposite(dpy, PictOpOver, layer, mask, target, 0, 0, 0, 0, x0, y0, (unsigned) (x1 - x0),
                     (unsigned) (y1 - y0));
    XRenderFreePicture(dpy, mask);
    XRenderFreePicture(dpy, ink);
    XRenderFreePicture(dpy, layer);
    XFreePixmap(dpy, pixmap);
    return true;
}

void draw_run(XftDraw *draw, const XftColor *color, const GlyphRun &run, const VeltoMatrix &m,
              double x, double y, std::vector<XftGlyphSpec> &specs)
{
    if (!run.font || run.glyphs.empty() || !(run.font->size_px > 0))
        return;
    Display *display = XftDrawDisplay(draw);
    VeltoMatrix gm = glyph_matrix(m, run.rotation);
    if (!glyph_matrix_usable(gm) || !glyph_size_drawable(run.font->size_px, gm))
        return;
    XftFontCache *cache = nullptr;
    FT_Face face = nullptr;
    XftFont *font = nullptr;
    {
        std::lock_guard<std::mutex> guard(run.font->mutex);
        cache = xft_font_cache(run.font, display);
        font = cache ? cached_font(cache, run.font, gm) : open_font(display, run.font, gm, &face);
    }
    if (!font)
        return;
    glyph_specs(run, m, x, y, specs);
    guint16 alpha = run.font->color ? colour_glyph_alpha(color, run.paint) : 65535;
    if (alpha < 65535 && !specs.empty() && draw_faded(draw, font, specs, alpha)) {
        // drawn through a layer
    } else {
        PaintColor c(draw, color, run.paint);
        if (!specs.empty())
            XftDrawGlyphSpec(draw, c.get(), font, specs.data(), (int) specs.size());
    }
    if (!cache) {
        XftFontClose(display, font);
        done_face(run.font->library.get(), face);
    }
}

// Xft frees the glyph sets of fonts nobody holds from its close-display
// hook.  Hooks run newest first, and Xft registers its own before it first
// asks for RENDER, so RENDER's hook has already dropped its record of the
// display by then: the glyph-set requests make it record the closing
// display afresh, and a display opened later at the same address inherits
// that stale record and fails.  Asking for RENDER before Xft first sees
// the display puts the hooks in the working order.  Weak, so that the
// binding needs no direct link to libXrender (Xft brings it in).
#pragma weak XRenderQueryExtension

void register_render_first(Display *display)
{
    int event_base, error_base;
    if (XRenderQueryExtension)
        XRenderQueryExtension(display, &event_base, &error_base);
}

DisplayMap *find_map(Registry &r, Display *display, int screen)
{
    for (DisplayMap &d : r.maps)
        if (d.display == display && d.screen == screen)
            return &d;
    return nullptr;
}

VeltoFontMap *display_font_map(Display *display, int screen)
{
    Registry &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (DisplayMap *d = find_map(r, display, screen))
        return d->map;
    register_render_first(display);
    VeltoFontMap *map = font_map_new();
    FontMapInfo &info = font_map_info(map);
    info.display = display;
    info.screen = screen;
    r.maps.push_back({display, screen, map});
    return map;
}

} // namespace

void xft_render_draw_list(XftDraw *draw, const XftColor *color, const DrawList &list,
                          const VeltoMatrix &matrix, int x, int y)
{
    double ux = x / (double) VELTO_SCALE, uy = y / (double) VELTO_SCALE;
    std::vector<XftGlyphSpec> specs;
    std::lock_guard<std::mutex> guard(xft_lock());
    draw_fills(draw, color, list.backgrounds, matrix, ux, uy);
    for (const GlyphRun &run : list.runs) {
        if (!run.clipped) {
            draw_run(draw, color, run, matrix, ux, uy, specs);
            continue;
        }
        Region clip = part_region(run, matrix, ux, uy);
        if (!clip)
            continue;
        XftDrawSetClip(draw, clip);
        draw_run(draw, color, run, matrix, ux, uy, specs);
        XftDrawSetClip(draw, nullptr);
        XDestroyRegion(clip);
    }
    draw_fills(draw, color, list.decorations, matrix, ux, uy);
}

} // namespace velto

using namespace velto;

extern "C" {

VeltoFontMap *velto_xft_get_font_map(Display *display, int screen)
{
    g_return_val_if_fail(display != nullptr, nullptr);
    return display_font_map(display, screen);
}

void velto_xft_set_default_substitute(Display *display, int screen, VeltoSubstituteFunc func,
                                      gpointer data, GDestroyNotify notify)
{
    g_return_if_fail(display != nullptr);
    font_map_set_substitute(display_font_map(display, screen), func, data, notify);
}

void velto_xft_shutdown_display(Display *display, int screen)
{
    g_return_if_fail(display != nullptr);
    Registry &r = registry();
    VeltoFontMap *map = nullptr;
    {
        std::lock_guard<std::mutex> xft(xft_lock());
        std::lock_guard<std::mutex> guard(r.lock);
        DisplayMap *d = find_map(r, display, screen);
        if (!d)
            return;
        map = d->map;
        std::erase_if(r.maps, [&](const DisplayMap &m) { return m.map == map; });
        bool display_in_use = std::any_of(r.maps.begin(), r.maps.end(), [&](const DisplayMap &m) {
            return m.display == display;
        });
        // Fonts may outlive the map (a layout can still hold it): their
        // XftFonts must not outlive the display.
        for (XftFontCache *cache : r.caches) {
            if (cache->display != display || display_in_use)
                continue;
            close_fonts(cache);
            cache->display = nullptr;
        }
    }
    font_map_info(map).display = nullptr;
    g_object_unref(map);
}

void velto_xft_render_layout(XftDraw *draw, XftColor *color, VeltoLayout *layout, int x, int y)
{
    g_return_if_fail(draw != nullptr);
    g_return_if_fail(color != nullptr);
    g_return_if_fail(layout != nullptr);
    const DrawList &list = layout_draw_list(layout);
    VeltoMatrix m = render_matrix(velto_layout_get_context(layout));
    xft_render_draw_list(draw, color, list, m, x, y);
}

} // extern "C"
