// SPDX-License-Identifier: MIT
// The draw list stage (draw-list.cc): what drawing a layout paints.
#pragma once

#include "layout/layout-internal.hh"

#include <vector>

namespace velto {

// Fills impl->draw_list from the positioned lines.
void build_draw_list(LayoutImpl *impl);
// Appends what line paints to out, with the line's left edge at x and its
// top at top.
void draw_line(LayoutImpl *impl, const Line &line, int x, int top, DrawList &out);
// Whether the run's glyphs run from its right edge: turned upside down
// (north) or counter to the line (west).
inline bool reversed_gravity(const Run &run)
{
    return run.item &&
           (run.item->gravity == VELTO_GRAVITY_NORTH || run.item->gravity == VELTO_GRAVITY_WEST);
}
// The left edge of each glyph's advance box from the run's left edge, one
// glyph after the other in the run's order.
class GlyphLefts {
public:
    explicit GlyphLefts(const Run &run) : width_(run.width), reversed_(reversed_gravity(run)) {}
    int next(int advance)
    {
        const int left = advances_;
        advances_ = unit_add(advances_, advance);
        return reversed_ ? width_ - advances_ : left;
    }

private:
    int width_;
    bool reversed_;
    int advances_ = 0;
};
// The left edge of each glyph's advance box, from the run's left edge.
void run_glyph_lefts(const Run &run, std::vector<int> &lefts);
// The advance and height of the hex box that stands for ch in font (NULL:
// a 12 pixel box); either pointer may be NULL.
void unknown_box_size(const Font *font, gunichar ch, int *width, int *height);
// The origin (*x, *y) of glyph g of run whose advance box starts at left
// on the baseline (layout coordinates, y down).
void glyph_origin(const Run &run, const Glyph &g, int left, int baseline, int *x, int *y);

} // namespace velto
