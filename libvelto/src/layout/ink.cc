// SPDX-License-Identifier: MIT
// Ink: what a layout's marks cover.  Takes positioned lines (drawn into a
// scratch draw list) and HarfBuzz glyph extents; gives the ink rectangle
// of a glyph, of a line (relative to its start on the baseline) and of
// the whole layout, each line's measured once, on first use, with the
// extents of each (font, glyph) looked up once per layout.
#include "layout/ink.hh"
#include "layout/draw-list.hh"

#include <algorithm>
#include <climits>
#include <cmath>

namespace velto {

// A scratch draw list that held more glyphs than this is given back.
constexpr size_t kKeptInkScratchGlyphs = 4096;

static void rect_union(VeltoRectangle *dst, const VeltoRectangle &src)
{
    if (src.width <= 0 || src.height <= 0)
        return;
    if (dst->width <= 0 || dst->height <= 0) {
        *dst = src;
        return;
    }
    int64_t x0 = std::min(dst->x, src.x), y0 = std::min(dst->y, src.y);
    int64_t x1 = std::max((int64_t) dst->x + dst->width, (int64_t) src.x + src.width);
    int64_t y1 = std::max((int64_t) dst->y + dst->height, (int64_t) src.y + src.height);
    *dst = {(int) x0, (int) y0, (int) std::min<int64_t>(x1 - x0, INT_MAX),
            (int) std::min<int64_t>(y1 - y0, INT_MAX)};
}

const hb_glyph_extents_t *InkCache::extents(const Font *font, uint32_t glyph)
{
    if (entries_.empty())
        entries_.resize(kSize);
    uint32_t mixed = (uint32_t) (glyph + ((uintptr_t) font >> 4)) * 0x9E3779B1u;
    Entry &e = entries_[mixed >> (32 - kBits)];
    if (!e.used || e.font != font || e.glyph != glyph) {
        e.font = font;
        e.glyph = glyph;
        e.used = true;
        e.known = glyph_extents(font, glyph, &e.extents);
    }
    return e.known ? &e.extents : nullptr;
}

// The union of the ink of everything in list.
static void draw_list_ink(const DrawList &list, InkCache &cache, VeltoRectangle *ink)
{
    *ink = {0, 0, 0, 0};
    for (const Fill &f : list.backgrounds)
        rect_union(ink, f.rect);
    for (const GlyphRun &run : list.runs) {
        const double c = std::cos(run.rotation), s = std::sin(run.rotation);
        for (const PositionedGlyph &g : run.glyphs)
            if (const hb_glyph_extents_t *e = cache.extents(run.font, g.glyph))
                rect_union(ink, turned_ink(*e, c, s, g.x, g.y));
    }
    for (const Fill &f : list.decorations)
        rect_union(ink, f.rect);
}

const VeltoRectangle &line_ink(LayoutImpl *impl, Line &line)
{
    if (!line.ink_known) {
        DrawList &pieces = impl->ink_scratch;
        pieces.backgrounds.clear();
        pieces.runs.clear();
        pieces.decorations.clear();
        draw_line(impl, line, 0, -line.ascent, pieces);
        draw_list_ink(pieces, impl->ink_cache, &line.ink);
        line.ink_known = true;
        // The scratch serves the next line; one very long line would leave
        // it holding that line's glyphs for the layout's life.
        size_t glyphs = 0;
        for (const GlyphRun &run : pieces.runs)
            glyphs += run.glyphs.size();
        if (glyphs > kKeptInkScratchGlyphs)
            pieces = DrawList();
    }
    return line.ink;
}

const VeltoRectangle &layout_ink(LayoutImpl *impl)
{
    if (!impl->ink_known) {
        VeltoRectangle ink = {0, 0, 0, 0};
        for (const auto &line : impl->lines) {
            VeltoRectangle li = line_ink(impl, *line);
            li.x = unit_add(li.x, line->x);
            li.y = unit_add(li.y, (int64_t) line->y + line->ascent);
            rect_union(&ink, li);
        }
        impl->ink = ink;
        impl->ink_known = true;
    }
    return impl->ink;
}

} // namespace velto
