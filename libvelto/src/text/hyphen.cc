// SPDX-License-Identifier: MIT
// The characters hyphens at line breaks inside words depend on: the soft
// hyphen (U+00AD, which otherwise has no ink and no width), the letters of
// scripts written with hyphens, and the characters of addresses (@, / or a
// digit), where a hyphen would change what a reader types.  Where a
// paragraph's lines take hyphens is the layout's (layout/hyphens.cc).
#include "text/hyphen.hh"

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

bool hyphenating_letter(gunichar ch)
{
    return g_unichar_isalpha(ch) && hyphenating_script(g_unichar_get_script(ch));
}

bool refuses_hyphens(gunichar ch)
{
    return ch == '@' || ch == '/' || g_unichar_isdigit(ch);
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

} // namespace velto
