// SPDX-License-Identifier: MIT
// Log attributes: where lines may or must break, grapheme, word and
// sentence boundaries, white space, what Backspace deletes.  ICU does the segmentation (UAX #14 and #29,
// with its dictionaries for Thai, Lao, Khmer and CJK); we map its UTF-16
// offsets back to character indices.
#include "text/emoji.hh"
#include "base/lru-cache.hh"
#include "text/break-iterators.hh"
#include "text/text.hh"
#include "text/utf8.hh"

#include <unicode/ubrk.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace velto {

void utf8_decode(const char *text, int length, std::vector<gunichar> &chars,
                 std::vector<int> *offsets)
{
    chars.clear();
    if (offsets)
        offsets->clear();
    if (!text)
        length = 0;
    else if (length < 0)
        length = int(strlen(text));
    chars.reserve(size_t(length));
    utf8_each(text, size_t(length), [&](gunichar ch, size_t at) {
        if (offsets)
            offsets->push_back(int(at));
        chars.push_back(ch);
    });
    if (offsets)
        offsets->push_back(length);
}

namespace {

// The text as ICU wants it, with the character index of every UTF-16
// offset that starts a character (-1 inside a surrogate pair).
struct Utf16Text {
    std::vector<UChar> units;
    std::vector<int> char_at;

    Utf16Text(const gunichar *chars, int n)
    {
        units.reserve(size_t(n));
        for (int i = 0; i < n; i++) {
            gunichar ch = chars[i];
            if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
                ch = 0xFFFD;
            char_at.push_back(i);
            if (ch >= 0x10000) {
                units.push_back(UChar(0xD7C0 + (ch >> 10)));
                units.push_back(UChar(0xDC00 | (ch & 0x3FF)));
                char_at.push_back(-1);
            } else {
                units.push_back(UChar(ch));
            }
        }
        char_at.push_back(n);
    }
};

} // namespace

std::string icu_locale(VeltoLanguage *language)
{
    const char *tag = language ? velto_language_to_string(language) : nullptr;
    if (!tag || !*tag)
        return "";
    char buffer[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    int32_t parsed = 0;
    uloc_forLanguageTag(tag, buffer, sizeof buffer, &parsed, &status);
    return U_SUCCESS(status) ? std::string(buffer) : std::string();
}

BreakIterators::~BreakIterators()
{
    for (UBreakIterator *it : its_)
        if (it)
            ubrk_close(it);
}

UBreakIterator *BreakIterators::get(UBreakIteratorType type)
{
    UBreakIterator *&it = its_[type == UBRK_LINE        ? 0
                               : type == UBRK_CHARACTER ? 1
                               : type == UBRK_WORD      ? 2
                                                        : 3];
    if (!it) {
        UErrorCode status = U_ZERO_ERROR;
        it = ubrk_open(type, locale_.c_str(), nullptr, 0, &status);
        if (it && U_FAILURE(status)) {
            ubrk_close(it);
            it = nullptr;
        }
    }
    return it;
}

// Open ICU iterators are costly to make.  Most texts use a language or
// two; a program cycling through many keeps the latest few.
constexpr size_t kIteratorSetsPerThread = 8;

BreakIterators &break_iterators(VeltoLanguage *language)
{
    thread_local LruCache<std::string, std::unique_ptr<BreakIterators>> cache(
        kIteratorSetsPerThread);
    std::string locale = icu_locale(language);
    if (auto *found = cache.find(locale))
        return **found;
    return *cache.insert(locale, std::make_unique<BreakIterators>(locale));
}

namespace {

// The iterators of one language and the text in UTF-16, made when first
// needed: text that needs neither does not touch ICU.
class LazyIterators {
public:
    LazyIterators(VeltoLanguage *language, const gunichar *chars, int n)
        : language_(language), chars_(chars), n_(n)
    {}
    UBreakIterator *get(UBreakIteratorType type)
    {
        if (!its_)
            its_ = &break_iterators(language_);
        return its_->get(type);
    }
    const Utf16Text &text()
    {
        if (!text_)
            text_.emplace(chars_, n_);
        return *text_;
    }

private:
    VeltoLanguage *language_;
    const gunichar *chars_;
    int n_;
    BreakIterators *its_ = nullptr;
    std::optional<Utf16Text> text_;
};

bool set_text(UBreakIterator *it, const Utf16Text &text)
{
    if (!it)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(it, text.units.data(), int32_t(text.units.size()), &status);
    return U_SUCCESS(status);
}

// Calls f(character index, rule status) for every boundary after the start.
template <typename F>
void for_each_boundary(UBreakIterator *it, const Utf16Text &text, F f)
{
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) {
        int index = text.char_at[size_t(b)];
        if (index >= 0)
            f(index, ubrk_getRuleStatus(it));
    }
}

// Below U+0300 there are no combining marks, joiners or conjoining jamo:
// every position is a grapheme boundary except inside \r\n.
bool graphemes_are_characters(const gunichar *chars, int n)
{
    for (int i = 0; i < n; i++)
        if (chars[i] >= 0x300)
            return false;
    return true;
}

void grapheme_attrs(LazyIterators &its, const gunichar *chars, int n, VeltoLogAttr *attrs)
{
    attrs[0].is_cursor_position = 1;
    if (graphemes_are_characters(chars, n)) {
        for (int i = 1; i <= n; i++) {
            bool inside_crlf = chars[i - 1] == '\r' && i < n && chars[i] == '\n';
            attrs[i].is_cursor_position = attrs[i].is_char_break = inside_crlf ? 0 : 1;
        }
        return;
    }
    UBreakIterator *it = its.get(UBRK_CHARACTER);
    const Utf16Text &text = its.text();
    if (!set_text(it, text)) {
        for (int i = 1; i <= n; i++)
            attrs[i].is_cursor_position = attrs[i].is_char_break = 1;
        return;
    }
    for_each_boundary(it, text, [&](int i, int32_t) {
        attrs[i].is_cursor_position = 1;
        attrs[i].is_char_break = 1;
    });
}

void line_attrs(LazyIterators &its, VeltoLogAttr *attrs)
{
    UBreakIterator *it = its.get(UBRK_LINE);
    const Utf16Text &text = its.text();
    if (!set_text(it, text))
        return;
    for_each_boundary(it, text, [&](int i, int32_t) { attrs[i].is_line_break = 1; });
}

// The characters after which a line must break (UAX #14 classes BK, CR,
// LF and NL).
bool is_hard_break(gunichar ch)
{
    return ch == '\n' || ch == '\r' || ch == 0x0B || ch == 0x0C || ch == 0x85 || ch == 0x2028 ||
           ch == 0x2029;
}

// A line must break after each separator; \r\n counts as one.
void mandatory_attrs(const gunichar *chars, int n, VeltoLogAttr *attrs)
{
    for (int i = 0; i < n; i++) {
        if (!is_hard_break(chars[i]))
            continue;
        if (chars[i] == '\r' && i + 1 < n && chars[i + 1] == '\n') {
            attrs[i + 1].is_line_break = 0;
            attrs[i + 1].is_char_break = 0;
            continue;
        }
        attrs[i + 1].is_mandatory_break = 1;
        attrs[i + 1].is_line_break = 1;
    }
}

void word_attrs(UBreakIterator *it, const Utf16Text &text, VeltoLogAttr *attrs)
{
    attrs[0].is_word_boundary = 1;
    if (!set_text(it, text))
        return;
    int start = 0;
    for_each_boundary(it, text, [&](int i, int32_t status) {
        attrs[i].is_word_boundary = 1;
        if (status >= UBRK_WORD_NONE_LIMIT) {
            attrs[start].is_word_start = 1;
            attrs[i].is_word_end = 1;
        }
        start = i;
    });
}

// Sentence boundaries give every character to a sentence, the white space
// after it included; its start and end leave that white space out (a
// sentence of white space alone has neither).
void sentence_attrs(UBreakIterator *it, const Utf16Text &text, VeltoLogAttr *attrs)
{
    attrs[0].is_sentence_boundary = 1;
    if (!set_text(it, text))
        return;
    int start = 0;
    for_each_boundary(it, text, [&](int end, int32_t) {
        attrs[end].is_sentence_boundary = 1;
        int first = start, last = end;
        while (first < end && attrs[first].is_white)
            first++;
        while (last > first && attrs[last - 1].is_white)
            last--;
        if (first < last) {
            attrs[first].is_sentence_start = 1;
            attrs[last].is_sentence_end = 1;
        }
        start = end;
    });
}

// Backspace removes the last character of a grapheme, except where the
// grapheme stands for one thing: CR LF, and emoji sequences (flags,
// keycaps, modifiers, tags, ZWJ chains), which go whole.
void backspace_attrs(const gunichar *chars, int n, VeltoLogAttr *attrs)
{
    std::vector<EmojiSequence> sequences;
    bool found = false;
    size_t next = 0;
    int start = 0;
    for (int i = 1; i <= n; i++) {
        if (!attrs[i].is_cursor_position)
            continue;
        bool whole = false;
        if (i - start > 1) {
            if (chars[start] == '\r' && chars[start + 1] == '\n') {
                whole = true;
            } else {
                if (!found) {
                    emoji_sequences(chars, n, sequences, false);
                    found = true;
                }
                while (next < sequences.size() && sequences[next].end <= start)
                    next++;
                for (size_t k = next; k < sequences.size() && sequences[k].start < i && !whole; k++)
                    whole = sequences[k].end - sequences[k].start > 1;
            }
        }
        attrs[i].backspace_deletes_character = whole ? 0 : 1;
        start = i;
    }
}

// Spaces justification may widen: the space separators, not tabs or the
// characters that end lines.
bool is_expandable(gunichar ch)
{
    if (ch < 0x80)
        return ch == ' ';
    return g_unichar_type(ch) == G_UNICODE_SPACE_SEPARATOR;
}

} // namespace

void log_attrs_for_chars(const gunichar *chars, int n, VeltoLanguage *language, VeltoLogAttr *attrs,
                         bool words, bool emoji, bool lines)
{
    memset(static_cast<void *>(attrs), 0, sizeof(VeltoLogAttr) * size_t(n + 1));
    for (int i = 0; i < n; i++) {
        gunichar ch = chars[i];
        bool white = ch < 0x80 ? ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' ||
                                     ch == '\f' || ch == '\v'
                               : g_unichar_isspace(ch) || ch == 0x85;
        attrs[i].is_white = white ? 1 : 0;
        attrs[i].is_expandable_space = white && is_expandable(ch) ? 1 : 0;
    }
    LazyIterators its(language, chars, n);
    grapheme_attrs(its, chars, n, attrs);
    if (lines)
        line_attrs(its, attrs);
    mandatory_attrs(chars, n, attrs);
    if (emoji)
        emoji_protect_breaks(chars, n, attrs);
    if (words) {
        word_attrs(its.get(UBRK_WORD), its.text(), attrs);
        sentence_attrs(its.get(UBRK_SENTENCE), its.text(), attrs);
        backspace_attrs(chars, n, attrs);
    }
}

void log_attrs_join(VeltoLogAttr &first, const VeltoLogAttr &before)
{
    first.is_line_break |= before.is_line_break;
    first.is_mandatory_break |= before.is_mandatory_break;
    first.is_char_break |= before.is_char_break;
    first.is_cursor_position |= before.is_cursor_position;
    first.is_word_end |= before.is_word_end;
    first.is_word_boundary |= before.is_word_boundary;
    first.is_sentence_boundary |= before.is_sentence_boundary;
    first.is_sentence_end |= before.is_sentence_end;
    first.backspace_deletes_character = before.backspace_deletes_character;
}

} // namespace velto

using namespace velto;

void velto_get_log_attrs(const char *text, int length, int level, VeltoLanguage *language,
                         VeltoLogAttr *attrs, int attrs_len)
{
    if (!attrs || attrs_len <= 0)
        return;
    std::vector<gunichar> chars;
    utf8_decode(text, length, chars, nullptr);
    const int n = int(chars.size());
    if (attrs_len == n + 1) {
        log_attrs_for_chars(chars.data(), n, language, attrs);
        return;
    }
    // A wrong count is the caller's mistake: fill what fits and zero the rest.
    std::vector<VeltoLogAttr> all(size_t(n) + 1);
    log_attrs_for_chars(chars.data(), n, language, all.data());
    const int copied = std::min(attrs_len, n + 1);
    memcpy(static_cast<void *>(attrs), all.data(), sizeof(VeltoLogAttr) * size_t(copied));
    if (attrs_len > copied)
        memset(static_cast<void *>(attrs + copied), 0,
               sizeof(VeltoLogAttr) * size_t(attrs_len - copied));
}
