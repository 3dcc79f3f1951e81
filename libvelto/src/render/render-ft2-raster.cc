// SPDX-License-Identifier: MIT
// Matrix, glyph rasterizing and fill geometry shared by the bindings.
#include "render/render-raster.hh"

#include <cmath>
#include <cstring>

#include FT_OUTLINE_H

namespace velto {

namespace {

// Glyph images larger than this many pixels are not drawn: a matrix or a
// size that blows one glyph up to this is a mistake, not text.
constexpr double kMaxGlyphPixels = 64.0 * 1024 * 1024;

// Sine and cosine of quarter turns come out near 6e-17 rather than 0. Flushing such residue to
// zero lets the exact comparisons with 0 further down recognise an unrotated matrix.
double snap(double v)
{
    return std::fabs(v) < 1e-12 ? 0.0 : v;
}

// Converts to 16.16 fixed point, so 1.5 becomes 98304. The clamp keeps the product within 32 bits:
// 32767 * 65536 is just below 2^31.
FT_Fixed to_fixed(double v)
{
    v = std::clamp(v, -32767.0, 32767.0);
    return (FT_Fixed) std::lround(v * 65536.0);
}

// FreeType's glyph space runs y up; ours runs y down.
FT_Matrix ft_matrix_from(const VeltoMatrix &m)
{
    // Flipping y on both input and output negates only the two mixed terms; xx and yy keep their
    // sign.
    return FT_Matrix{to_fixed(m.xx), to_fixed(-m.xy), to_fixed(-m.yx), to_fixed(m.yy)};
}

bool outline_too_large(FT_GlyphSlot slot)
{
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    // The control box may exceed the true outline but needs no curve solving. Its units are 1/64
    // pixel, and the 2 extra pixels a side length leave room for rounding outwards.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    double w = (box.xMax - box.xMin) / 64.0 + 2, h = (box.yMax - box.yMin) / 64.0 + 2;
    return w * h > kMaxGlyphPixels;
}

uint8_t gray_level(const FT_Bitmap &bm, const uint8_t *row, unsigned col)
{
    switch (bm.pixel_mode) {
    // Mono rows hold the leftmost pixel in the highest bit: column 10 is byte 1, mask 0x20.
    case FT_PIXEL_MODE_MONO: return (row[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
    case FT_PIXEL_MODE_GRAY:
        if (bm.num_grays == 256 || bm.num_grays < 2)
            return row[col];
        // Stretches a shorter grey range to 0..255; with 17 levels, value 16 gives 16 * 255 / 16 =
        // 255.
        return (uint8_t) std::min(255u, row[col] * 255u / (bm.num_grays - 1u));
    // Only alpha is kept, so a colour glyph becomes a coverage mask.
    case FT_PIXEL_MODE_BGRA: return row[col * 4 + 3];
    default: return 0;
    }
}

bool copy_bitmap(FT_GlyphSlot slot, GlyphImage &out)
{
    const FT_Bitmap &bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY &&
        bm.pixel_mode != FT_PIXEL_MODE_BGRA)
        return false;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = (int) bm.width;
    out.rows = (int) bm.rows;
    // The copy is packed, with width bytes a row and the top row first, so later code needs no
    // pitch.
    out.pixels.assign((size_t) out.width * out.rows, 0);
    int stride = std::abs(bm.pitch);
    for (int r = 0; r < out.rows; r++) {
        // With a negative pitch the buffer starts at the bottom row, so rows are read in reverse.
        int src_row = bm.pitch >= 0 ? r : out.rows - 1 - r;
        const uint8_t *row = bm.buffer + (size_t) src_row * stride;
        for (int c = 0; c < out.width; c++)
            out.pixels[(size_t) r * out.width + c] = gray_level(bm, row, (unsigned) c);
    }
    return true;
}

// Bilinear sample of src at (x, y) in its pixel coordinates (centres at
// half pixels); outside is empty.
double sample(const GlyphImage &src, double x, double y)
{
    // Moves to a grid where pixel centres are whole numbers: x = 2.5 becomes 2.0, which gives
    // column 2 the full weight and column 3 none.
    x -= 0.5;
    y -= 0.5;
    int x0 = (int) std::floor(x), y0 = (int) std::floor(y);
    double fx = x - x0, fy = y - y0, sum = 0;
    for (int dy = 0; dy < 2; dy++)
        for (int dx = 0; dx < 2; dx++) {
            int c = x0 + dx, r = y0 + dy;
            if (c < 0 || r < 0 || c >= src.width || r >= src.rows)
                continue;
            double w = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
            sum += w * src.pixels[(size_t) r * src.width + c];
        }
    return sum;
}

// src (origin at column -left, row top) mapped by the linear m (y down).
// Shrinking averages a few samples a pixel so thin strokes survive.
bool transform_image(const GlyphImage &src, const VeltoMatrix &m, bool mono, GlyphImage &out)
{
    double det = m.xx * m.yy - m.xy * m.yx;
    // A flattening matrix or an empty source counts as success with an empty image, since there is
    // nothing to draw. The negated comparison also catches a NaN determinant, and the return
    // precedes the divisions by det.
    if (!(std::fabs(det) > 1e-9) || src.width <= 0 || src.rows <= 0) {
        out = GlyphImage{};
        return true;
    }
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (int corner = 0; corner < 4; corner++) {
        double sx = (corner & 1 ? src.width : 0) - src.left;
        double sy = (corner & 2 ? src.rows : 0) - src.top;
        double dx = m.xx * sx + m.xy * sy, dy = m.yx * sx + m.yy * sy;
        x0 = std::min(x0, dx), x1 = std::max(x1, dx);
        y0 = std::min(y0, dy), y1 = std::max(y1, dy);
    }
    // Tested before the pixel buffer is allocated, with 2 added to each side for the floor and
    // ceil below.
    if ((x1 - x0 + 2) * (y1 - y0 + 2) > kMaxGlyphPixels)
        return false;
    int left = (int) std::floor(x0), top = (int) std::floor(y0);
    out.width = (int) std::ceil(x1) - left;
    out.rows = (int) std::ceil(y1) - top;
    out.left = -left;
    out.top = -top;
    out.pixels.assign((size_t) out.width * out.rows, 0);
    // Inverse of m: device offsets back to the source picture.
    double ixx = m.yy / det, ixy = -m.xy / det, iyx = -m.yx / det, iyy = m.xx / det;
    // The root of the area ratio is the number of source pixels per output pixel along one side.
    // Scaling by 0.25 gives det 1/16 and n = 4, hence 16 samples a pixel; enlarging gives one
    // sample. The cap at 4 bounds the cost.
    double shrink = std::sqrt(std::fabs(1 / det));
    int n = std::clamp((int) std::ceil(shrink), 1, 4);
    for (int r = 0; r < out.rows; r++)
        for (int c = 0; c < out.width; c++) {
            double sum = 0;
            for (int j = 0; j < n; j++)
                for (int i = 0; i < n; i++) {
                    double dx = left + c + (i + 0.5) / n, dy = top + r + (j + 0.5) / n;
                    double sx = ixx * dx + ixy * dy + src.left;
                    double sy = iyx * dx + iyy * dy + src.top;
                    sum += sample(src, sx, sy);
                }
            int v = (int) std::lround(sum / (n * n));
            if (mono)
                v = v >= 128 ? 255 : 0;
            out.pixels[(size_t) r * out.width + c] = (uint8_t) std::clamp(v, 0, 255);
        }
    return true;
}

} // namespace

VeltoMatrix render_matrix(VeltoContext *context)
{
    VeltoMatrix identity = VELTO_MATRIX_INIT;
    const VeltoMatrix *m = context ? velto_context_get_matrix(context) : nullptr;
    if (!m)
        return identity;
    // An all-zero matrix would collapse the text to a point, so it is treated as unset. A zero
    // linear part with a translation is passed on unchanged.
    bool all_zero =
        m->xx == 0 && m->xy == 0 && m->yx == 0 && m->yy == 0 && m->x0 == 0 && m->y0 == 0;
    return all_zero ? identity : *m;
}

bool matrix_is_identity(const VeltoMatrix &m)
{
    return m.xx == 1 && m.xy == 0 && m.yx == 0 && m.yy == 1 && m.x0 == 0 && m.y0 == 0;
}

// Turns the glyph by rotation first, then applies m. Translation is dropped because glyph
// positions go through matrix_apply separately. With m the identity and a quarter turn the result
// is {0, -1, 1, 0}, which sends x to y, clockwise on a y-down page.
VeltoMatrix glyph_matrix(const VeltoMatrix &m, double rotation)
{
    if (rotation == 0)
        return VeltoMatrix{m.xx, m.xy, m.yx, m.yy, 0, 0};
    double c = std::cos(rotation), s = std::sin(rotation);
    return VeltoMatrix{snap(m.xx * c + m.xy * s),
                       snap(m.xy * c - m.xx * s),
                       snap(m.yx * c + m.yy * s),
                       snap(m.yy * c - m.yx * s),
                       0,
                       0};
}

// The negated test rejects NaN and infinities as well as large values. The limit matches the clamp
// in to_fixed, so a matrix that passes is never altered there.
bool glyph_matrix_usable(const VeltoMatrix &m)
{
    for (double v : {m.xx, m.xy, m.yx, m.yy})
        if (!(std::fabs(v) < 32767.0))
            return false;
    return true;
}

void matrix_apply(const VeltoMatrix &m, double x, double y, double *dx, double *dy)
{
    *dx = m.xx * x + m.xy * y + m.x0;
    *dy = m.yx * x + m.yy * y + m.y0;
}

bool pattern_antialias(FcPattern *pattern)
{
    // Fontconfig leaves the variable untouched when the pattern lacks the property, so this
    // initial value is the default.
    FcBool antialias = FcTrue;
    if (pattern)
        FcPatternGetBool(pattern, FC_ANTIALIAS, 0, &antialias);
    return antialias;
}

FT_Int32 load_flags_for_pattern(FcPattern *pattern, bool mono)
{
    FcBool hinting = FcTrue, autohint = FcFalse;
    int hintstyle = FC_HINT_FULL;
    if (pattern) {
        FcPatternGetBool(pattern, FC_HINTING, 0, &hinting);
        FcPatternGetBool(pattern, FC_AUTOHINT, 0, &autohint);
        FcPatternGetInteger(pattern, FC_HINT_STYLE, 0, &hintstyle);
    }
    // Returns before any hinting target is chosen, even for mono; the caller's mono flag still
    // selects the render mode in rasterize_glyph.
    if (!hinting || hintstyle == FC_HINT_NONE)
        return FT_LOAD_NO_HINTING;
    FT_Int32 flags = autohint ? FT_LOAD_FORCE_AUTOHINT : FT_LOAD_DEFAULT;
    if (mono)
        return flags | FT_LOAD_TARGET_MONO;
    return flags | (hintstyle == FC_HINT_SLIGHT ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_NORMAL);
}

// Works at whatever size the face currently has. The face's transform and glyph slot are shared
// state, so the caller must keep other threads off the face; both branches put the old transform
// back before returning, on failure too. strike_scale matters only for bitmap-only faces.
bool rasterize_glyph(FT_Face face, uint32_t glyph, const VeltoMatrix &m, FT_Int32 load_flags,
                     bool mono, GlyphImage &out, double strike_scale)
{
    if (!face)
        return false;
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0) {
        // Strikes are pictures: load the strike's, then scale and turn it ourselves.
        FT_Matrix saved_matrix;
        FT_Vector saved_delta;
        FT_Get_Transform(face, &saved_matrix, &saved_delta);
        // Clears any transform left on the face, so that the matrix is applied once, by
        // transform_image.
        FT_Set_Transform(face, nullptr, nullptr);
        GlyphImage strike;
        bool ok = FT_Load_Glyph(face, glyph, FT_LOAD_COLOR | FT_LOAD_NO_HINTING) == 0 &&
                  (face->glyph->format == FT_GLYPH_FORMAT_BITMAP ||
                   FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) &&
                  copy_bitmap(face->glyph, strike);
        FT_Set_Transform(face, &saved_matrix, &saved_delta);
        if (!ok)
            return false;
        // A zero, negative or non-finite scale falls back to 1. Otherwise it multiplies into m, so
        // 0.5 draws the strike at half size.
        double k = std::isfinite(strike_scale) && strike_scale > 0 ? strike_scale : 1.0;
        VeltoMatrix scaled = {m.xx * k, m.xy * k, m.yx * k, m.yy * k, 0, 0};
        return transform_image(strike, scaled, mono, out);
    }
    FT_Matrix saved_matrix;
    FT_Vector saved_delta;
    FT_Get_Transform(face, &saved_matrix, &saved_delta);
    FT_Matrix fm = ft_matrix_from(m);
    FT_Set_Transform(face, &fm, nullptr);
    bool linear_identity = m.xx == 1 && m.xy == 0 && m.yx == 0 && m.yy == 1;
    // Embedded bitmaps cannot be turned or scaled.
    FT_Int32 flags = load_flags | (linear_identity ? 0 : FT_LOAD_NO_BITMAP);
    // FreeType applies the transform while loading, so the size check that follows sees the
    // outline at its final size, before a bitmap is allocated for it. Setting err instead of
    // returning keeps the path through the restore below.
    FT_Error err = FT_Load_Glyph(face, glyph, flags);
    if (!err && outline_too_large(face->glyph))
        err = FT_Err_Invalid_Argument;
    if (!err && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
        err = FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    // The slot's bitmap lasts only until the next load on this face, hence the copy.
    bool ok = !err && copy_bitmap(face->glyph, out);
    FT_Set_Transform(face, &saved_matrix, &saved_delta);
    return ok;
}

// x and y are already in pixels, while rect is in layout units. Corners run around the rectangle,
// so consecutive indices share an edge even after rotation; the quad functions below rely on that
// order.
Quad transform_rect(const VeltoMatrix &m, double x, double y, const VeltoRectangle &rect)
{
    double x0 = x + rect.x / (double) VELTO_SCALE, y0 = y + rect.y / (double) VELTO_SCALE;
    double x1 = x0 + rect.width / (double) VELTO_SCALE;
    double y1 = y0 + rect.height / (double) VELTO_SCALE;
    Quad q;
    matrix_apply(m, x0, y0, &q.x[0], &q.y[0]);
    matrix_apply(m, x1, y0, &q.x[1], &q.y[1]);
    matrix_apply(m, x1, y1, &q.x[2], &q.y[2]);
    matrix_apply(m, x0, y1, &q.x[3], &q.y[3]);
    return q;
}

bool quad_is_axis_aligned(const Quad &q)
{
    // The two cases are an upright rectangle and one given a quarter turn. Two adjacent edges
    // suffice, because an affine map keeps opposite edges parallel.
    auto same = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    return (same(q.y[0], q.y[1]) && same(q.x[1], q.x[2])) ||
           (same(q.x[0], q.x[1]) && same(q.y[1], q.y[2]));
}

void quad_bounds(const Quad &q, double *x0, double *y0, double *x1, double *y1)
{
    *x0 = *x1 = q.x[0];
    *y0 = *y1 = q.y[0];
    for (int i = 1; i < 4; i++) {
        *x0 = std::min(*x0, q.x[i]);
        *x1 = std::max(*x1, q.x[i]);
        *y0 = std::min(*y0, q.y[i]);
        *y1 = std::max(*y1, q.y[i]);
    }
}

bool quad_contains(const Quad &q, double px, double py)
{
    // A point inside lies on the same side of each edge, so mixed signs mean outside. Either
    // winding works, which covers mirroring matrices, and a zero product sets neither flag, so
    // border points count as inside.
    bool neg = false, pos = false;
    for (int i = 0; i < 4; i++) {
        int j = (i + 1) % 4;
        double cross = (q.x[j] - q.x[i]) * (py - q.y[i]) - (q.y[j] - q.y[i]) * (px - q.x[i]);
        neg |= cross < 0;
        pos |= cross > 0;
    }
    return !(neg && pos);
}

bool quad_row_span(const Quad &q, double y, double *x0, double *x1)
{
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (int i = 0; i < 4; i++) {
        int j = (i + 1) % 4;
        // The half-open test skips horizontal edges, so the division below cannot be by zero. For
        // the diamond (2,0), (4,2), (2,4), (0,2) at y = 1, two edges cross, at x = 3 and x = 1.
        if ((q.y[i] <= y && y < q.y[j]) || (q.y[j] <= y && y < q.y[i])) {
            double x = q.x[i] + (y - q.y[i]) / (q.y[j] - q.y[i]) * (q.x[j] - q.x[i]);
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    }
    *x0 = lo;
    *x1 = hi;
    // With no crossing lo stays above hi, so the result is false and the outputs are infinities
    // not to be used.
    return lo <= hi;
}

} // namespace velto
