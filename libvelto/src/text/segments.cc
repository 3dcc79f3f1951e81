// SPDX-License-Identifier: MIT
// Word and sentence segments from ICU's word and sentence iterators, over
// one paragraph at a time.
#include "text/segments.hh"
#include "text/break-iterators.hh"
#include "text/text.hh"

#include <unicode/ubrk.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace velto {

// The segment of the whole of text holding index.
static void segment_in(const char *text, int length, int index, VeltoLanguage *language,
                       SegmentKind kind, int *start, int *end)
{
    *start = *end = std::clamp(index, 0, std::max(0, length));
    if (length <= 0)
        return;
    std::vector<gunichar> chars;
    std::vector<int> offsets;
    utf8_decode(text, length, chars, &offsets);
    std::vector<UChar> units;
    std::vector<int> unit_byte; // per UTF-16 unit and the end: its byte offset
    units.reserve(chars.size() + 1);
    for (size_t i = 0; i < chars.size(); i++) {
        gunichar ch = chars[i];
        if (ch > 0xFFFF) {
            units.push_back(UChar(0xD800 | ((ch - 0x10000) >> 10)));
            unit_byte.push_back(offsets[i]);
            units.push_back(UChar(0xDC00 | ((ch - 0x10000) & 0x3FF)));
        } else {
            units.push_back(UChar(ch));
        }
        unit_byte.push_back(offsets[i]);
    }
    unit_byte.push_back(length);

    // Boundaries with the status of the segment each ends.
    std::vector<std::pair<int, int>> bounds = {{0, 0}};
    UBreakIterator *it =
        break_iterators(language).get(kind == SegmentKind::word ? UBRK_WORD : UBRK_SENTENCE);
    UErrorCode status = U_ZERO_ERROR;
    if (it)
        ubrk_setText(it, units.data(), (int32_t) units.size(), &status);
    if (it && U_SUCCESS(status))
        for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it))
            bounds.push_back(
                {unit_byte[std::clamp<size_t>(b, 0, units.size())], ubrk_getRuleStatus(it)});
    if (bounds.back().first != length)
        bounds.push_back({length, 0});

    // The character holding index (the last one at the end).
    int at = std::min(*start, length - 1);
    size_t k = std::upper_bound(bounds.begin(), bounds.end(), at,
                                [](int i, const std::pair<int, int> &b) { return i < b.first; }) -
               bounds.begin();
    // Segment k - 1 runs from bounds[k - 1] to bounds[k].
    size_t a = k - 1, b = k;
    if (kind == SegmentKind::word) {
        auto between_words = [&](size_t seg_end) {
            return bounds[seg_end].second < UBRK_WORD_NONE_LIMIT;
        };
        if (between_words(b)) {
            while (a > 0 && between_words(a))
                a--;
            while (b + 1 < bounds.size() && between_words(b + 1))
                b++;
        }
    }
    *start = bounds[a].first;
    *end = bounds[b].first;
}

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// Whether byte q of text is a word boundary whatever the text around it:
// after a space or tab and before a character that neither continues the
// blanks nor attaches to them (a mark, a format character such as a
// joiner, an emoji modifier or tag).
bool is_anchor(const char *text, int length, int q)
{
    if (q <= 0 || q >= length || !is_blank(text[q - 1]) || is_blank(text[q]))
        return false;
    if (!((unsigned char) text[q] & 0x80))
        return true;
    gunichar ch = g_utf8_get_char_validated(text + q, length - q);
    if (ch == (gunichar) -1 || ch == (gunichar) -2)
        return false;
    GUnicodeType type = g_unichar_type(ch);
    return !(type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK ||
             type == G_UNICODE_ENCLOSING_MARK || type == G_UNICODE_FORMAT ||
             (ch >= 0x1F3FB && ch <= 0x1F3FF) || (ch >= 0xE0020 && ch <= 0xE007F));
}

} // namespace

void text_segment_at(const char *text, int length, int index, VeltoLanguage *language,
                     SegmentKind kind, int *start, int *end)
{
    index = std::clamp(index, 0, std::max(0, length));
    if (kind != SegmentKind::word) {
        segment_in(text, length, index, language, kind, start, end);
        return;
    }
    // Words are found in a window around index whose ends are boundaries
    // of the whole text, so a double click costs the same in a long
    // paragraph as in a short one; a word (or a run between words) that
    // reaches an end of the window widens it.
    for (int64_t span = 64;; span *= 4) {
        int a = (int) std::max<int64_t>(0, index - span);
        while (a > 0 && !is_anchor(text, length, a))
            a--;
        int b = (int) std::min<int64_t>(length, index + span);
        while (b < length && !is_anchor(text, length, b))
            b++;
        int s, e;
        segment_in(text + a, b - a, index - a, language, kind, &s, &e);
        s += a;
        e += a;
        if ((s > a || a == 0) && (e < b || b == length)) {
            *start = s;
            *end = e;
            return;
        }
    }
}

} // namespace velto
