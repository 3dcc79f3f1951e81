// SPDX-License-Identifier: MIT
// Bidi levels, a stage of itemizing.  Takes a paragraph's characters and
// the context's base direction (and the layout's auto-dir); gives the
// embedding level of each character (UAX #9, by ICU) and the paragraph's
// own level.
#include "layout/bidi.hh"

#include <unicode/ubidi.h>

#include <algorithm>

namespace velto {

bool may_be_rtl(gunichar ch)
{
    return ch >= 0x0590 && !(ch >= 0x2000 && ch < 0xFB1D && !(ch >= 0x200E && ch <= 0x202E) &&
                             !(ch >= 0x2066 && ch <= 0x2069));
}

void bidi_levels(LayoutImpl *impl, Paragraph &p, const std::vector<gunichar> &chars,
                 std::vector<int> &levels)
{
    const bool base_rtl = velto_context_get_base_dir(impl->context) == VELTO_DIRECTION_RTL;
    const int n = (int) chars.size();
    levels.assign(n, base_rtl ? 1 : 0);
    p.level = base_rtl ? 1 : 0;
    bool any_rtl = std::any_of(chars.begin(), chars.end(), may_be_rtl);
    p.plain_bidi = !any_rtl && !base_rtl;
    if (p.plain_bidi)
        return;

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
    UBiDiLevel para_level =
        impl->auto_dir ? (base_rtl ? UBIDI_DEFAULT_RTL : UBIDI_DEFAULT_LTR) : (base_rtl ? 1 : 0);
    ubidi_setPara(bidi, u16.data(), (int32_t) u16.size(), para_level, nullptr, &err);
    const UBiDiLevel *lv = U_SUCCESS(err) ? ubidi_getLevels(bidi, &err) : nullptr;
    if (U_SUCCESS(err) && lv) {
        p.level = ubidi_getParaLevel(bidi) & 1;
        size_t u = 0;
        for (int i = 0; i < n; i++) {
            levels[i] = lv[u];
            u += chars[i] > 0xFFFF ? 2 : 1;
        }
    }
    ubidi_close(bidi);
}

} // namespace velto
