// SPDX-License-Identifier: MIT
// Hyphens at line breaks inside words: after a soft hyphen, at the points
// of a language's dictionary, and between two letters of a script written
// with hyphens when a word is broken by graphemes, unless the word is an
// address (text/hyphen.cc says which characters are which).
#include "layout/hyphens.hh"
#include "layout/font-choice.hh"
#include "text/dictionary-hyphens.hh"
#include "text/hyphen.hh"
#include "text/utf8.hh"

#include <cstring>
#include <vector>

namespace velto {

// Words shorter than this many letters keep whole.
constexpr int kMinLetters = 5;

static gunichar char_at(const LayoutImpl *impl, const Paragraph &p, int i)
{
    return utf8_char_at(impl->text, p.char_offset[i]);
}

static bool inserts_hyphens(const LayoutImpl *impl, const Paragraph &p, int i)
{
    return impl->styles[p.items[p.char_item[i]].style].insert_hyphens;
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

static VeltoHyphens hyphens_at(const LayoutImpl *impl, const Paragraph &p, int i)
{
    int h = impl->styles[p.items[p.char_item[i]].style].hyphens;
    if (h < 0)
        h = impl->hyphens;
    return h == VELTO_HYPHENS_NONE || h == VELTO_HYPHENS_AUTO ? (VeltoHyphens) h
                                                              : VELTO_HYPHENS_MANUAL;
}

static VeltoLanguage *language_at(const LayoutImpl *impl, const Paragraph &p, int i)
{
    return impl->styles[p.items[p.char_item[i]].style].language;
}

// Letters, and the marks on them, make the parts of a word a dictionary
// spells; a word is what lies between spaces.
static bool word_letter(gunichar ch)
{
    return g_unichar_isalpha(ch) || g_unichar_ismark(ch);
}

void hyphenate_paragraph(const LayoutImpl *impl, Paragraph &p, const gunichar *chars)
{
    const int n = p.n_chars();
    if (impl->width < 0 || n == 0)
        return;
    bool other = impl->hyphens != VELTO_HYPHENS_MANUAL;
    for (const Item &item : p.items)
        other = other || impl->styles[item.style].hyphens >= 0;
    if (!other)
        return;
    // No break after a soft hyphen where the setting is none.
    for (int i = 1; i < n; i++) {
        if (chars[i - 1] == 0x00AD && hyphens_at(impl, p, i - 1) == VELTO_HYPHENS_NONE)
            p.attrs[i].is_line_break = false;
    }
    std::vector<uint8_t> before;
    for (int w = 0; w < n;) {
        if (g_unichar_isspace(chars[w])) {
            w++;
            continue;
        }
        // A word that carries soft hyphens breaks only at them: its
        // author chose the places.
        int end = w;
        bool whole = false;
        while (end < n && !g_unichar_isspace(chars[end])) {
            whole = whole || refuses_hyphens(chars[end]) || chars[end] == 0x00AD;
            end++;
        }
        for (int a = w; !whole && a < end;) {
            if (!g_unichar_isalpha(chars[a])) {
                a++;
                continue;
            }
            // A run of letters in one setting and language.
            int b = a, count = 0;
            VeltoLanguage *language = language_at(impl, p, a);
            bool automatic = true;
            while (b < end && word_letter(chars[b]) && language_at(impl, p, b) == language) {
                automatic = automatic && hyphens_at(impl, p, b) == VELTO_HYPHENS_AUTO;
                count += g_unichar_isalpha(chars[b]) ? 1 : 0;
                b++;
            }
            if (automatic && count >= kMinLetters &&
                dictionary_hyphen_points(language, chars + a, b - a, before)) {
                for (int i = a + 1; i < b; i++) {
                    if (!before[(size_t) (i - a)] || !p.attrs[i].is_cursor_position ||
                        !impl->styles[p.items[p.char_item[i - 1]].style].insert_hyphens)
                        continue;
                    if (p.hyphen_points.empty())
                        p.hyphen_points.assign((size_t) n + 1, 0);
                    p.hyphen_points[(size_t) i] = 1;
                    p.attrs[i].is_line_break = true;
                }
            }
            a = b;
        }
        w = end;
    }
}

bool break_needs_hyphen(const LayoutImpl *impl, const Paragraph &p, int end, HyphenWords *words)
{
    if (end <= 0 || end >= p.n_chars())
        return false;
    if (!p.hyphen_points.empty() && p.hyphen_points[(size_t) end])
        return true;
    if (hyphens_at(impl, p, end - 1) == VELTO_HYPHENS_NONE)
        return false;
    return line_needs_hyphen(impl, p, end, words);
}

} // namespace velto
