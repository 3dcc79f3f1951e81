// SPDX-License-Identifier: MIT
// The draw list: what drawing a layout paints.  Takes the positioned
// lines; gives glyph runs with absolute positions (and their text and
// clusters), backgrounds, underlines, overlines, strikethroughs and the
// hex boxes of characters no font has, in layout units.
#include "layout/draw-list.hh"
#include "fonts/features.hh"
#include "layout/font-choice.hh"
#include "layout/ink.hh"
#include "layout/lines.hh"

#include <algorithm>
#include <cmath>

namespace velto {

// Left edge of each glyph's advance box, from the run's left edge.  Glyphs
// turned upside down (north) or counter to the line (west) run from the
// right.
void run_glyph_lefts(const Run &run, std::vector<int> &lefts)
{
    lefts.resize(run.glyphs.size());
    GlyphLefts edges(run);
    for (size_t i = 0; i < run.glyphs.size(); i++)
        lefts[i] = edges.next(run.glyphs[i].advance);
}

// ------------------------------------------------------------- hex boxes

// 3 x 5 dot digits, rows top to bottom, three bits a row, left bit first.
static const uint16_t kHexDigits[16] = {
    075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111,
    075757, 075717, 025755, 065656, 034443, 065556, 074747, 074744,
};

static int box_dot(const Font *font)
{
    double px = font ? font->size_px : 12.0;
    return std::max(1, (int) (px / 16.0)) * VELTO_SCALE;
}

static int box_columns(gunichar ch)
{
    return ch > 0xFFFF ? 3 : 2;
}

void unknown_box_size(const Font *font, gunichar ch, int *width, int *height)
{
    int d = box_dot(font);
    if (width)
        *width = d * (3 + 4 * box_columns(ch)) + 2 * d;
    if (height)
        *height = 15 * d;
}

static void add_fill(std::vector<Fill> &out, FillKind kind, int x, int y, int w, int h,
                     const Paint &paint)
{
    out.push_back(Fill{kind, {x, y, w, h}, paint});
}

static void draw_digit(std::vector<Fill> &out, int digit, int x, int y, int d, const Paint &paint)
{
    for (int row = 0; row < 5; row++) {
        int bits = (kHexDigits[digit] >> (3 * (4 - row))) & 7;
        for (int col = 0; col < 3;) {
            if (!(bits & (4 >> col))) {
                col++;
                continue;
            }
            int start = col;
            while (col < 3 && (bits & (4 >> col)))
                col++;
            add_fill(out, FillKind::UnknownBox, x + start * d, y + row * d, (col - start) * d, d,
                     paint);
        }
    }
}

// A box outline with the code point's hex digits in two rows inside.
static void draw_unknown(std::vector<Fill> &out, const Font *font, gunichar ch, int left,
                         int baseline, const Paint &paint)
{
    int d = box_dot(font), w, h;
    unknown_box_size(font, ch, &w, &h);
    w -= 2 * d;
    int x = left + d;
    int em = font ? font->ascent + font->descent : h;
    int y = baseline - (font ? font->ascent : h) + (em - h) / 2;
    add_fill(out, FillKind::UnknownBox, x, y, w, d, paint);
    add_fill(out, FillKind::UnknownBox, x, y + h - d, w, d, paint);
    add_fill(out, FillKind::UnknownBox, x, y + d, d, h - 2 * d, paint);
    add_fill(out, FillKind::UnknownBox, x + w - d, y + d, d, h - 2 * d, paint);
    int cols = box_columns(ch);
    char hex[8];
    g_snprintf(hex, sizeof hex, cols == 3 ? "%06X" : "%04X", ch);
    for (int i = 0; i < 2 * cols; i++) {
        int digit = g_ascii_xdigit_value(hex[i]);
        int dx = x + 2 * d + (i % cols) * 4 * d, dy = y + 2 * d + (i / cols) * 6 * d;
        draw_digit(out, digit < 0 ? 0 : digit, dx, dy, d, paint);
    }
}

// ------------------------------------------------------------------ glyphs

// The origin of a glyph whose advance box starts at left on the baseline.
void glyph_origin(const Run &run, const Glyph &g, int left, int baseline, int *x, int *y)
{
    VeltoGravity gravity = run.item ? run.item->gravity : VELTO_GRAVITY_SOUTH;
    bool vertical = run.font && run.font->vertical;
    if (vertical && gravity == VELTO_GRAVITY_WEST) {
        *x = left + g.advance + g.y_offset;
        *y = baseline + g.x_offset;
    } else if (vertical) {
        *x = left - g.y_offset;
        *y = baseline - g.x_offset;
    } else if (gravity == VELTO_GRAVITY_NORTH) {
        *x = left + g.advance - g.x_offset;
        *y = baseline + g.y_offset;
    } else {
        *x = left + g.x_offset;
        *y = baseline - g.y_offset;
    }
}

static int thickness_of(const Font *font, int t)
{
    return std::max(t, font ? VELTO_SCALE / 2 : VELTO_SCALE);
}

// A zigzag under the run, cut into small squares.
static void error_underline(std::vector<Fill> &out, int x, int width, int y, int unit,
                            const Paint &paint)
{
    static const int kPhase[4] = {0, 1, 2, 1};
    for (int i = 0; x + i * unit < x + width && i < 1 << 20; i++) {
        int w = std::min(unit, width - i * unit);
        add_fill(out, FillKind::ErrorUnderline, x + i * unit, y + kPhase[i % 4] * unit, w, unit,
                 paint);
    }
}

// scale: of the font's metrics (synthetic small capitals take those of
// the size they stand in for, so their lines meet their neighbours').
static void decorate(std::vector<Fill> &out, const Style &style, const Font *font, double scale,
                     int x, int width, int baseline, int ink_bottom)
{
    if (!font || width <= 0)
        return;
    auto metric = [scale](int v) { return (int) std::lround(v * scale); };
    const Paint &ul = style.underline_paint.has_color ? style.underline_paint : style.fg;
    int t = thickness_of(font, metric(font->underline_thickness));
    int pos = baseline + std::max(metric(font->underline_position), 0);
    switch (style.underline) {
    case VELTO_UNDERLINE_SINGLE: add_fill(out, FillKind::Underline, x, pos, width, t, ul); break;
    case VELTO_UNDERLINE_DOUBLE:
        add_fill(out, FillKind::Underline, x, pos, width, t, ul);
        add_fill(out, FillKind::Underline, x, pos + 2 * t, width, t, ul);
        break;
    case VELTO_UNDERLINE_LOW:
        add_fill(out, FillKind::Underline, x, std::max(ink_bottom, baseline) + t, width, t, ul);
        break;
    case VELTO_UNDERLINE_ERROR:
        error_underline(out, x, width, pos, std::max(t, VELTO_SCALE), ul);
        break;
    default: break;
    }
    if (style.overline == VELTO_OVERLINE_SINGLE) {
        const Paint &op = style.overline_paint.has_color ? style.overline_paint : style.fg;
        add_fill(out, FillKind::Overline, x, baseline - metric(font->ascent), width, t, op);
    }
    if (style.strikethrough) {
        const Paint &sp =
            style.strikethrough_paint.has_color ? style.strikethrough_paint : style.fg;
        int st = thickness_of(font, metric(font->strikethrough_thickness));
        add_fill(out, FillKind::Strikethrough, x, baseline - metric(font->strikethrough_position),
                 width, st, sp);
    }
}

static void draw_run(LayoutImpl *impl, const Run &run, int x, int top, int line_height,
                     int baseline, DrawList &out)
{
    const Style &style = impl->styles[run.style];
    if (style.has_background)
        add_fill(out.backgrounds, FillKind::Background, x, top, run.width, line_height,
                 style.background);
    int base = unit_add(baseline, -(int64_t) run_rise(impl, run));
    GlyphRun gr;
    gr.font = run.font;
    // An ellipsis shows "…", not the characters it stands for; a hyphen
    // at a break shows itself.
    const bool own_text = run.ellipsis || run.hyphen;
    if (run.ellipsis)
        gr.text = std::string_view("\xE2\x80\xA6");
    else if (run.hyphen)
        gr.text = run.font && font_has_char(run.font, 0x2010) ? std::string_view("\xE2\x80\x90")
                                                              : std::string_view("-");
    else
        gr.text = std::string_view(impl->text).substr(run.offset, run.length);
    const uint32_t text_start = own_text ? 0 : (uint32_t) run.offset;
    gr.paint = style.fg;
    gr.rotation = velto_gravity_to_rotation(run.item ? run.item->gravity : VELTO_GRAVITY_SOUTH);
    gr.glyphs.reserve(run.glyphs.size());
    // Each glyph's left edge, summed as we go (this runs for every line
    // drawn).
    GlyphLefts edges(run);
    int ink_bottom = base;
    for (size_t i = 0; i < run.glyphs.size(); i++) {
        const Glyph &g = run.glyphs[i];
        const int left = edges.next(g.advance);
        if (g.glyph == kGlyphEmpty)
            continue;
        if (glyph_is_unknown(g.glyph)) {
            draw_unknown(out.decorations, run.font, g.glyph & ~kGlyphUnknownFlag, x + left, base,
                         style.fg);
            continue;
        }
        PositionedGlyph pg;
        pg.glyph = g.glyph;
        pg.cluster = own_text ? 0 : g.cluster - text_start;
        glyph_origin(run, g, x + left, base, &pg.x, &pg.y);
        if (style.underline == VELTO_UNDERLINE_LOW) {
            VeltoRectangle ink = glyph_ink(run.font, g.glyph, gr.rotation, pg.x, pg.y);
            ink_bottom = std::max(ink_bottom, ink.y + ink.height);
        }
        gr.glyphs.push_back(pg);
    }
    if (!gr.glyphs.empty() && gr.font)
        out.runs.push_back(std::move(gr));
    double scale = run.item && run.item->synthetic_caps ? 1 / kSyntheticSmallCapsScale : 1.0;
    decorate(out.decorations, style, run.font, scale, x, run.width, base, ink_bottom);
}

// U+23CE after the logical end of a paragraph's last line, where the
// paragraph ends in a separator that its last style shows.
static void draw_paragraph_break(LayoutImpl *impl, const Line &line, int x, int baseline,
                                 DrawList &out)
{
    const Paragraph &p = impl->paragraphs[line.paragraph];
    if (!line.last_of_paragraph || p.separator_length == 0 || impl->single_paragraph)
        return;
    int style = p.items.empty() ? p.style_at_start : p.items.back().style;
    if (!(impl->styles[style].show & VELTO_SHOW_LINE_BREAKS))
        return;
    Font *font = p.items.empty() || p.items.back().missing ? nullptr : p.items.back().font;
    if (!font || !font_has_char(font, 0x23CE)) {
        FontSet *set = style_fontset(impl, style, VELTO_GRAVITY_SOUTH);
        font = set ? fontset_font_for_char(set, 0x23CE) : nullptr;
    }
    hb_codepoint_t glyph;
    if (!font || !hb_font_get_nominal_glyph(font->hb, 0x23CE, &glyph))
        return;
    GlyphRun gr;
    gr.font = font;
    gr.paint = impl->styles[style].fg;
    bool rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    int advance = hb_font_get_glyph_h_advance(font->hb, glyph);
    int left = rtl ? unit_add(x, line.hang - (int64_t) advance)
                   : unit_add(x, line.width - (int64_t) line.hang);
    gr.glyphs.push_back({glyph, left, baseline});
    out.runs.push_back(std::move(gr));
}

void glyph_run_clusters(const GlyphRun &run, std::vector<TextCluster> &out, bool *backward)
{
    out.clear();
    *backward = false;
    const int n = (int) run.glyphs.size();
    const int bytes = (int) run.text.size();
    if (n == 0 || bytes == 0)
        return;
    *backward = n > 1 && run.glyphs.front().cluster > run.glyphs.back().cluster;
    // Clusters run monotonically through the glyphs; the text a glyph-less
    // cluster (a hex box, a tab) leaves between two starts joins the
    // earlier start, and text before the first start joins the first.
    uint32_t bound = *backward ? (uint32_t) bytes : 0;
    bool valid = true;
    for (int i = 0; i < n && valid;) {
        uint32_t c = run.glyphs[i].cluster;
        int j = i + 1;
        while (j < n && run.glyphs[j].cluster == c)
            j++;
        if (*backward) {
            uint32_t start = j == n ? 0 : c;
            valid = c < bound;
            out.push_back({(int) (bound - start), j - i});
            bound = start;
        } else {
            uint32_t end = j == n ? (uint32_t) bytes : run.glyphs[j].cluster;
            valid = (i == 0 || c >= bound) && end > c && end <= (uint32_t) bytes;
            out.push_back({(int) (end - (i == 0 ? 0 : c)), j - i});
            bound = end;
        }
        i = j;
    }
    if (!valid) {
        out.assign(1, TextCluster{bytes, n});
        *backward = false;
    }
}

void draw_line(LayoutImpl *impl, const Line &line, int x, int top, DrawList &out)
{
    int height = line.ascent + line.descent;
    for (const Run &run : line.runs)
        draw_run(impl, run, x + run.x, top, height, top + line.ascent, out);
    draw_paragraph_break(impl, line, x, top + line.ascent, out);
}

void build_draw_list(LayoutImpl *impl)
{
    impl->draw_list = DrawList{};
    for (const auto &line : impl->lines)
        draw_line(impl, *line, line->x, line->y, impl->draw_list);
}

} // namespace velto
