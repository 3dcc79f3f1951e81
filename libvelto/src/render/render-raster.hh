// SPDX-License-Identifier: MIT
// Helpers shared by the rendering bindings: the drawing matrix, glyph
// transforms, FreeType rasterizing of single glyphs and the geometry of
// filled rectangles under a matrix.  Implemented in render-ft2-raster.cc
// (part of the core library, so every binding can use them).
#pragma once

#include "velto-internal.hh"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velto {

// The matrix a binding draws a layout under: the context's matrix, or the
// identity when the context has none or carries the all-zero mark of a
// backend that cannot transform.
VeltoMatrix render_matrix(VeltoContext *context);
bool matrix_is_identity(const VeltoMatrix &m);
// The linear part of m applied after a turn by rotation radians
// (clockwise on the y-down page), with no translation.
VeltoMatrix glyph_matrix(const VeltoMatrix &m, double rotation);
// Whether the linear part of a glyph matrix can be handed to FreeType or
// Xft (finite and within FreeType's 16.16 range); glyphs under any other
// matrix are not drawn.
bool glyph_matrix_usable(const VeltoMatrix &m);
// The point (x, y) mapped by m, translation included.
void matrix_apply(const VeltoMatrix &m, double x, double y, double *dx, double *dy);

// A rasterized glyph: coverage bytes (0 none, 255 full), top row first.
// The glyph origin lies at column -left and row top of the image.
struct GlyphImage {
    int left = 0, top = 0;
    int width = 0, rows = 0;
    std::vector<uint8_t> pixels; // width * rows
};

// Whether a matched fontconfig pattern wants anti-aliased glyphs (the default).
bool pattern_antialias(FcPattern *pattern);
// FreeType load flags for the hinting and antialiasing that a matched
// fontconfig pattern asks for (mono adds FT_LOAD_TARGET_MONO).
FT_Int32 load_flags_for_pattern(FcPattern *pattern, bool mono);
// Loads and renders glyph of face under the linear transform m (y down),
// leaving the face's own transform as it was.  mono renders a 1-bit image
// (its bytes are 0 or 255).  False when FreeType cannot render the glyph.
// A bitmap-only face (colour emoji strikes) gives its strike's picture
// mapped by m scaled by strike_scale (Font::strike_scale), colour glyphs
// as their alpha: the silhouette.
bool rasterize_glyph(FT_Face face, uint32_t glyph, const VeltoMatrix &m, FT_Int32 load_flags,
                     bool mono, GlyphImage &out, double strike_scale = 1.0);

// The four corners of rect (layout units) placed at (x, y) device units and
// mapped by m into device space, in order around the rectangle.
struct Quad {
    double x[4], y[4];
};
Quad transform_rect(const VeltoMatrix &m, double x, double y, const VeltoRectangle &rect);
// True when the quad's edges are parallel to the axes; then its box is
// [x0, x1) x [y0, y1).
bool quad_is_axis_aligned(const Quad &q);
void quad_bounds(const Quad &q, double *x0, double *y0, double *x1, double *y1);
// Whether (px, py) lies inside the convex quad.
bool quad_contains(const Quad &q, double px, double py);
// The stretch [*x0, *x1] of the line at height y inside the quad; false
// when the line misses it.
bool quad_row_span(const Quad &q, double y, double *x0, double *x1);

// Paint an 8-bit coverage value for each pixel that the fill covers:
// visit(col, row, coverage) for columns [0, width) and rows [0, height).
// Axis-aligned quads get the exact covered area; others a 4 x 4 sampling.
template <typename Visit>
void rasterize_quad(const Quad &q, int width, int height, Visit visit);

// -------------------------------------------------------- implementation

inline int clamp_floor(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (v > hi)
        return hi;
    return (int) v;
}

template <typename Visit>
void rasterize_quad(const Quad &q, int width, int height, Visit visit)
{
    double x0, y0, x1, y1;
    quad_bounds(q, &x0, &y0, &x1, &y1);
    int c0 = clamp_floor(x0, 0, width), c1 = clamp_floor(x1 + 1.0, 0, width);
    int r0 = clamp_floor(y0, 0, height), r1 = clamp_floor(y1 + 1.0, 0, height);
    bool exact = quad_is_axis_aligned(q);
    for (int r = r0; r < r1; r++) {
        for (int c = c0; c < c1; c++) {
            double area = 0;
            if (exact) {
                double w = std::min(x1, c + 1.0) - std::max(x0, (double) c);
                double h = std::min(y1, r + 1.0) - std::max(y0, (double) r);
                area = w > 0 && h > 0 ? w * h : 0;
            } else {
                int hits = 0;
                for (int i = 0; i < 16; i++)
                    hits += quad_contains(q, c + (i % 4 + 0.5) / 4, r + (i / 4 + 0.5) / 4);
                area = hits / 16.0;
            }
            int coverage = (int) (area * 255 + 0.5);
            if (coverage > 0)
                visit(c, r, coverage);
        }
    }
}

} // namespace velto
