// SPDX-License-Identifier: MIT
// Layout units, rectangles and affine matrices.
#include <velto/velto.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velto {

// Double to int without undefined behaviour: NaN gives 0, the rest saturates.
static int clamp_to_int(double v)
{
    // NaN compares false with both limits, so without this test it would fall through to the cast.
    if (std::isnan(v))
        return 0;
    if (v >= (double) G_MAXINT)
        return G_MAXINT;
    if (v <= (double) G_MININT)
        return G_MININT;
    // The cast drops the fraction toward zero, so callers apply floor or ceil first; -0.5 passed
    // directly would give 0, not -1.
    return (int) v;
}

// Integer division truncates toward zero, so negative values are negated and rounded up first: v =
// -1 gives -(VELTO_SCALE / VELTO_SCALE) = -1, where plain division would give 0.
static int floor_div_scale(int64_t v)
{
    return (int) std::clamp<int64_t>(
        v >= 0 ? v / VELTO_SCALE : -((-v + VELTO_SCALE - 1) / VELTO_SCALE), G_MININT, G_MAXINT);
}

static int ceil_div_scale(int64_t v)
{
    return -floor_div_scale(-v);
}

// Halves go up, toward positive infinity: -(VELTO_SCALE / 2) becomes 0.
static int round_div_scale(int64_t v)
{
    return floor_div_scale(v + VELTO_SCALE / 2);
}

// The difference of two ints may not fit in an int: G_MAXINT - G_MININT saturates to G_MAXINT here
// instead of wrapping.
static int clamp_width(int64_t w)
{
    return (int) std::clamp<int64_t>(w, G_MININT, G_MAXINT);
}

// The bounding box of the four transformed corners of (x, y, w, h).
static void transformed_bounds(const VeltoMatrix &m, double x, double y, double w, double h,
                               double translate_scale, double *min_x, double *min_y, double *max_x,
                               double *max_y)
{
    const double cx[4] = {x, x + w, x, x + w};
    const double cy[4] = {y, y, y + h, y + h};
    *min_x = *min_y = INFINITY;
    *max_x = *max_y = -INFINITY;
    // Rotation, shear or a negative scale can make any corner the extreme one, so all four are
    // tried.
    for (int i = 0; i < 4; i++) {
        // translate_scale brings the offset into the rectangle's unit: an x0 of 1.5 moves a
        // layout-unit box by 1.5 * VELTO_SCALE.
        double tx = m.xx * cx[i] + m.xy * cy[i] + m.x0 * translate_scale;
        double ty = m.yx * cx[i] + m.yy * cy[i] + m.y0 * translate_scale;
        *min_x = std::min(*min_x, tx);
        *max_x = std::max(*max_x, tx);
        *min_y = std::min(*min_y, ty);
        *max_y = std::max(*max_y, ty);
    }
}

// Rounds outward so that the integer box covers the real one. The size comes from the rounded
// edges: 1.2 to 3.1 gives x = 1 and width 4 - 1 = 3, while rounding the length 1.9 up to 2 would
// stop short at 3.
static void set_bounds(VeltoRectangle *rect, double min_x, double min_y, double max_x, double max_y)
{
    int x = clamp_to_int(std::floor(min_x));
    int y = clamp_to_int(std::floor(min_y));
    rect->x = x;
    rect->y = y;
    rect->width = clamp_width((int64_t) clamp_to_int(std::ceil(max_x)) - x);
    rect->height = clamp_width((int64_t) clamp_to_int(std::ceil(max_y)) - y);
}

} // namespace velto

using namespace velto;

extern "C" {

int velto_units_from_double(double d)
{
    return clamp_to_int(std::floor(d * VELTO_SCALE + 0.5));
}

double velto_units_to_double(int i)
{
    return (double) i / VELTO_SCALE;
}

// Converts each rectangle in place, and either may be NULL. With x = 1 and width = VELTO_SCALE
// (above 2), inclusive becomes x = 0, width 2, and nearest x = 0, width 1.
void velto_extents_to_pixels(VeltoRectangle *inclusive, VeltoRectangle *nearest)
{
    if (inclusive) {
        // The far edges are taken before x and y are overwritten, in 64 bits because the sum can
        // exceed an int.
        int64_t right = (int64_t) inclusive->x + inclusive->width;
        int64_t bottom = (int64_t) inclusive->y + inclusive->height;
        int x = floor_div_scale(inclusive->x);
        int y = floor_div_scale(inclusive->y);
        inclusive->x = x;
        inclusive->y = y;
        inclusive->width = clamp_width((int64_t) ceil_div_scale(right) - x);
        inclusive->height = clamp_width((int64_t) ceil_div_scale(bottom) - y);
    }
    if (nearest) {
        int64_t right = (int64_t) nearest->x + nearest->width;
        int64_t bottom = (int64_t) nearest->y + nearest->height;
        // Edges are rounded rather than sizes, so rectangles that share an edge in layout units
        // still meet in pixels.
        int x = round_div_scale(nearest->x);
        int y = round_div_scale(nearest->y);
        nearest->x = x;
        nearest->y = y;
        nearest->width = clamp_width((int64_t) round_div_scale(right) - x);
        nearest->height = clamp_width((int64_t) round_div_scale(bottom) - y);
    }
}

static VeltoRectangle *rectangle_copy(const VeltoRectangle *rect)
{
    return (VeltoRectangle *) g_memdup2(rect, sizeof *rect);
}

G_DEFINE_BOXED_TYPE(VeltoRectangle, velto_rectangle, rectangle_copy, g_free)

G_DEFINE_BOXED_TYPE(VeltoMatrix, velto_matrix, velto_matrix_copy, velto_matrix_free)

VeltoMatrix *velto_matrix_copy(const VeltoMatrix *matrix)
{
    if (!matrix)
        return nullptr;
    return (VeltoMatrix *) g_memdup2(matrix, sizeof *matrix);
}

void velto_matrix_free(VeltoMatrix *matrix)
{
    g_free(matrix);
}

// The offset passes through the linear part first, so it counts in the coordinates the matrix
// takes as input: with xx = 2 and xy = 0, tx = 3 adds 6 to x0.
void velto_matrix_translate(VeltoMatrix *matrix, double tx, double ty)
{
    g_return_if_fail(matrix != nullptr);
    matrix->x0 += matrix->xx * tx + matrix->xy * ty;
    matrix->y0 += matrix->yx * tx + matrix->yy * ty;
}

// Scales the input axes, one column each; x0 and y0 stay because the scaling happens before the
// old transform.
void velto_matrix_scale(VeltoMatrix *matrix, double scale_x, double scale_y)
{
    g_return_if_fail(matrix != nullptr);
    matrix->xx *= scale_x;
    matrix->yx *= scale_x;
    matrix->xy *= scale_y;
    matrix->yy *= scale_y;
}

void velto_matrix_rotate(VeltoMatrix *matrix, double degrees)
{
    g_return_if_fail(matrix != nullptr);
    double r = degrees * (G_PI / 180.0);
    double s = std::sin(r), c = std::cos(r);
    // Exact quarter turns keep axis-aligned matrices exact.
    if (std::fmod(degrees, 90.0) == 0.0) {
        // The cosine of G_PI / 2 comes out near 6e-17, not 0. Such a residue could push an edge
        // just past a whole number, which set_bounds would then round out to the next.
        s = std::round(s);
        c = std::round(c);
    }
    const VeltoMatrix rotation = {c, -s, s, c, 0.0, 0.0};
    velto_matrix_concat(matrix, &rotation);
}

// Sets matrix to matrix * new_matrix: points go through new_matrix first, then through the old
// matrix.
void velto_matrix_concat(VeltoMatrix *matrix, const VeltoMatrix *new_matrix)
{
    g_return_if_fail(matrix != nullptr && new_matrix != nullptr);
    // The old values are kept because later lines need fields that earlier ones have overwritten.
    const VeltoMatrix m = *matrix;
    const VeltoMatrix &n = *new_matrix;
    matrix->xx = m.xx * n.xx + m.xy * n.yx;
    matrix->xy = m.xx * n.xy + m.xy * n.yy;
    matrix->yx = m.yx * n.xx + m.yy * n.yx;
    matrix->yy = m.yx * n.xy + m.yy * n.yy;
    matrix->x0 = m.xx * n.x0 + m.xy * n.y0 + m.x0;
    matrix->y0 = m.yx * n.x0 + m.yy * n.y0 + m.y0;
}

void velto_matrix_transform_distance(const VeltoMatrix *matrix, double *dx, double *dy)
{
    if (!matrix || !dx || !dy)
        return;
    // Both inputs are saved since *dx is written before *dy is computed. With xx = 0, xy = -1, yx
    // = 1, yy = 0, (3, 4) becomes (-4, 3).
    double x = *dx, y = *dy;
    *dx = matrix->xx * x + matrix->xy * y;
    *dy = matrix->yx * x + matrix->yy * y;
}

void velto_matrix_transform_point(const VeltoMatrix *matrix, double *x, double *y)
{
    if (!matrix || !x || !y)
        return;
    velto_matrix_transform_distance(matrix, x, y);
    *x += matrix->x0;
    *y += matrix->y0;
}

// The result is an axis-aligned box, so transforming it again by a rotation can enlarge it beyond
// the original shape.
void velto_matrix_transform_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect)
{
    if (!matrix || !rect)
        return;
    double min_x, min_y, max_x, max_y;
    // x0 and y0 are device units; the rectangle is in layout units.
    transformed_bounds(*matrix, rect->x, rect->y, rect->width, rect->height, VELTO_SCALE, &min_x,
                       &min_y, &max_x, &max_y);
    set_bounds(rect, min_x, min_y, max_x, max_y);
}

void velto_matrix_transform_pixel_rectangle(const VeltoMatrix *matrix, VeltoRectangle *rect)
{
    if (!matrix || !rect)
        return;
    double min_x, min_y, max_x, max_y;
    transformed_bounds(*matrix, rect->x, rect->y, rect->width, rect->height, 1.0, &min_x, &min_y,
                       &max_x, &max_y);
    set_bounds(rect, min_x, min_y, max_x, max_y);
}

void velto_matrix_get_font_scale_factors(const VeltoMatrix *matrix, double *xscale, double *yscale)
{
    double sx = 1.0, sy = 1.0;
    if (matrix) {
        // Each factor is the length of a transformed unit axis, so rotation leaves it alone and
        // mirroring loses its sign: xx = 3, yx = 4 gives 5. A NULL matrix counts as identity, 1
        // and 1.
        sx = std::hypot(matrix->xx, matrix->yx);
        sy = std::hypot(matrix->xy, matrix->yy);
    }
    if (xscale)
        *xscale = sx;
    if (yscale)
        *yscale = sy;
}

} // extern "C"
