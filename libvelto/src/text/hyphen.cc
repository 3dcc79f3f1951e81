// SPDX-License-Identifier: MIT
// Hyphens at line breaks inside words: after a soft hyphen (U+00AD, which
// otherwise has no ink and no width), and between two letters of a script
// written with hyphens when a word is broken by graphemes, unless the word
// is an address (it holds @, / or a digit), where a hyphen would change
// what a reader types.
#include "text/hyphen.hh"
#include "layout/font-choice.hh"
#include "text/utf8.hh"

#include <cstring>

namespace velto {

static bool hyphenating_script(VeltoScript s)
{
    switch (s) {
    case G_UNICODE_SCRIPT_LATIN:
    case G_UNICODE_SCRIPT_GREEK:
    case G_UNICODE_SCRIPT_CYRILLIC:
    case G_UNICODE_SCRIPT_ARMENIAN:
    case G_UNICODE_SCRIPT_GEORGIAN: return true;
    default: return false;
    }
}

static gunichar char_at(const LayoutImpl *impl, const Paragraph &p, int i)
{
    return utf8_char_at(impl->text, p.char_offset[i]);
}

static bool inserts_hyphens(const LayoutImpl *impl, const Paragraph &p, int i)
{
    return impl->styles[p.items[p.char_item[i]].style].insert_hyphens;
}

static bool hyphenating_letter(gunichar ch)
{
    return g_unichar_isalpha(ch) && hyphenating_script(g_unichar_get_script(ch));
}

bool refuses_hyphens(gunichar ch)
{
    return ch == '@' || ch == '/' || g_unichar_isdigit(ch);
}

// Whether the word around the break before character end, up to white
// space on either side, holds an address character (refuses_hyphens).
// words remembers the last word looked at.
static bool word_refuses_hyphens(const LayoutImpl *impl, const Paragraph &p, int end,
                                 HyphenWords *words)
{
    if (words && words->paragraph == &p && words->start <= end && end < words->end)
        return words->refuses;
    const int n = p.n_chars();
    int start = end, stop = end;
    while (start > 0 && !p.attrs[start - 1].is_white)
        start--;
    while (stop < n && !p.attrs[stop].is_white)
        stop++;
    bool refuses = false;
    for (int i = start; i < stop && !refuses; i++)
        refuses = refuses_hyphens(char_at(impl, p, i));
    if (words)
        *words = {&p, start, stop, refuses};
    return refuses;
}

bool line_needs_hyphen(const LayoutImpl *impl, const Paragraph &p, int end, HyphenWords *words)
{
    if (end <= 0 || end >= p.n_chars())
        return false;
    if (char_at(impl, p, end - 1) == 0x00AD)
        return inserts_hyphens(impl, p, end - 1);
    if (p.attrs[end].is_line_break || !hyphenating_letter(char_at(impl, p, end)))
        return false;
    // The letter before is the base of the grapheme that ends the line.
    int before = end - 1;
    while (before > 0 && g_unichar_ismark(char_at(impl, p, before)))
        before--;
    return hyphenating_letter(char_at(impl, p, before)) && inserts_hyphens(impl, p, before) &&
           inserts_hyphens(impl, p, end) && !word_refuses_hyphens(impl, p, end, words);
}

void soft_hyphen_breaks(const gunichar *chars, int n, VeltoLogAttr *attrs)
{
    for (int i = 0; i < n; i++) {
        if (chars[i] != 0x00AD)
            continue;
        // A break before it would cut the word with no hyphen shown, and
        // the line rules of UAX #14 give none after it behind a Hebrew letter.
        attrs[i].is_char_break = false;
        if (i + 1 < n && attrs[i + 1].is_cursor_position)
            attrs[i + 1].is_line_break = true;
    }
}

Run hyphen_run(LayoutImpl *impl, const Paragraph &p, int end)
{
    const Item &item = p.items[p.char_item[end - 1]];
    Run run;
    run.item = &item;
    // At the last character, so that the line's visual end stays after it.
    run.offset = p.char_offset[end - 1];
    run.length = 0;
    run.level = item.level;
    run.style = item.style;
    run.hyphen = true;
    Font *font = item.missing ? nullptr : item.font;
    const char *text = "\xE2\x80\x90"; // U+2010
    if (!font || !font_has_char(font, 0x2010)) {
        text = "-";
        if (!font || !font_has_char(font, '-')) {
            FontSet *set = style_fontset(impl, item.style, item.gravity);
            font = set ? fontset_font_for_char(set, '-') : nullptr;
        }
    }
    if (!font)
        return run;
    run.font = font;
    hb_direction_t dir = (item.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
    shape(font, text, (int) strlen(text), 0, (int) strlen(text), HB_SCRIPT_COMMON, dir,
          hb_language_get_default(), run.glyphs);
    for (Glyph &g : run.glyphs) {
        g.cluster = (uint32_t) p.char_offset[end - 1];
        run.width = unit_add(run.width, g.advance);
    }
    return run;
}

} // namespace velto
