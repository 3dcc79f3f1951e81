// SPDX-License-Identifier: MIT
// Line breaking: cuts each paragraph into lines by the wrap mode and the
// width, limits lines by the height and ellipsizes the last one shown.
// Takes the itemized paragraphs (characters, log attributes, advances and
// shaped items); gives impl->lines in logical order, each with its runs
// (pieces of items, reshaped where a break falls inside a cluster that
// HarfBuzz marks unsafe) and metrics, not yet positioned.  Every
// character is measured once per line it is tried on, so the cost is
// linear in the text length.  Greedy breaking finds each line in turn;
// the optimal and balanced strategies choose a paragraph's line ends
// beforehand (optimal-breaking.cc), and the lines follow them.
#include "layout/line-breaking.hh"
#include "layout/font-choice.hh"
#include "layout/hyphens.hh"
#include "layout/item-shaping.hh"
#include "layout/lines.hh"
#include "layout/optimal-breaking.hh"
#include "layout/paragraphs.hh"
#include "layout/tabs.hh"
#include "text/utf8.hh"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>

namespace velto {

// ---------------------------------------------------------------- breaker

struct Break {
    int end;      // the line's characters end here
    bool wrapped; // ended by the width, not by a mandatory break
};

struct Breaker {
    LayoutImpl *impl;
    const Paragraph &p;
    EdgeWidths edges{impl, p};
    mutable std::vector<int> hyphen_widths = {}; // per item, -1 until shaped
    mutable HyphenWords words = {};
    // The furthest character a tab's measure or a word's hyphens looked
    // at, for find's reach.
    mutable int looked = 0;

    int hyphen_width(int end) const
    {
        if (hyphen_widths.empty())
            hyphen_widths.assign(p.items.size(), -1);
        int &w = hyphen_widths[p.char_item[end - 1]];
        if (w < 0)
            w = hyphen_run(impl, p, end).width;
        return w;
    }

    // Whether a line from start that ends before i fits avail (ink: its
    // ink's end, x_ink: the advances up to there; lead_end: the first
    // safe place from start).  A line whose ink ends at a safe place past
    // lead_end and shows no hyphen fits as find measures it; any other
    // is measured as drawn, its hyphen and reshaped edges counted.
    bool fits(int start, int lead_end, int i, int ink, int x_ink, int avail) const
    {
        if (avail < 0)
            return true;
        const bool hyphen = break_needs_hyphen(impl, p, i, &words);
        if (words.paragraph == &p)
            looked = std::max(looked, words.end);
        if (!hyphen && ink >= lead_end && edges.safe(ink))
            return true;
        return (int64_t) x_ink + edges.fix(start, ink) + (hyphen ? hyphen_width(i) : 0) <= avail;
    }

    bool is_tab(int i) const
    {
        // A byte of 0x09 is a tab wherever a character starts.
        return impl->text[p.char_offset[i]] == '\t';
    }

    // A tab measured as if the text after it, up to the next tab or a
    // mandatory break, were all on the line, its decimal point reckoned in
    // logical order.
    int char_advance(int i, int x) const
    {
        if (!is_tab(i))
            return p.char_width[i];
        TabStop stop = next_tab_stop(impl->tabs.get(), x, tab_width(p.items[p.char_item[i]]));
        int64_t width = 0, lead = -1;
        if (stop.alignment != VELTO_TAB_LEFT)
            for (int k = i + 1; k < p.n_chars() && !is_tab(k) && !mandatory(k); k++) {
                looked = std::max(looked, k + 1);
                if (lead < 0 && stop.alignment == VELTO_TAB_DECIMAL &&
                    utf8_char_at(impl->text, p.char_offset[k]) == stop.decimal_point)
                    lead = width;
                width += p.char_width[k];
            }
        return tab_end(stop, x, width, lead < 0 ? width : lead) - x;
    }

    // In single-paragraph mode only line separators break.
    bool mandatory(int i) const
    {
        if (!p.attrs[i].is_mandatory_break)
            return false;
        return !impl->single_paragraph ||
               is_line_separator(utf8_char_at(impl->text, p.char_offset[i - 1]));
    }

    bool candidate(int i, bool by_char) const
    {
        return by_char ? p.attrs[i].is_char_break : p.attrs[i].is_line_break;
    }

    // The longest line from start that fits avail (a negative avail: no
    // wrapping); white space at its end hangs past the width.  reach (may
    // be NULL) gets the last character the answer depends on.
    Break find(int start, int avail, int *reach = nullptr) const
    {
        const int n = p.n_chars();
        const VeltoWrapMode mode = impl->wrap;
        const bool words = mode != VELTO_WRAP_CHAR, chars = mode != VELTO_WRAP_WORD;
        int x = 0, x_ink = 0, ink = start, best_word = -1, best_char = -1;
        bool overflow = false;
        // A line starting inside a ligature draws its first piece shaped
        // again: past that piece it measures lead more than its advances.
        const int lead_end = avail < 0 ? start : edges.safe_after(start);
        const int64_t lead = avail < 0 ? 0 : edges.start_fix(start);
        // What the answer read: up to the character it stopped at, the
        // first safe place, and what tabs and hyphens looked at.
        looked = start;
        auto done = [&](Break found, int last) {
            if (reach)
                *reach = std::max({last, lead_end, looked});
            return found;
        };
        for (int i = start; i < n; i++) {
            if (i > start) {
                if (mandatory(i))
                    return done({i, false}, i);
                if (overflow && !p.attrs[i].is_white && candidate(i, chars && best_word < 0))
                    return done({i, true}, i);
                if (words && candidate(i, false) && fits(start, lead_end, i, ink, x_ink, avail))
                    best_word = i;
                // Once a word break fits, a line never ends at a grapheme break.
                else if (chars && best_word < 0 && candidate(i, true) &&
                         fits(start, lead_end, i, ink, x_ink, avail))
                    best_char = i;
            }
            x = unit_add(x, char_advance(i, x));
            if (!p.attrs[i].is_white) {
                x_ink = x;
                ink = i + 1;
            }
            if (avail < 0 || x_ink + (ink >= lead_end ? lead : 0) <= avail || overflow)
                continue;
            if (best_word > start)
                return done({best_word, true}, i);
            if (chars && best_char > start)
                return done({best_char, true}, i);
            overflow = true;
        }
        return done({n, false}, n);
    }
};

// ---------------------------------------------------------------- ellipsis

struct Ellipsis {
    std::vector<Glyph> glyphs;
    Font *font = nullptr;
    int width = 0;
};

static Ellipsis shape_ellipsis(LayoutImpl *impl, const Item &item)
{
    Ellipsis e;
    FontSet *set = style_fontset(impl, item.style, item.gravity);
    Font *font =
        item.font && !item.missing && font_has_char(item.font, 0x2026) ? item.font : nullptr;
    if (!font && set)
        font = fontset_font_for_char(set, 0x2026);
    const char *text = font ? "\xE2\x80\xA6" : "...";
    if (!font)
        font = item.font ? item.font : (set ? fontset_primary(set) : nullptr);
    if (!font)
        return e;
    hb_direction_t dir = (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    shape(font, text, (int) strlen(text), 0, (int) strlen(text), HB_SCRIPT_COMMON, dir,
          hb_language_get_default(), e.glyphs);
    e.font = font;
    for (const Glyph &g : e.glyphs)
        e.width = unit_add(e.width, g.advance);
    return e;
}

struct LineBuilder {
    LayoutImpl *impl;
    const Paragraph &p;
    int para_index;
    // The word around the last line end asked about: a word without
    // spaces is scanned once, not once per line.
    mutable HyphenWords words = {};

    int grapheme_end(int i, int limit) const
    {
        for (i++; i < limit && !p.attrs[i].is_cursor_position; i++) {
        }
        return i;
    }
    int grapheme_start(int i, int limit) const
    {
        for (i--; i > limit && !p.attrs[i].is_cursor_position; i--) {
        }
        return i;
    }
    int width_of(int a, int b) const
    {
        int w = 0;
        for (int i = a; i < b; i++)
            w = unit_add(w, p.char_width[i]);
        return w;
    }

    std::unique_ptr<Line> new_line(int first, int end) const
    {
        auto line = std::make_unique<Line>();
        line->layout = impl->layout;
        line->start_index = p.char_offset[first];
        line->length = p.char_offset[end] - p.char_offset[first];
        line->is_paragraph_start = first == 0;
        line->resolved_dir = p.dir;
        line->paragraph = para_index;
        line->first_char = first;
        line->end_char = end;
        return line;
    }

    std::unique_ptr<Line> plain(int first, int end, bool wrapped) const
    {
        auto line = new_line(first, end);
        // UAX #9 L1: white space at the end of a line takes the paragraph's level.
        int white = end;
        while (white > first && p.attrs[white - 1].is_white)
            white--;
        make_runs(impl, p, first, white, line->runs);
        size_t trailing = line->runs.size();
        make_runs(impl, p, white, end, line->runs);
        for (size_t i = trailing; i < line->runs.size(); i++)
            line->runs[i].level = p.level;
        if (wrapped && break_needs_hyphen(impl, p, end, &words))
            line->runs.push_back(hyphen_run(impl, p, end));
        // Every glyph's cluster lies in the line's bytes.
        const int lo = p.char_offset[first], hi = p.char_offset[end];
        apply_tabs(impl, line->runs, memchr(impl->text.data() + lo, '\t', (size_t) (hi - lo)),
                   p.level & 1);
        line->wrapped = wrapped;
        line->last_of_paragraph = end >= p.n_chars();
        if (wrapped)
            for (int i = end; i > first && p.attrs[i - 1].is_white; i--)
                line->hang = unit_add(line->hang, p.char_width[i - 1]);
        line_metrics(impl, *line);
        return line;
    }

    // Removes the characters [cut_a, cut_b) of [first, end) and puts the
    // ellipsis in their place.
    std::unique_ptr<Line> with_cut(int first, int end, int cut_a, int cut_b, const Ellipsis &e,
                                   const Item &removed) const
    {
        auto line = new_line(first, end);
        make_runs(impl, p, first, cut_a, line->runs);
        if (!e.glyphs.empty()) {
            Run run;
            run.item = &removed;
            run.offset = p.char_offset[cut_a];
            run.length = p.char_offset[cut_b] - p.char_offset[cut_a];
            run.glyphs = e.glyphs;
            for (Glyph &g : run.glyphs)
                g.cluster = (uint32_t) run.offset;
            run.level = removed.level;
            run.ellipsis = true;
            run.font = e.font;
            run.style = removed.style;
            line->runs.push_back(std::move(run));
        }
        make_runs(impl, p, cut_b, end, line->runs);
        apply_tabs(impl, line->runs, true, p.level & 1);
        line->ellipsized = true;
        line->last_of_paragraph = true;
        line_metrics(impl, *line);
        return line;
    }

    // The graphemes to keep on each side of the cut for the mode.
    void choose_cut(VeltoEllipsizeMode mode, int first, int end, int budget, int *a, int *b) const
    {
        *a = first;
        *b = end;
        if (mode == VELTO_ELLIPSIZE_START) {
            int w = 0;
            while (*b > first) {
                int s = grapheme_start(*b, first);
                if ((int64_t) w + width_of(s, *b) > budget)
                    break;
                w = unit_add(w, width_of(s, *b));
                *b = s;
            }
            *a = first;
            return;
        }
        int prefix_budget = mode == VELTO_ELLIPSIZE_MIDDLE ? budget / 2 : budget;
        int w = 0;
        while (*a < end) {
            int g = grapheme_end(*a, end);
            if ((int64_t) w + width_of(*a, g) > prefix_budget)
                break;
            w = unit_add(w, width_of(*a, g));
            *a = g;
        }
        if (mode != VELTO_ELLIPSIZE_MIDDLE)
            return;
        while (*b > *a) {
            int s = grapheme_start(*b, *a);
            if ((int64_t) w + width_of(s, *b) > budget)
                break;
            w = unit_add(w, width_of(s, *b));
            *b = s;
        }
    }

    Ellipsis fitting_ellipsis(const Item &item, int avail) const
    {
        Ellipsis e = shape_ellipsis(impl, item);
        return e.width <= avail ? e : Ellipsis{};
    }

    std::unique_ptr<Line> ellipsized(int first, int end, int avail, bool force) const
    {
        auto whole = plain(first, end, false);
        int width = runs_width(whole->runs);
        if (width <= avail && !force)
            return whole;
        if (first >= end)
            return whole;
        VeltoEllipsizeMode mode = force && width <= avail ? VELTO_ELLIPSIZE_END : impl->ellipsize;
        const Item *removed = &p.items[p.char_item[first]];
        Ellipsis e = fitting_ellipsis(*removed, avail);
        int a, b;
        choose_cut(mode, first, end, avail - e.width, &a, &b);
        // The ellipsis takes the font of the text it stands for.
        if (a < end && &p.items[p.char_item[a]] != removed) {
            removed = &p.items[p.char_item[a]];
            e = fitting_ellipsis(*removed, avail);
        }
        auto line = with_cut(first, end, a, b, e, *removed);
        // Reshaping at the cut may widen the kept text: shrink until it fits.
        while (runs_width(line->runs) > avail && (a > first || b < end)) {
            if (mode != VELTO_ELLIPSIZE_START && a > first)
                a = grapheme_start(a, first);
            else
                b = grapheme_end(b, end);
            line = with_cut(first, end, a, b, e, *removed);
        }
        return line;
    }
};

static int primary_height(LayoutImpl *impl, int style)
{
    FontSet *set = style_fontset(impl, style, VELTO_GRAVITY_SOUTH);
    Font *f = set ? fontset_primary(set) : nullptr;
    return f ? f->ascent + f->descent : 0;
}

static int line_indent(const LayoutImpl *impl, bool first_of_paragraph)
{
    if (impl->indent > 0 && first_of_paragraph)
        return impl->indent;
    if (impl->indent < 0 && !first_of_paragraph)
        return impl->indent == INT_MIN ? INT_MAX : -impl->indent;
    return 0;
}

// The greedy line of p from character start, with its reach.
static std::unique_ptr<Line> greedy_line(LayoutImpl *impl, const Breaker &breaker,
                                         const LineBuilder &builder, int start)
{
    const int avail =
        impl->width < 0 ? -1 : std::max(0, impl->width - line_indent(impl, start == 0));
    int reach = start;
    const Break br = breaker.find(start, avail, &reach);
    auto line = builder.plain(start, br.end, br.wrapped);
    if (builder.words.paragraph == &builder.p)
        reach = std::max(reach, builder.words.end);
    line->reach = reach;
    return line;
}

// Breaks paragraph pi into out; y and last_height carry the height limit
// from paragraph to paragraph.  True when the limit stops the layout.
static bool break_paragraph(LayoutImpl *impl, size_t pi, int64_t &y, int &last_height,
                            std::vector<std::unique_ptr<Line>> &out)
{
    const bool ellipsize = impl->ellipsize != VELTO_ELLIPSIZE_NONE && impl->width >= 0;
    const bool by_height = ellipsize && impl->height >= 0;
    const Paragraph &p = impl->paragraphs[pi];
    Breaker breaker{impl, p};
    LineBuilder builder{impl, p, (int) pi};
    const int n = p.n_chars();
    int start = 0, count = 0;
    bool stop = false;
    // The optimal and balanced strategies choose the ends beforehand.
    const int avail_rest =
        impl->width < 0 ? -1 : std::max(0, impl->width - line_indent(impl, false));
    const std::vector<int> ends = plan_line_ends(
        impl, p,
        {[&](int i) { return breaker.mandatory(i); },
         [&](int i) {
             return break_needs_hyphen(impl, p, i, &breaker.words) ? breaker.hyphen_width(i) : 0;
         },
         &breaker.edges},
        impl->width < 0 ? -1 : std::max(0, impl->width - line_indent(impl, true)), avail_rest);
    size_t next_end = 0;
    do {
        int avail = impl->width < 0 ? -1 : std::max(0, impl->width - line_indent(impl, start == 0));
        if (last_height < 0)
            last_height = primary_height(impl, p.style_at_start);
        bool last = false;
        if (ellipsize && impl->height < 0)
            last = count + 1 >= -(int64_t) impl->height;
        else if (by_height)
            last = y + 2 * (int64_t) last_height > impl->height;
        std::unique_ptr<Line> line;
        if (last) {
            bool more = by_height && pi + 1 < impl->paragraphs.size();
            line = builder.ellipsized(start, n, avail, more);
            stop = by_height;
        } else if (!ends.empty()) {
            while (next_end + 1 < ends.size() && ends[next_end] <= start)
                next_end++;
            int end = ends[next_end];
            line = builder.plain(start, end, end < n && !breaker.mandatory(end));
        } else {
            line = greedy_line(impl, breaker, builder, start);
        }
        start = line->end_char;
        last_height = line->ascent + line->descent;
        y += line->pitch;
        count++;
        out.push_back(std::move(line));
    } while (start < n && !stop);
    return stop;
}

void break_lines(LayoutImpl *impl)
{
    int64_t y = 0;
    int last_height = -1;
    for (size_t pi = 0; pi < impl->paragraphs.size(); pi++) {
        // Lines kept from the last pass (never under a height limit, which
        // ties them to the lines above).
        if (pi < impl->kept_lines.size() && !impl->kept_lines[pi].empty()) {
            for (auto &line : impl->kept_lines[pi])
                impl->lines.push_back(std::move(line));
            impl->kept_lines[pi].clear();
            continue;
        }
        if (break_paragraph(impl, pi, y, last_height, impl->lines))
            break;
    }
}

void break_paragraph_lines(LayoutImpl *impl, size_t pi, std::vector<std::unique_ptr<Line>> &out)
{
    int64_t y = 0;
    int last_height = -1;
    break_paragraph(impl, pi, y, last_height, out);
}

int break_lines_from(LayoutImpl *impl, size_t pi, int start, const std::function<bool(int)> &done,
                     std::vector<std::unique_ptr<Line>> &out)
{
    const Paragraph &p = impl->paragraphs[pi];
    Breaker breaker{impl, p};
    LineBuilder builder{impl, p, (int) pi};
    const int n = p.n_chars();
    do {
        out.push_back(greedy_line(impl, breaker, builder, start));
        start = out.back()->end_char;
    } while (start < n && !done(start));
    return start;
}

} // namespace velto
