// SPDX-License-Identifier: MIT
// Bidi levels, a stage of itemizing.  Takes a paragraph's characters and
// the context's base direction (and the layout's auto-dir); gives the
// embedding level of each character (UAX #9, by ICU) and the paragraph's
// own level.
#include "layout/bidi.hh"
#include "layout/script-runs.hh"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace velto {

bool may_be_rtl(gunichar ch)
{
    return ch >= 0x0590 && !(ch >= 0x2000 && ch < 0xFB1D && !(ch >= 0x200E && ch <= 0x202E) &&
                             !(ch >= 0x2066 && ch <= 0x2069));
}

// The levels of chars by ICU in a paragraph of para_level (a level, or
// UBIDI_DEFAULT_LTR or _RTL), and the paragraph's level in *found; false
// when ICU fails.
static bool icu_levels(const std::vector<gunichar> &chars, UBiDiLevel para_level,
                       std::vector<int> &levels, int *found)
{
    const int n = (int) chars.size();
    std::vector<UChar> u16;
    u16.reserve(n);
    for (gunichar ch : chars) {
        if (ch > 0xFFFF) {
            u16.push_back(UChar(0xD7C0 + (ch >> 10)));
            u16.push_back(UChar(0xDC00 | (ch & 0x3FF)));
        } else {
            u16.push_back(UChar(ch));
        }
    }
    UErrorCode err = U_ZERO_ERROR;
    UBiDi *bidi = ubidi_openSized((int32_t) u16.size(), 0, &err);
    ubidi_setPara(bidi, u16.data(), (int32_t) u16.size(), para_level, nullptr, &err);
    const UBiDiLevel *lv = U_SUCCESS(err) ? ubidi_getLevels(bidi, &err) : nullptr;
    const bool ok = U_SUCCESS(err) && lv;
    if (ok) {
        *found = ubidi_getParaLevel(bidi);
        levels.resize((size_t) n);
        size_t u = 0;
        for (int i = 0; i < n; i++) {
            levels[(size_t) i] = lv[u];
            u += chars[(size_t) i] > 0xFFFF ? 2 : 1;
        }
    }
    ubidi_close(bidi);
    return ok;
}

void bidi_levels(LayoutImpl *impl, Paragraph &p, const std::vector<gunichar> &chars,
                 std::vector<int> &levels)
{
    const bool base_rtl = velto_context_get_base_dir(impl->context) == VELTO_DIRECTION_RTL;
    const int n = (int) chars.size();
    levels.assign(n, base_rtl ? 1 : 0);
    p.level = base_rtl ? 1 : 0;
    p.one_level = true;
    p.local_levels = false;
    bool any_rtl = std::any_of(chars.begin(), chars.end(), may_be_rtl);
    if (!any_rtl && !base_rtl)
        return;
    UBiDiLevel para_level =
        impl->auto_dir ? (base_rtl ? UBIDI_DEFAULT_RTL : UBIDI_DEFAULT_LTR) : (base_rtl ? 1 : 0);
    int found = p.level;
    if (icu_levels(chars, para_level, levels, &found))
        p.level = found & 1;
    p.one_level = std::all_of(levels.begin(), levels.end(), [&](int l) { return l == p.level; });
    // Asked only where the levels differ: edits need it there alone.
    p.local_levels = !p.one_level && std::none_of(chars.begin(), chars.end(), [](gunichar ch) {
        return is_bidi_control(ch) || is_paired_bracket(ch);
    });
}

bool is_bidi_control(gunichar ch)
{
    return (ch >= 0x202A && ch <= 0x202E) || (ch >= 0x2066 && ch <= 0x2069);
}

bool is_strong_direction(gunichar ch)
{
    const int d = u_getIntPropertyValue((UChar32) ch, UCHAR_BIDI_CLASS);
    return d == U_LEFT_TO_RIGHT || d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool window_levels(const std::vector<gunichar> &chars, int level, std::vector<int> &levels)
{
    int found = level;
    return icu_levels(chars, (UBiDiLevel) level, levels, &found);
}

bool all_at_level(const std::vector<gunichar> &chars, int level)
{
    std::vector<int> levels;
    return window_levels(chars, level, levels) &&
           std::all_of(levels.begin(), levels.end(), [&](int l) { return l == level; });
}

} // namespace velto
