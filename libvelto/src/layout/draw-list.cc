// SPDX-License-Identifier: MIT
// The draw list: what drawing a layout paints.  Takes the positioned
// lines; gives glyph runs with absolute positions (and their text and
// clusters), backgrounds, underlines, overlines, strikethroughs and the
// hex boxes of characters no font has, in layout units.
#include "layout/draw-list.hh"
#include "fonts/features.hh"
#include "layout/cursor.hh"
#include "layout/font-choice.hh"
#include "layout/item-shaping.hh"

#include <algorithm>
#include <climits>
#include <cmath>

namespace velto {

// ------------------------------------------------------------- hex boxes

// 3 x 5 dot digits, rows top to bottom, three bits a row, left bit first.
static const uint16_t kHexDigits[16] = {
    075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111,
    075757, 075717, 025755, 065656, 034443, 065556, 074747, 074744,
};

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
    int d = unknown_box_dot(font), w, h;
    unknown_box_size(font, ch, &w, &h);
    w -= 2 * d;
    int x = left + d;
    int em = font ? font->ascent + font->descent : h;
    int y = baseline - (font ? font->ascent : h) + (em - h) / 2;
    add_fill(out, FillKind::UnknownBox, x, y, w, d, paint);
    add_fill(out, FillKind::UnknownBox, x, y + h - d, w, d, paint);
    add_fill(out, FillKind::UnknownBox, x, y + d, d, h - 2 * d, paint);
    add_fill(out, FillKind::UnknownBox, x + w - d, y + d, d, h - 2 * d, paint);
    int cols = unknown_box_columns(ch);
    char hex[8];
    g_snprintf(hex, sizeof hex, cols == 3 ? "%06X" : "%04X", ch);
    for (int i = 0; i < 2 * cols; i++) {
        int digit = g_ascii_xdigit_value(hex[i]);
        int dx = x + 2 * d + (i % cols) * 4 * d, dy = y + 2 * d + (i / cols) * 6 * d;
        draw_digit(out, digit < 0 ? 0 : digit, dx, dy, d, paint);
    }
}

// ------------------------------------------------------------------ glyphs

int run_rise(const LayoutImpl *impl, const Run &run)
{
    const Style &s = impl->styles[run.style];
    int64_t rise = (int64_t) s.rise + s.baseline_shift;
    if ((s.superscripts || s.subscripts) && run.font) {
        const Font *f = run.font;
        int em = (int) std::min<double>(f->size_px * VELTO_SCALE, kUnitLimit);
        int up = f->superscript_offset > 0 ? f->superscript_offset : em / 3;
        int down = f->subscript_offset > 0 ? f->subscript_offset : em / 5;
        rise += (int64_t) s.superscripts * up - (int64_t) s.subscripts * down;
    }
    return unit_clamp(rise);
}

bool glyph_extents(const Font *font, uint32_t glyph, hb_glyph_extents_t *e)
{
    return font && font->hb && hb_font_get_glyph_extents(font->hb, glyph, e);
}

// The bounds of extents turned by the rotation whose cosine and sine are
// c and s, placed at the glyph origin (x, y).
VeltoRectangle turned_ink(const hb_glyph_extents_t &e, double c, double s, int x, int y)
{
    if (c == 1.0 && s == 0.0) {
        int w = std::abs(e.width), h = std::abs(e.height);
        return {x + std::min(e.x_bearing, e.x_bearing + e.width),
                y + std::min(-e.y_bearing, -e.y_bearing - e.height), w, h};
    }
    double xs[2] = {(double) e.x_bearing, (double) (e.x_bearing + e.width)};
    double ys[2] = {(double) -e.y_bearing, (double) (-e.y_bearing - e.height)};
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (double px : xs)
        for (double py : ys) {
            double rx = px * c - py * s, ry = px * s + py * c;
            x0 = std::min(x0, rx), x1 = std::max(x1, rx);
            y0 = std::min(y0, ry), y1 = std::max(y1, ry);
        }
    return {x + (int) std::floor(x0), y + (int) std::floor(y0), (int) std::ceil(x1 - x0),
            (int) std::ceil(y1 - y0)};
}

VeltoRectangle glyph_ink(const Font *font, uint32_t glyph, double rotation, int x, int y)
{
    hb_glyph_extents_t e;
    if (!glyph_extents(font, glyph, &e))
        return {0, 0, 0, 0};
    return turned_ink(e, std::cos(rotation), std::sin(rotation), x, y);
}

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

static bool same_paint(const Paint &a, const Paint &b)
{
    return a.has_color == b.has_color && a.alpha == b.alpha &&
           (!a.has_color || (a.color.red == b.color.red && a.color.green == b.color.green &&
                             a.color.blue == b.color.blue));
}

// Whether two styles paint alike: the same colours, background and lines.
static bool same_paint(const Style &a, const Style &b)
{
    return same_paint(a.fg, b.fg) && a.has_background == b.has_background &&
           (!a.has_background || same_paint(a.background, b.background)) &&
           a.underline == b.underline && same_paint(a.underline_paint, b.underline_paint) &&
           a.strikethrough == b.strikethrough &&
           same_paint(a.strikethrough_paint, b.strikethrough_paint) && a.overline == b.overline &&
           same_paint(a.overline_paint, b.overline_paint);
}

// The style that paints all of run, or -1 when its text has several
// paints.  An ellipsis or a hyphen at a break shows text of its own, in
// the paint of the text where it stands.
static int run_paint(const LayoutImpl *impl, const Run &run)
{
    const int first = paint_style_at(impl, run.offset);
    if (run.ellipsis || run.hyphen)
        return first;
    const std::vector<PaintRange> &p = impl->paints;
    auto it = std::upper_bound(p.begin(), p.end(), run.offset,
                               [](int b, const PaintRange &r) { return b < r.start; });
    for (; it != p.end() && it->start < run.offset + run.length; ++it)
        if (!same_paint(impl->styles[it->style], impl->styles[first]))
            return -1;
    return first;
}

// A stretch of a run's graphemes, neighbours on the line, of one paint:
// [x0, x1) from the run's left.
struct PaintPiece {
    int x0, x1, style;
    bool first = false; // holds the first grapheme of its cluster
};

// What the glyphs of a run draw, gathered into glyph runs: a glyph run
// holds neighbouring glyphs of one paint, and its text the bytes of their
// clusters.  Clusters are added in the run's glyph order.
class GlyphRunMaker {
public:
    GlyphRunMaker(LayoutImpl *impl, const Run &run, int x, int base, bool low_underline,
                  DrawList &out)
        : impl_(impl), run_(run), x_(x), base_(base), low_underline_(low_underline), out_(out),
          edges_(run), ink_bottom_(base)
    {
        rotation_ = velto_gravity_to_rotation(run.item ? run.item->gravity : VELTO_GRAVITY_SOUTH);
    }
    // Adds the next glyphs, [i, j) of the run (whole clusters, the bytes
    // [start, end)), in the paint of style.
    void add(int i, int j, int start, int end, int style)
    {
        if (open_style_ < 0 || !same_paint(impl_->styles[open_style_], impl_->styles[style])) {
            flush();
            open_style_ = style;
        }
        open_start_ = std::min(open_start_, start);
        open_end_ = std::max(open_end_, end);
        push_glyphs(open_, i, j, impl_->styles[style].fg, true);
    }
    // Adds the next cluster, glyphs [i, j) and the bytes [start, end), as
    // parts: one per paint, each clipped to its [x0, x1) from the run's
    // left (the outer sides open), in parts' order, left to right.
    void add_parts(int i, int j, int start, int end, const std::vector<PaintPiece> &parts);
    void flush()
    {
        if (!open_.glyphs.empty()) {
            if (run_.ellipsis || run_.hyphen) {
                open_.text = own_text_of(run_);
                for (PositionedGlyph &g : open_.glyphs)
                    g.cluster = 0;
            } else {
                open_.text =
                    std::string_view(impl_->text).substr(open_start_, open_end_ - open_start_);
                for (PositionedGlyph &g : open_.glyphs)
                    g.cluster -= (uint32_t) open_start_;
            }
            open_.paint = impl_->styles[open_style_].fg;
            finish(std::move(open_));
        }
        open_ = GlyphRun{};
        open_style_ = -1;
        open_start_ = INT_MAX;
        open_end_ = INT_MIN;
    }
    // The lowest ink of the glyphs added (for low underlines).
    int ink_bottom() const { return ink_bottom_; }

private:
    static std::string_view own_text_of(const Run &run)
    {
        if (run.ellipsis)
            return std::string_view("\xE2\x80\xA6");
        return run.font && font_has_char(run.font, 0x2010) ? std::string_view("\xE2\x80\x90")
                                                           : std::string_view("-");
    }
    // boxes: draw the hex boxes among the glyphs too.
    void push_glyphs(GlyphRun &gr, int i, int j, const Paint &paint, bool boxes)
    {
        for (int k = i; k < j; k++) {
            const Glyph &g = run_.glyphs[k];
            const int left = edges_.next(g.advance);
            if (g.glyph == kGlyphEmpty)
                continue;
            if (glyph_is_unknown(g.glyph)) {
                if (boxes)
                    draw_unknown(out_.decorations, run_.font, g.glyph & ~kGlyphUnknownFlag,
                                 x_ + left, base_, paint);
                continue;
            }
            PositionedGlyph pg;
            pg.glyph = g.glyph;
            pg.cluster = g.cluster;
            glyph_origin(run_, g, x_ + left, base_, &pg.x, &pg.y);
            if (low_underline_) {
                VeltoRectangle ink = glyph_ink(run_.font, g.glyph, rotation_, pg.x, pg.y);
                ink_bottom_ = std::max(ink_bottom_, ink.y + ink.height);
            }
            gr.glyphs.push_back(pg);
        }
    }
    void finish(GlyphRun &&gr)
    {
        if (gr.glyphs.empty() || !run_.font)
            return;
        gr.font = run_.font;
        gr.rotation = rotation_;
        out_.runs.push_back(std::move(gr));
    }

    LayoutImpl *impl_;
    const Run &run_;
    const int x_, base_;
    const bool low_underline_;
    DrawList &out_;
    GlyphLefts edges_; // of the next glyph to add
    double rotation_ = 0;
    int ink_bottom_;
    GlyphRun open_;
    int open_style_ = -1;
    int open_start_ = INT_MAX, open_end_ = INT_MIN;
};

void GlyphRunMaker::add_parts(int i, int j, int start, int end,
                              const std::vector<PaintPiece> &parts)
{
    flush();
    const GlyphLefts at_cluster = edges_;
    for (size_t k = 0; k < parts.size(); k++) {
        edges_ = at_cluster;
        const PaintPiece &piece = parts[k];
        GlyphRun part;
        part.clipped = true;
        part.first_part = piece.first;
        part.clip_x0 = k == 0 ? -kUnitLimit : unit_add(x_, piece.x0);
        part.clip_x1 = k + 1 == parts.size() ? kUnitLimit : unit_add(x_, piece.x1);
        part.paint = impl_->styles[piece.style].fg;
        // The first grapheme's part holds the text and the hex boxes.
        if (piece.first)
            part.text = std::string_view(impl_->text).substr(start, end - start);
        push_glyphs(part, i, j, part.paint, piece.first);
        for (PositionedGlyph &g : part.glyphs)
            g.cluster = piece.first ? g.cluster - (uint32_t) start : 0;
        finish(std::move(part));
    }
}

static void decorate_run(LayoutImpl *impl, const Run &run, int style, int x, int width, int base,
                         int ink_bottom, DrawList &out)
{
    double scale = run.item && run.item->synthetic_caps ? 1 / kSyntheticSmallCapsScale : 1.0;
    decorate(out.decorations, impl->styles[style], run.font, scale, x, width, base, ink_bottom);
}

// A run whose text has one paint.
static void draw_run_in_one_paint(LayoutImpl *impl, const Run &run, int paint, int x, int top,
                                  int line_height, int base, DrawList &out)
{
    const Style &style = impl->styles[paint];
    if (style.has_background)
        add_fill(out.backgrounds, FillKind::Background, x, top, run.width, line_height,
                 style.background);
    GlyphRunMaker maker(impl, run, x, base, style.underline == VELTO_UNDERLINE_LOW, out);
    maker.add(0, (int) run.glyphs.size(), run.offset, run.offset + run.length, paint);
    maker.flush();
    decorate_run(impl, run, paint, x, run.width, base, maker.ink_bottom(), out);
}

// A run whose text has several paints: glyph runs, backgrounds and lines
// cut at cluster boundaries, and a cluster of graphemes in different
// paints (a ligature) drawn once per paint, clipped at the grapheme edges
// the cursor uses.  graphemes: the run's, in text order, x from the run's
// left, each with the style that paints it.
static void draw_run_in_paints(LayoutImpl *impl, const Run &run,
                               const std::vector<PaintPiece> &graphemes,
                               const std::vector<int> &grapheme_start, int x, int top,
                               int line_height, int base, DrawList &out)
{
    const int run_end = run.offset + run.length;
    // Backgrounds and lines follow the paint of neighbouring graphemes,
    // left to right.
    std::vector<PaintPiece> pieces(graphemes);
    std::sort(pieces.begin(), pieces.end(),
              [](const PaintPiece &a, const PaintPiece &b) { return a.x0 < b.x0; });
    size_t merged = 0;
    for (size_t k = 1; k < pieces.size(); k++) {
        PaintPiece &last = pieces[merged];
        if (last.x1 == pieces[k].x0 &&
            same_paint(impl->styles[last.style], impl->styles[pieces[k].style]))
            last.x1 = pieces[k].x1;
        else
            pieces[++merged] = pieces[k];
    }
    pieces.resize(pieces.empty() ? 0 : merged + 1);
    bool low = false;
    for (const PaintPiece &piece : pieces) {
        const Style &style = impl->styles[piece.style];
        low = low || style.underline == VELTO_UNDERLINE_LOW;
        if (style.has_background)
            add_fill(out.backgrounds, FillKind::Background, x + piece.x0, top, piece.x1 - piece.x0,
                     line_height, style.background);
    }

    // Each cluster ends where the next one in the text starts.
    std::vector<int> starts;
    starts.reserve(run.glyphs.size());
    run_cluster_starts(run, starts);

    GlyphRunMaker maker(impl, run, x, base, low, out);
    std::vector<PaintPiece> parts;
    const int n = (int) run.glyphs.size();
    for (int i = 0; i < n;) {
        const int cs = glyph_cluster_start(run, run.glyphs[i]);
        int j = i + 1;
        while (j < n && glyph_cluster_start(run, run.glyphs[j]) == cs)
            j++;
        auto next = std::upper_bound(starts.begin(), starts.end(), cs);
        const int ce = next == starts.end() ? run_end : *next;
        // The cluster's graphemes, left to right, joined by paint.
        parts.clear();
        for (auto g = std::lower_bound(grapheme_start.begin(), grapheme_start.end(), cs);
             g != grapheme_start.end() && *g < ce; ++g) {
            PaintPiece piece = graphemes[(size_t) (g - grapheme_start.begin())];
            piece.first = *g == cs;
            parts.push_back(piece);
        }
        std::sort(parts.begin(), parts.end(),
                  [](const PaintPiece &a, const PaintPiece &b) { return a.x0 < b.x0; });
        size_t kept = 0;
        for (size_t k = 1; k < parts.size(); k++) {
            if (same_paint(impl->styles[parts[kept].style], impl->styles[parts[k].style])) {
                parts[kept].x1 = parts[k].x1;
                parts[kept].first = parts[kept].first || parts[k].first;
            } else {
                parts[++kept] = parts[k];
            }
        }
        parts.resize(parts.empty() ? 0 : kept + 1);
        if (parts.size() <= 1)
            maker.add(i, j, cs, ce, parts.empty() ? paint_style_at(impl, cs) : parts[0].style);
        else
            maker.add_parts(i, j, cs, ce, parts);
        i = j;
    }
    maker.flush();
    for (const PaintPiece &piece : pieces)
        decorate_run(impl, run, piece.style, x + piece.x0, piece.x1 - piece.x0, base,
                     maker.ink_bottom(), out);
}

static void draw_run(LayoutImpl *impl, const Line &line, const Run &run, int x, int top,
                     int line_height, int baseline, DrawList &out)
{
    int base = unit_add(baseline, -(int64_t) run_rise(impl, run));
    const int paint = run_paint(impl, run);
    if (paint >= 0) {
        draw_run_in_one_paint(impl, run, paint, x, top, line_height, base, out);
        return;
    }
    // The run's graphemes from the line's caret table, x from the run's
    // left edge.
    const CaretTable &carets = line_carets(impl, line);
    std::vector<PaintPiece> graphemes;
    std::vector<int> grapheme_start;
    const int left = unit_add(line.x, run.x);
    size_t k = std::lower_bound(carets.starts.begin(), carets.starts.end(), run.offset) -
               carets.starts.begin();
    for (; k < carets.starts.size() && carets.starts[k] < run.offset + run.length; k++) {
        const CaretCell &cell = carets.cells[(size_t) carets.logical[k]];
        if (cell.ellipsis)
            continue;
        graphemes.push_back({cell.x0 - left, cell.x1 - left, paint_style_at(impl, cell.start)});
        grapheme_start.push_back(cell.start);
    }
    draw_run_in_paints(impl, run, graphemes, grapheme_start, x, top, line_height, base, out);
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
    gr.paint = impl->styles[paint_style_at(impl, p.offset + std::max(p.length - 1, 0))].fg;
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
        draw_run(impl, line, run, x + run.x, top, height, top + line.ascent, out);
    draw_paragraph_break(impl, line, x, top + line.ascent, out);
}

void build_draw_list(LayoutImpl *impl)
{
    impl->draw_list = DrawList{};
    for (const auto &line : impl->lines)
        draw_line(impl, *line, line->x, line->y, impl->draw_list);
}

} // namespace velto
