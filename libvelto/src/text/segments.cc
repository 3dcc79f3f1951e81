// SPDX-License-Identifier: MIT
// Word and sentence segments from ICU's word and sentence iterators, over
// one paragraph at a time.
#include "text/segments.hh"
#include "text/text.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velto {
namespace {

struct IteratorCloser {
    void operator()(UBreakIterator *it) const { ubrk_close(it); }
};
using IteratorPtr = std::unique_ptr<UBreakIterator, IteratorCloser>;

// Opened once per thread (ICU iterators are not shared between threads),
// kind and locale; a program cycling through many languages keeps the
// latest few.
UBreakIterator *iterator_for(SegmentKind kind, const std::string &locale)
{
    constexpr size_t kKept = 8;
    thread_local std::vector<std::pair<std::pair<int, std::string>, IteratorPtr>> kept;
    std::pair<int, std::string> key = {(int) kind, locale};
    for (size_t i = 0; i < kept.size(); i++)
        if (kept[i].first == key) {
            std::rotate(kept.begin(), kept.begin() + i, kept.begin() + i + 1);
            return kept.front().second.get();
        }
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *it = ubrk_open(kind == SegmentKind::word ? UBRK_WORD : UBRK_SENTENCE,
                                   locale.c_str(), nullptr, 0, &status);
    if (!it || U_FAILURE(status)) {
        if (it)
            ubrk_close(it);
        return nullptr;
    }
    if (kept.size() >= kKept)
        kept.pop_back();
    kept.insert(kept.begin(), {key, IteratorPtr(it)});
    return it;
}

} // namespace

void text_segment_at(const char *text, int length, int index, VeltoLanguage *language,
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
    UBreakIterator *it = iterator_for(kind, icu_locale(language));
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

} // namespace velto
