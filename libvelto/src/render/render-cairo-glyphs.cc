// SPDX-License-Identifier: MIT
// Glyphs drawn into cairo image surfaces through masks of our own (see
// render-cairo-glyphs.hh).  Positions and rounding follow cairo's own
// glyph compositing, so the pixels are the ones cairo_show_glyphs gives.
#include "render/render-cairo-glyphs.hh"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velto {

namespace {

// Above this size (pixels per em) a glyph image takes hundreds of
// kilobytes, and cairo would keep thousands of them in its own caches:
// outlines are filled as paths instead (cairo itself does so above 10240),
// other glyphs go through cairo.
constexpr double kMaxMaskedScale = 256;
// Masks of at most this many pixels are cached; larger ones are made per draw.
constexpr size_t kMaxCachedMaskPixels = 128 * 128;
constexpr int kPad = 2; // pixels around the glyph's computed ink
// New glyphs are drawn side by side in strips of at most this width and
// size (a single glyph may exceed them).
constexpr int kMaxStripWidth = 2048;
constexpr long long kMaxStripPixels = 1024 * 1024;
// A batch of runs is composited once its mask would grow past this.
constexpr long long kMaxBatchPixels = 256 * 1024;

// cairo's rounding of device positions: floor(v + 0.5) for |v| < 1e8,
// without the call that std::floor is on x86-64 without SSE4.1.
int round_position(double v)
{
    double t = v + 0.5;
    int i = (int) t;
    return t < i ? i - 1 : i;
}

// A box of device pixels about a glyph origin at (0, 0): [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// The glyph's ink as cairo's metrics give it, in device pixels about its
// origin, kPad pixels around; empty for a glyph without ink.  False when
// the glyph is too big to be masked.
bool ink_box(cairo_scaled_font_t *font, uint32_t glyph, PixelBox &box)
{
    cairo_glyph_t g = {glyph, 0, 0};
    cairo_text_extents_t te;
    cairo_scaled_font_glyph_extents(font, &g, 1, &te);
    box = PixelBox{};
    if (!(te.width > 0 && te.height > 0))
        return true;
    cairo_matrix_t ctm;
    cairo_scaled_font_get_ctm(font, &ctm);
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (double ux : {te.x_bearing, te.x_bearing + te.width})
        for (double uy : {te.y_bearing, te.y_bearing + te.height}) {
            double dx = ux, dy = uy;
            cairo_matrix_transform_distance(&ctm, &dx, &dy);
            x0 = std::min(x0, dx), x1 = std::max(x1, dx);
            y0 = std::min(y0, dy), y1 = std::max(y1, dy);
        }
    if (!(x1 - x0 < 4096 && y1 - y0 < 4096 && std::fabs(x0) < 1e6 && std::fabs(y0) < 1e6))
        return false;
    box.x0 = (int) std::floor(x0) - kPad;
    box.y0 = (int) std::floor(y0) - kPad;
    box.x1 = (int) std::ceil(x1) + kPad;
    box.y1 = (int) std::ceil(y1) + kPad;
    return true;
}

// The coverage of a glyph drawn in white on a clear ARGB surface, its
// box's w x h pixels from data on, rows stride bytes apart, the origin at
// column left, row top: cut down to the inked pixels (the padding around
// the computed ink would otherwise be added into every run for nothing),
// rows pitch bytes apart.  False when a pixel is not plain coverage (the
// same value in all four channels), as a colour or subpixel glyph gives.
bool cut_mask(const unsigned char *data, int stride, int w, int h, int left, int top, GlyphMask &m)
{
    auto pixel = [&](int c, int r) {
        uint32_t p;
        std::memcpy(&p, data + (size_t) r * stride + (size_t) c * 4, 4);
        return p;
    };
    int r0 = h, r1 = -1, c0 = w, c1 = -1;
    for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
            uint32_t p = pixel(c, r);
            if (!p)
                continue;
            if (p != (p >> 24) * 0x01010101u)
                return false;
            r0 = std::min(r0, r), r1 = r;
            c0 = std::min(c0, c), c1 = std::max(c1, c);
        }
    if (r1 < 0)
        return true;
    m.left = left - c0;
    m.top = top - r0;
    m.width = c1 - c0 + 1;
    m.rows = r1 - r0 + 1;
    m.pitch = (m.width + GlyphMask::kMaskBlock - 1) / GlyphMask::kMaskBlock * GlyphMask::kMaskBlock;
    m.coverage.assign((size_t) m.pitch * m.rows, 0);
    for (int r = 0; r < m.rows; r++)
        for (int c = 0; c < m.width; c++)
            m.coverage[(size_t) r * m.pitch + c] = (uint8_t) (pixel(c0 + c, r0 + r) >> 24);
    return true;
}

// A row of glyphs drawn side by side, each in its box: glyphs [begin,
// end) of a list, the rows [top, bottom) about their common baseline.
struct Strip {
    size_t begin = 0, end = 0;
    int width = 0, top = 0, bottom = 0;
};

// Draws a strip of glyphs (boxes[k] for glyphs[k]) and cuts their masks
// out of it.
bool draw_strip(cairo_scaled_font_t *font, const uint32_t *glyphs, const PixelBox *boxes,
                const Strip &strip, std::vector<std::unique_ptr<GlyphMask>> &masks)
{
    cairo_matrix_t ctm, inverse;
    cairo_scaled_font_get_ctm(font, &ctm);
    ctm.x0 = ctm.y0 = 0;
    inverse = ctm;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
        return false;
    // Each origin on a whole device pixel: cairo rounds the glyph's
    // position there, so the pixels are those of the glyph drawn alone.
    std::vector<cairo_glyph_t> placed;
    std::vector<int> columns;
    for (size_t k = strip.begin, x = 0; k < strip.end; k++) {
        if (boxes[k].empty())
            continue;
        double ux = (double) ((int) x - boxes[k].x0), uy = -strip.top;
        cairo_matrix_transform_distance(&inverse, &ux, &uy);
        placed.push_back({glyphs[k], ux, uy});
        columns.push_back((int) x);
        x += boxes[k].x1 - boxes[k].x0;
    }
    cairo_surface_t *surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, strip.width, strip.bottom - strip.top);
    cairo_t *cr = cairo_create(surface);
    cairo_set_matrix(cr, &ctm);
    cairo_set_scaled_font(cr, font);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_glyphs(cr, placed.data(), (int) placed.size());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    bool plain = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (size_t k = strip.begin, n = 0; plain && k < strip.end; k++) {
        const PixelBox &b = boxes[k];
        if (b.empty())
            continue;
        plain = cut_mask(data + (size_t) (b.y0 - strip.top) * stride + (size_t) columns[n++] * 4,
                         stride, b.x1 - b.x0, b.y1 - b.y0, -b.x0, -b.y0, *masks[k]);
    }
    cairo_surface_destroy(surface);
    return plain;
}

// dst += src, saturating, in a form compilers turn into vector adds.
void add_saturated(uint8_t *dst, const uint8_t *src, int n)
{
    for (int i = 0; i < n; i++) {
        uint8_t sum = (uint8_t) (dst[i] + src[i]);
        dst[i] = sum < dst[i] ? 255 : sum;
    }
}

// The same for n a multiple of GlyphMask::kMaskBlock: glyph rows are a few
// bytes wide, too short for the compiler's vector loops.
void add_saturated_blocks(uint8_t *dst, const uint8_t *src, int n)
{
#if defined(__SSE2__)
    for (int i = 0; i < n; i += GlyphMask::kMaskBlock) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i), _mm_adds_epu8(a, b));
    }
#else
    add_saturated(dst, src, n);
#endif
}

size_t slot_of(uint32_t glyph)
{
    return (size_t) (glyph * 0x9E3779B1u);
}

// The glyphs' coverage added into one mask over the box [x0, x1) x [y0,
// y1) of target pixels, as cairo composites a run, and cr's source masked
// with it.
void composite(cairo_t *cr, const std::vector<PlacedMask> &placed, int bx0, int by0, int bx1,
               int by1)
{
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(cairo_get_group_target(cr), &ox, &oy);
    const int w = bx1 - bx0, h = by1 - by0;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
    // A mask row placed whole may spill its zero padding past the last row.
    std::vector<uint8_t> run((size_t) stride * h + GlyphMask::kMaskBlock, 0);
    for (const PlacedMask &p : placed) {
        const GlyphMask &m = *p.mask;
        int r0 = std::max(0, by0 - p.y), r1 = std::min(m.rows, by1 - p.y);
        int c0 = std::max(0, bx0 - p.x), c1 = std::min(m.width, bx1 - p.x);
        const uint8_t *src = m.coverage.data() + (size_t) r0 * m.pitch;
        uint8_t *dst = run.data() + (size_t) (p.y + r0 - by0) * stride + (p.x - bx0);
        if (c0 == 0 && c1 == m.width) {
            for (int r = r0; r < r1; r++, src += m.pitch, dst += stride)
                add_saturated_blocks(dst, src, m.pitch);
        } else {
            for (int r = r0; r < r1; r++, src += m.pitch, dst += stride)
                add_saturated(dst + c0, src + c0, c1 - c0);
        }
    }
    cairo_surface_t *surface =
        cairo_image_surface_create_for_data(run.data(), CAIRO_FORMAT_A8, w, h, stride);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_mask_surface(cr, surface, bx0 - ox, by0 - oy);
    cairo_restore(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
}

// Whether a and b paint every pixel alike: one pattern, or one solid colour.
bool same_source(cairo_pattern_t *a, cairo_pattern_t *b)
{
    if (a == b)
        return true;
    double ar, ag, ab, aa, br, bg, bb, ba;
    return cairo_pattern_get_rgba(a, &ar, &ag, &ab, &aa) == CAIRO_STATUS_SUCCESS &&
           cairo_pattern_get_rgba(b, &br, &bg, &bb, &ba) == CAIRO_STATUS_SUCCESS && ar == br &&
           ag == bg && ab == bb && aa == ba;
}

} // namespace

GlyphMasks::GlyphMasks(cairo_scaled_font_t *font, bool outlines)
    : font_(font), outlines_(outlines), slots_(new std::atomic<const GlyphMask *>[kSlots])
{
    for (size_t i = 0; i < kSlots; i++)
        slots_[i].store(nullptr, std::memory_order_relaxed);
}

std::mutex &cairo_glyph_lock()
{
    static std::mutex lock;
    return lock;
}

bool render_glyph_masks(cairo_scaled_font_t *font, const uint32_t *glyphs, size_t n,
                        std::vector<std::unique_ptr<GlyphMask>> &masks)
{
    // cairo 1.16 loads a new glyph from its font twice whatever the order
    // (show_glyphs asks for its metrics before its image), so the metrics
    // come first and give each glyph's box.
    std::vector<PixelBox> boxes(n);
    masks.clear();
    for (size_t i = 0; i < n; i++) {
        if (!ink_box(font, glyphs[i], boxes[i]))
            return false;
        masks.push_back(std::make_unique<GlyphMask>());
        masks.back()->glyph = glyphs[i];
    }
    for (size_t i = 0; i < n;) {
        Strip strip;
        strip.begin = i;
        for (; i < n; i++) {
            const PixelBox &b = boxes[i];
            if (b.empty())
                continue;
            int width = strip.width + (b.x1 - b.x0);
            int top = std::min(strip.top, b.y0), bottom = std::max(strip.bottom, b.y1);
            if (strip.width > 0 &&
                (width > kMaxStripWidth || (long long) width * (bottom - top) > kMaxStripPixels))
                break;
            strip.width = width, strip.top = top, strip.bottom = bottom;
        }
        strip.end = i;
        if (strip.width > 0 && !draw_strip(font, glyphs, boxes.data(), strip, masks))
            return false;
    }
    return true;
}

const GlyphMask *GlyphMasks::find(uint32_t glyph) const
{
    for (size_t i = 0, s = slot_of(glyph); i < kProbes; i++, s++) {
        const GlyphMask *m = slots_[s & (kSlots - 1)].load(std::memory_order_acquire);
        if (!m)
            return nullptr;
        if (m->glyph == glyph)
            return m;
    }
    return nullptr;
}

// Renders the masks of glyphs (sorted, without repeats) not cached yet,
// all at once, into the cache or (once it is full) into transient for
// this draw, and points made[i] at glyphs[i]'s; false when a glyph is
// not plain coverage (then the whole font goes through cairo from now on).
// cairo renders them outside the lock (its drawing context, destroyed
// there, holds references to the font): two threads that miss the same
// glyph both render it and the first stored wins.
bool GlyphMasks::render(const std::vector<uint32_t> &glyphs,
                        std::vector<std::unique_ptr<GlyphMask>> &transient,
                        std::vector<const GlyphMask *> &made)
{
    if (!plain_.load(std::memory_order_relaxed))
        return false;
    made.assign(glyphs.size(), nullptr);
    std::vector<uint32_t> missing;
    for (size_t i = 0; i < glyphs.size(); i++)
        if (!(made[i] = find(glyphs[i])))
            missing.push_back(glyphs[i]);
    std::vector<std::unique_ptr<GlyphMask>> masks;
    bool rendered;
    {
        std::lock_guard<std::mutex> glyphs_guard(cairo_glyph_lock());
        rendered = render_glyph_masks(font_, missing.data(), missing.size(), masks);
    }
    if (!rendered) {
        plain_.store(false, std::memory_order_relaxed);
        return false;
    }
    std::lock_guard<std::mutex> guard(mutex_);
    for (size_t i = 0, k = 0; i < glyphs.size(); i++) {
        if (made[i])
            continue;
        std::unique_ptr<GlyphMask> &mask = masks[k++];
        if ((made[i] = find(glyphs[i])))
            continue; // stored meanwhile
        if (owned_.size() < kMaxCached &&
            (size_t) mask->width * mask->rows <= kMaxCachedMaskPixels) {
            for (size_t p = 0, s = slot_of(glyphs[i]); p < kProbes; p++, s++) {
                auto &slot = slots_[s & (kSlots - 1)];
                if (slot.load(std::memory_order_relaxed))
                    continue;
                owned_.push_back(std::move(mask));
                slot.store(owned_.back().get(), std::memory_order_release);
                made[i] = owned_.back().get();
                break;
            }
        }
        if (!made[i]) {
            transient.push_back(std::move(mask));
            made[i] = transient.back().get();
        }
    }
    return true;
}

bool GlyphMasks::show(cairo_t *cr, const cairo_glyph_t *glyphs, int n, MaskBatch *batch)
{
    cairo_surface_t *target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    double sx = 1, sy = 1, ox = 0, oy = 0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    // Huge glyphs are filled also on a scaled target: cairo would render
    // them through FreeType, whose rasterizer fails on some above a
    // thousand pixels (and leaves cr in an error state, all later drawing lost).
    cairo_matrix_t scale;
    cairo_scaled_font_get_scale_matrix(font_, &scale);
    if (!(std::hypot(sx * scale.xx, sy * scale.yx) <= kMaxMaskedScale &&
          std::hypot(sx * scale.xy, sy * scale.yy) <= kMaxMaskedScale)) {
        if (!outlines_)
            return false;
        if (batch)
            batch->flush(cr);
        cairo_set_scaled_font(cr, font_);
        cairo_new_path(cr);
        {
            std::lock_guard<std::mutex> glyphs_guard(cairo_glyph_lock());
            cairo_glyph_path(cr, glyphs, n);
        }
        cairo_fill(cr);
        return true;
    }
    if (sx != 1 || sy != 1 || ox != std::floor(ox) || oy != std::floor(oy))
        return false;
    cairo_matrix_t ctm, font_ctm;
    cairo_get_matrix(cr, &ctm);
    cairo_scaled_font_get_ctm(font_, &font_ctm);
    if (ctm.xx != font_ctm.xx || ctm.xy != font_ctm.xy || ctm.yx != font_ctm.yx ||
        ctm.yy != font_ctm.yy)
        return false;

    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    if (!plain_.load(std::memory_order_relaxed))
        return false;
    const bool translation = ctm.xx == 1 && ctm.yx == 0 && ctm.xy == 0 && ctm.yy == 1;
    auto position = [&](int i, double &dx, double &dy) {
        dx = glyphs[i].x, dy = glyphs[i].y;
        if (translation) {
            dx += ctm.x0;
            dy += ctm.y0;
        } else {
            cairo_matrix_transform_point(&ctm, &dx, &dy);
        }
        return std::fabs(dx) < 1e8 && std::fabs(dy) < 1e8;
    };
    std::vector<std::unique_ptr<GlyphMask>> transient;
    std::vector<uint32_t> missing; // sorted
    std::vector<const GlyphMask *> made;
    std::vector<PlacedMask> placed;
    placed.reserve((size_t) n);
    int bx0 = width, by0 = height, bx1 = 0, by1 = 0;
    for (int i = 0; i < n; i++) {
        double dx, dy;
        if (!position(i, dx, dy))
            continue;
        const uint32_t glyph = (uint32_t) glyphs[i].index;
        const GlyphMask *mask = find(glyph);
        if (!mask) {
            // The first glyph without a cached mask: it and those after it
            // are rendered together, in one call into cairo (each call
            // costs more than rendering a small glyph).
            if (missing.empty()) {
                missing.push_back(glyph);
                for (int j = i + 1; j < n; j++) {
                    double jx, jy;
                    if (position(j, jx, jy) && !find((uint32_t) glyphs[j].index))
                        missing.push_back((uint32_t) glyphs[j].index);
                }
                std::sort(missing.begin(), missing.end());
                missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
                // A colour or subpixel glyph: the whole run goes through
                // cairo (nothing is drawn yet).
                if (!render(missing, transient, made))
                    return false;
            }
            auto at = std::lower_bound(missing.begin(), missing.end(), glyph);
            mask = made[(size_t) (at - missing.begin())];
        }
        if (mask->width == 0 || mask->rows == 0)
            continue;
        int x = round_position(dx) - mask->left + (int) ox;
        int y = round_position(dy) - mask->top + (int) oy;
        if (x >= width || y >= height || x + mask->width <= 0 || y + mask->rows <= 0)
            continue;
        bx0 = std::min(bx0, std::max(x, 0));
        by0 = std::min(by0, std::max(y, 0));
        bx1 = std::max(bx1, std::min(x + mask->width, width));
        by1 = std::max(by1, std::min(y + mask->rows, height));
        placed.push_back({mask, x, y});
    }
    if (placed.empty() || bx1 <= bx0 || by1 <= by0)
        return true;

    if (batch)
        batch->add(cr, placed, transient, bx0, by0, bx1, by1);
    else
        composite(cr, placed, bx0, by0, bx1, by1);
    return true;
}

MaskBatch::~MaskBatch()
{
    if (source_)
        cairo_pattern_destroy(source_);
}

void MaskBatch::add(cairo_t *cr, std::vector<PlacedMask> &placed,
                    std::vector<std::unique_ptr<GlyphMask>> &transient, int x0, int y0, int x1,
                    int y1)
{
    cairo_pattern_t *source = cairo_get_source(cr);
    if (source_) {
        bool joins = same_source(source_, source);
        for (size_t i = 0; joins && i < boxes_.size(); i += 4)
            joins = x1 <= boxes_[i] || boxes_[i + 2] <= x0 || y1 <= boxes_[i + 1] ||
                    boxes_[i + 3] <= y0;
        // A paragraph's runs would make one mask as large as the paragraph.
        long long w = std::max(x1_, x1) - std::min(x0_, x0);
        long long h = std::max(y1_, y1) - std::min(y0_, y0);
        if (!joins || w * h > kMaxBatchPixels)
            flush(cr);
    }
    if (!source_) {
        source_ = cairo_pattern_reference(source);
        x0_ = x0, y0_ = y0, x1_ = x1, y1_ = y1;
    }
    x0_ = std::min(x0_, x0), y0_ = std::min(y0_, y0);
    x1_ = std::max(x1_, x1), y1_ = std::max(y1_, y1);
    boxes_.insert(boxes_.end(), {x0, y0, x1, y1});
    placed_.insert(placed_.end(), placed.begin(), placed.end());
    for (auto &m : transient)
        transient_.push_back(std::move(m));
}

void MaskBatch::flush(cairo_t *cr)
{
    if (!source_)
        return;
    cairo_save(cr);
    cairo_set_source(cr, source_);
    composite(cr, placed_, x0_, y0_, x1_, y1_);
    cairo_restore(cr);
    cairo_pattern_destroy(source_);
    source_ = nullptr;
    placed_.clear();
    transient_.clear();
    boxes_.clear();
}

} // namespace velto
