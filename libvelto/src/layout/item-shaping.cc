// SPDX-License-Identifier: MIT
// Item shaping, the last stage of itemizing.  Takes an item (a stretch of
// one paragraph with one level, script, style, font and gravity); gives
// its glyphs, shaped once by HarfBuzz with the style's features, case
// transform and synthetic small capitals, or drawn by the engine itself
// (hex boxes, shown separators, tabs, shown spaces), with letter spacing
// and vertical origins applied; and the advance of each character.
#include "layout/item-shaping.hh"
#include "fonts/features.hh"
#include "layout/paragraphs.hh"
#include "text/text-transform.hh"
#include "text/utf8.hh"

#include <unicode/uchar.h>

#include <algorithm>

namespace velto {

static hb_script_t hb_script_of(VeltoScript s)
{
    return hb_script_from_iso15924_tag(g_unicode_script_to_iso15924(s));
}

static void shape_separators(LayoutImpl *impl, const Item &item, int offset, int length,
                             std::vector<Glyph> &out)
{
    const std::string &t = impl->text;
    for (int i = offset; i < offset + length;) {
        int sep = separator_length(t, i), size;
        utf8_get(t.data() + i, t.size() - i, &size);
        int step = sep ? sep : size;
        Glyph g = {kGlyphEmpty, 0, 0, 0, (uint32_t) i, false};
        hb_codepoint_t gid;
        if (item.missing) {
            g.glyph = kGlyphUnknownFlag | 0x23CE;
            unknown_box_size(item.font, 0x23CE, &g.advance, nullptr);
        } else if (item.font && hb_font_get_nominal_glyph(item.font->hb, 0x23CE, &gid)) {
            g.glyph = gid;
            g.advance = hb_font_get_glyph_h_advance(item.font->hb, gid);
        }
        out.push_back(g);
        i += step;
    }
}

bool is_default_ignorable(gunichar ch)
{
    return u_hasBinaryProperty((UChar32) ch, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Hex boxes for characters no font has, and for the default-ignorable
// characters a span shows.
static void shape_missing(LayoutImpl *impl, const Item &item, int offset, int length,
                          std::vector<Glyph> &out)
{
    const char *t = impl->text.data();
    size_t first = out.size();
    utf8_each(t + offset, (size_t) length, [&](gunichar ch, size_t at) {
        Glyph g = {kGlyphEmpty, 0, 0, 0, (uint32_t) (offset + at), false};
        bool invisible =
            g_unichar_ismark(ch) || g_unichar_iszerowidth(ch) || is_default_ignorable(ch);
        if (item.shown_ignorables || !invisible) {
            g.glyph = kGlyphUnknownFlag | ch;
            unknown_box_size(item.font, ch, &g.advance, nullptr);
        }
        out.push_back(g);
    });
    if (item.level & 1)
        std::reverse(out.begin() + first, out.end());
}

static bool nominal_glyph(const Font *font, gunichar ch, hb_codepoint_t *glyph)
{
    return font && font->hb && hb_font_get_nominal_glyph(font->hb, ch, glyph);
}

// Tabs and line separators draw nothing (shown line separators draw
// U+23CE); tabs get their advance when the line they stand on is known.
// Shown spaces draw U+00B7 in the middle of their advance.  Letter
// spacing follows each cluster.
static void fix_glyphs(LayoutImpl *impl, const Item &item, size_t first, std::vector<Glyph> &out)
{
    const Style &style = impl->styles[item.style];
    int spacing = style.letter_spacing;
    hb_codepoint_t mark;
    for (size_t i = first; i < out.size(); i++) {
        Glyph &g = out[i];
        gunichar ch = utf8_char_at(impl->text, g.cluster);
        bool cluster_start = i == first || out[i - 1].cluster != g.cluster;
        if (is_line_separator(ch) && (style.show & VELTO_SHOW_LINE_BREAKS) && cluster_start &&
            nominal_glyph(item.font, 0x23CE, &mark)) {
            g.glyph = mark;
            g.advance = hb_font_get_glyph_h_advance(item.font->hb, mark);
            continue;
        }
        if (is_layout_control(ch)) {
            g.glyph = kGlyphEmpty;
            g.advance = 0;
            continue;
        }
        if ((style.show & VELTO_SHOW_SPACES) && cluster_start &&
            g_unichar_type(ch) == G_UNICODE_SPACE_SEPARATOR && !item.font->vertical &&
            nominal_glyph(item.font, 0x00B7, &mark)) {
            g.glyph = mark;
            g.x_offset = (g.advance - hb_font_get_glyph_h_advance(item.font->hb, mark)) / 2;
            g.y_offset = 0;
        }
        if (spacing && (i + 1 == out.size() || out[i + 1].cluster != g.cluster))
            g.advance = unit_add(g.advance, spacing);
    }
}

// HarfBuzz puts vertical glyphs from origins that fonts without vertical
// metrics get wrong; keep its adjustments but hang each glyph from the top
// of its cell with the font's ascent share of the advance above the
// baseline.
static void place_vertical_origins(const Font *font, size_t first, std::vector<Glyph> &out)
{
    int height = font->ascent + font->descent;
    if (height <= 0)
        return;
    for (size_t i = first; i < out.size(); i++) {
        Glyph &g = out[i];
        if (g.glyph == kGlyphEmpty)
            continue;
        hb_position_t vx = 0, vy = 0;
        hb_font_get_glyph_v_origin(font->hb, g.glyph, &vx, &vy);
        g.y_offset += vy - (int) ((int64_t) g.advance * font->ascent / height);
    }
}

void shape_item_text(LayoutImpl *impl, const Item &item, int offset, int length,
                     std::vector<Glyph> &out)
{
    if (item.separator) {
        shape_separators(impl, item, offset, length, out);
        return;
    }
    if (item.missing || item.shown_ignorables || !item.font) {
        shape_missing(impl, item, offset, length, out);
        return;
    }
    const Style &style = impl->styles[item.style];
    size_t first = out.size();
    hb_direction_t dir = (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    const char *lang = style.language ? velto_language_to_string(style.language) : nullptr;
    hb_language_t language = hb_language_from_string(lang, -1);
    // The variant's features first: the span's own settings win over them.
    std::vector<hb_feature_t> features;
    if (!item.synthetic_caps)
        add_variant_features_for_face(velto_font_description_get_variant(style.desc.get()),
                                      hb_font_get_face(item.font->hb), features);
    merge_features(features, style.features);
    if (item.synthetic_caps || style.text_transform != VELTO_TEXT_TRANSFORM_NONE) {
        // Changed text is shaped alone, each character with the cluster of
        // the bytes of the text it comes from.
        const char *t = impl->text.data();
        std::string changed(t + offset, length);
        std::vector<int> source;
        if (style.text_transform != VELTO_TEXT_TRANSFORM_NONE) {
            transform_case(style.text_transform, style.language, t, (int) impl->text.size(), offset,
                           length, changed, source);
        } else {
            for (int i = 0; i < length; i++)
                source.push_back(i);
        }
        std::vector<gunichar> chars;
        std::vector<uint32_t> clusters;
        utf8_each(changed.data(), changed.size(), [&](gunichar ch, size_t at) {
            chars.push_back(item.synthetic_caps ? g_unichar_toupper(ch) : ch);
            clusters.push_back((uint32_t) (offset + (at < source.size() ? source[at] : length)));
        });
        shape_chars(item.font, chars.data(), clusters.data(), (int) chars.size(),
                    hb_script_of(item.script), dir, language, out, features.data(),
                    (unsigned) features.size());
    } else {
        shape(item.font, impl->text.data(), (int) impl->text.size(), offset, length,
              hb_script_of(item.script), dir, language, out, features.data(),
              (unsigned) features.size());
    }
    fix_glyphs(impl, item, first, out);
    if (item.font->vertical)
        place_vertical_origins(item.font, first, out);
}

void shape_items(LayoutImpl *impl, Paragraph &p)
{
    p.char_width.assign(p.n_chars(), 0);
    int first_char = 0;
    for (Item &item : p.items) {
        shape_item_text(impl, item, item.offset, item.length, item.glyphs);
        while (p.char_offset[first_char] < item.offset)
            first_char++;
        // Clusters run through the item in one direction, so the character
        // of each glyph is a step or two from the last one's.
        int c = first_char;
        for (const Glyph &g : item.glyphs) {
            if (glyph_is_unknown(g.glyph) && !item.shown_ignorables)
                impl->unknown_glyphs++;
            const int byte = (int) g.cluster;
            while (c + 1 < p.n_chars() && p.char_offset[c + 1] <= byte)
                c++;
            while (c > 0 && p.char_offset[c] > byte)
                c--;
            p.char_width[c] = unit_add(p.char_width[c], g.advance);
        }
    }
}

// ------------------------------------------------------ pieces of items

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

// A run of the bytes [lo, hi) of item: its own glyphs where both edges
// may be cut there (see safe_edge), else those bytes shaped again.
Run piece_of(LayoutImpl *impl, const Item &item, int lo, int hi)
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

bool item_safe_at(const Item &item, int byte)
{
    if (byte <= item.offset || byte >= item.offset + item.length)
        return true;
    const std::vector<Glyph> &glyphs = item.glyphs;
    const bool ascending = glyphs.empty() || glyphs.front().cluster <= glyphs.back().cluster;
    size_t begin, end;
    glyph_range(item, byte, item.offset + item.length, &begin, &end);
    return ascending ? safe_edge(item, byte, begin, true) : safe_edge(item, byte, end, false);
}

bool EdgeWidths::safe(int i) const
{
    if (i <= 0 || i >= p_.n_chars())
        return true;
    return item_safe_at(p_.items[p_.char_item[i]], p_.char_offset[i]);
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

// ---------------------------------------------------------- hex boxes

// The dot of the hex box a glyph the font lacks is drawn as: a sixteenth
// of the size, at least a pixel.
int unknown_box_dot(const Font *font)
{
    double px = font ? font->size_px : 12.0;
    return std::max(1, (int) (px / 16.0)) * VELTO_SCALE;
}

// The columns of its digits: two rows of 2 (4 digits) or of 3.
int unknown_box_columns(gunichar ch)
{
    return ch > 0xFFFF ? 3 : 2;
}

void unknown_box_size(const Font *font, gunichar ch, int *width, int *height)
{
    int d = unknown_box_dot(font);
    if (width)
        *width = d * (3 + 4 * unknown_box_columns(ch)) + 2 * d;
    if (height)
        *height = 15 * d;
}

} // namespace velto
