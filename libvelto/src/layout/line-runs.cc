// SPDX-License-Identifier: MIT
// The runs of a line: pieces of the paragraph's shaped items (cut and
// reshaped at unsafe edges by item shaping) and tab stops.  The breaker and
// the line builder (line-breaking.cc) make their lines from these.
#include "layout/line-breaking.hh"
#include "layout/item-shaping.hh"
#include "layout/tabs.hh"
#include "text/utf8.hh"

#include <algorithm>
#include <climits>

namespace velto {

// ------------------------------------------------------------------- runs

int tab_width(const Item &item)
{
    hb_codepoint_t space;
    if (!item.font || !item.font->hb || !hb_font_get_nominal_glyph(item.font->hb, ' ', &space))
        return 0;
    return 8 * hb_font_get_glyph_h_advance(item.font->hb, space);
}

// Where a tab at x (from the line's logical start) ends: at its stop, less
// the part of what follows it (width, up to the next tab or the line's
// end, and lead, the width before the decimal point from the side the
// paragraph starts on) that the stop's alignment puts before the stop.
int tab_end(const TabStop &stop, int x, int64_t width, int64_t lead)
{
    int64_t before = 0;
    switch (stop.alignment) {
    case VELTO_TAB_RIGHT: before = width; break;
    case VELTO_TAB_CENTER: before = width / 2; break;
    case VELTO_TAB_DECIMAL: before = lead; break;
    default: break;
    }
    return std::max<int64_t>(x, stop.position - before);
}

namespace {

// A glyph of a line in logical order, with its run's level.
struct LogicalGlyph {
    Glyph *glyph;
    const Item *item;
    int level;
    bool tab;
};

} // namespace

// The width of glyphs [a, b) (logical order) before the first glyph of the
// decimal point's cluster, counted from the paragraph's start side in
// visual order; the whole width when the text has no decimal point.
static int64_t decimal_lead(const LayoutImpl *impl, const std::vector<LogicalGlyph> &glyphs,
                            size_t a, size_t b, gunichar point, bool rtl)
{
    int64_t width = 0;
    uint32_t cluster = UINT32_MAX;
    for (size_t i = a; i < b; i++) {
        width += glyphs[i].glyph->advance;
        uint32_t c = glyphs[i].glyph->cluster;
        if (cluster == UINT32_MAX && glyphs[i].glyph->glyph != kGlyphEmpty &&
            utf8_char_at(impl->text, (int) c) == point)
            cluster = c;
    }
    if (cluster == UINT32_MAX)
        return width;
    // UAX #9 L2 over the glyphs: visual order, left to right.
    std::vector<size_t> order;
    int max_level = 0, min_odd = INT_MAX;
    for (size_t i = a; i < b; i++) {
        order.push_back(i);
        max_level = std::max(max_level, glyphs[i].level);
        if (glyphs[i].level & 1)
            min_odd = std::min(min_odd, glyphs[i].level);
    }
    for (int level = max_level; level >= min_odd && level > 0; level--)
        for (size_t i = 0; i < order.size();) {
            if (glyphs[order[i]].level < level) {
                i++;
                continue;
            }
            size_t j = i;
            while (j < order.size() && glyphs[order[j]].level >= level)
                j++;
            std::reverse(order.begin() + (long) i, order.begin() + (long) j);
            i = j;
        }
    if (rtl)
        std::reverse(order.begin(), order.end());
    int64_t lead = 0;
    for (size_t i : order) {
        if (glyphs[i].glyph->cluster == cluster)
            break;
        lead += glyphs[i].glyph->advance;
    }
    return lead;
}

// Tabs advance to their stops counted from the line's logical start; tabs
// false: the line has none.  A tab is a segment separator (UAX #9), at
// the paragraph's level, so what lies between two tabs shows in one
// piece, and logical widths measure visual distances from the start.
void apply_tabs(LayoutImpl *impl, std::vector<Run> &runs, bool tabs, bool rtl)
{
    const char *t = impl->text.data();
    std::vector<LogicalGlyph> glyphs;
    for (size_t r = 0; tabs && r < runs.size(); r++) {
        Run &run = runs[r];
        int n = (int) run.glyphs.size();
        bool reversed = run.level & 1;
        for (int k = 0; k < n; k++) {
            Glyph &g = run.glyphs[reversed ? n - 1 - k : k];
            bool tab = g.glyph == kGlyphEmpty && t[g.cluster] == '\t' && !run.item->separator;
            glyphs.push_back({&g, run.item, run.level, tab});
        }
    }
    int x = 0;
    for (size_t i = 0; i < glyphs.size(); i++) {
        Glyph &g = *glyphs[i].glyph;
        if (glyphs[i].tab) {
            TabStop stop = next_tab_stop(impl->tabs.get(), x, tab_width(*glyphs[i].item));
            int64_t width = 0, lead = 0;
            if (stop.alignment != VELTO_TAB_LEFT) {
                size_t end = i + 1;
                while (end < glyphs.size() && !glyphs[end].tab)
                    width += glyphs[end++].glyph->advance;
                lead = stop.alignment == VELTO_TAB_DECIMAL
                           ? decimal_lead(impl, glyphs, i + 1, end, stop.decimal_point, rtl)
                           : width;
            }
            g.advance = tab_end(stop, x, width, lead) - x;
        }
        x = unit_add(x, g.advance);
    }
    for (Run &run : runs) {
        run.width = 0;
        for (const Glyph &g : run.glyphs)
            run.width = unit_add(run.width, g.advance);
    }
}

// The runs of the characters [first, end) of the paragraph, in logical
// order, reshaping at boundaries HarfBuzz marks unsafe.
void make_runs(LayoutImpl *impl, const Paragraph &para, int first, int end, std::vector<Run> &out)
{
    if (first >= end)
        return;
    int lo = para.char_offset[first], hi = para.char_offset[end];
    for (int k = para.char_item[first]; k < (int) para.items.size(); k++) {
        const Item &item = para.items[k];
        if (item.offset >= hi)
            break;
        int a = std::max(lo, item.offset), b = std::min(hi, item.offset + item.length);
        if (a < b)
            out.push_back(piece_of(impl, item, a, b));
    }
}

} // namespace velto
