// SPDX-License-Identifier: MIT
// The runs of a line: pieces of the paragraph's shaped items, reshaped
// where a line starts or ends inside a cluster that HarfBuzz marks unsafe,
// the widths of such edges (EdgeWidths) and tab stops.  The breaker and
// the line builder (line-breaking.cc) make their lines from these.
#include "layout/line-breaking.hh"
#include "layout/font-choice.hh"
#include "layout/item-shaping.hh"
#include "layout/lines.hh"
#include "layout/optimal-breaking.hh"
#include "layout/paragraphs.hh"
#include "layout/tabs.hh"
#include "text/dictionary-hyphens.hh"
#include "text/hyphen.hh"
#include "text/utf8.hh"

#include <algorithm>
#include <climits>
#include <cstring>

namespace velto {

// ------------------------------------------------------------------- runs

// The glyphs of item whose clusters lie in the bytes [lo, hi), as index
// range [*begin, *end).  Clusters are monotone in visual order (ascending
// left to right, descending right to left), so the glyphs of a byte range
// are contiguous and found by bisection: a line never walks its whole item.
static void glyph_range(const Item &item, int lo, int hi, size_t *begin, size_t *end)
{
    const std::vector<Glyph> &glyphs = item.glyphs;
    if (glyphs.empty() || glyphs.front().cluster <= glyphs.back().cluster) {
        auto below = [](int bound) {
            return [bound](const Glyph &g) { return (int) g.cluster < bound; };
        };
        *begin = std::partition_point(glyphs.begin(), glyphs.end(), below(lo)) - glyphs.begin();
        *end =
            std::partition_point(glyphs.begin() + *begin, glyphs.end(), below(hi)) - glyphs.begin();
        return;
    }
    auto at_or_above = [](int bound) {
        return [bound](const Glyph &g) { return (int) g.cluster >= bound; };
    };
    *begin = std::partition_point(glyphs.begin(), glyphs.end(), at_or_above(hi)) - glyphs.begin();
    *end = std::partition_point(glyphs.begin() + *begin, glyphs.end(), at_or_above(lo)) -
           glyphs.begin();
}

// Whether a piece of item may start or end at byte without reshaping: the
// item's own edges always may; a byte inside needs a glyph whose cluster
// starts there and none that HarfBuzz marks unsafe to break before.  The
// glyphs of that cluster run from index edge forward (clusters ascending)
// or backward from edge - 1 (descending).
static bool safe_edge(const Item &item, int byte, size_t edge, bool forward)
{
    if (byte <= item.offset || byte >= item.offset + item.length)
        return true;
    const std::vector<Glyph> &glyphs = item.glyphs;
    bool found = false;
    for (size_t i = edge; forward ? i < glyphs.size() : i > 0; forward ? i++ : i--) {
        const Glyph &g = glyphs[forward ? i : i - 1];
        if ((int) g.cluster != byte)
            break;
        if (g.unsafe_to_break)
            return false;
        found = true;
    }
    return found;
}

static Run piece_of(LayoutImpl *impl, const Item &item, int lo, int hi)
{
    Run run;
    run.item = &item;
    run.offset = lo;
    run.length = hi - lo;
    run.font = item.font;
    run.style = item.style;
    bool reversed = item.gravity == VELTO_GRAVITY_NORTH || item.gravity == VELTO_GRAVITY_WEST;
    run.level = item.level + (reversed ? 1 : 0);
    if (lo == item.offset && hi == item.offset + item.length) {
        run.glyphs = item.glyphs;
        return run;
    }
    const std::vector<Glyph> &glyphs = item.glyphs;
    const bool ascending = glyphs.empty() || glyphs.front().cluster <= glyphs.back().cluster;
    size_t begin, end;
    glyph_range(item, lo, hi, &begin, &end);
    // Ascending, the piece's first cluster starts at begin and the next
    // one at end; descending, they end at end and at begin.
    bool safe = ascending ? safe_edge(item, lo, begin, true) && safe_edge(item, hi, end, true)
                          : safe_edge(item, lo, end, false) && safe_edge(item, hi, begin, false);
    if (safe)
        run.glyphs.assign(glyphs.begin() + begin, glyphs.begin() + end);
    else
        shape_item_text(impl, item, lo, hi - lo, run.glyphs);
    return run;
}

bool EdgeWidths::safe(int i) const
{
    if (i <= 0 || i >= p_.n_chars())
        return true;
    const Item &item = p_.items[p_.char_item[i]];
    const int byte = p_.char_offset[i];
    if (byte <= item.offset)
        return true;
    const std::vector<Glyph> &glyphs = item.glyphs;
    const bool ascending = glyphs.empty() || glyphs.front().cluster <= glyphs.back().cluster;
    size_t begin, end;
    glyph_range(item, byte, item.offset + item.length, &begin, &end);
    return ascending ? safe_edge(item, byte, begin, true) : safe_edge(item, byte, end, false);
}

int EdgeWidths::safe_after(int i) const
{
    while (!safe(i))
        i++;
    return i;
}

int EdgeWidths::safe_before(int i) const
{
    while (!safe(i))
        i--;
    return i;
}

// Item edges are safe, so an unsafe stretch lies inside one item.
int64_t EdgeWidths::reshaped(int a, int b) const
{
    if (a >= b)
        return 0;
    const Item &item = p_.items[p_.char_item[a]];
    std::vector<Glyph> glyphs;
    shape_item_text(impl_, item, p_.char_offset[a], p_.char_offset[b] - p_.char_offset[a], glyphs);
    int64_t w = 0;
    for (const Glyph &g : glyphs)
        w += g.advance;
    for (int i = a; i < b; i++)
        w -= p_.char_width[i];
    return w;
}

int64_t EdgeWidths::start_fix(int a) const
{
    return safe(a) ? 0 : reshaped(a, safe_after(a));
}

int64_t EdgeWidths::end_fix(int b) const
{
    return safe(b) ? 0 : reshaped(safe_before(b), b);
}

int64_t EdgeWidths::fix(int a, int b) const
{
    if (b <= a)
        return 0;
    const int after = safe_after(a), before = safe_before(b);
    if (after > before)
        return reshaped(a, b);
    return (after > a ? reshaped(a, after) : 0) + (before < b ? reshaped(before, b) : 0);
}

int runs_width(const std::vector<Run> &runs)
{
    int w = 0;
    for (const Run &r : runs)
        w = unit_add(w, r.width);
    return w;
}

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
