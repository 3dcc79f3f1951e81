// SPDX-License-Identifier: MIT
// Text transforms: full Unicode case mapping (ICU) of the text a span
// shapes, with a map from every changed byte back to the text's bytes.
//
// Each character is mapped on its own, so its bytes map back to it
// whatever its mapping's length (ß gives SS, both from the ß).  What the
// mapping needs of its surroundings (where words start, the final form of
// a lower-case sigma) is read from the whole words around the bytes
// mapped, so a piece that starts or ends inside a word (a span, a font
// change, a line break) maps as the word does.
#include "text/text-transform.hh"
#include "text/text.hh"
#include "text/utf8.hh"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace velto {

namespace {

using CaseFunction = int32_t (*)(UChar *, int32_t, const UChar *, int32_t, const char *,
                                 UErrorCode *);

int32_t to_title(UChar *dest, int32_t capacity, const UChar *src, int32_t length,
                 const char *locale, UErrorCode *err)
{
    return u_strToTitle(dest, capacity, src, length, nullptr, locale, err);
}

// Appends the mapping of ch to out, or ch itself when ICU cannot map it.
void append_mapped(CaseFunction map, gunichar ch, const char *locale, std::string &out)
{
    UChar src[2], dest[16];
    int32_t n = 0;
    U16_APPEND_UNSAFE(src, n, ch);
    UErrorCode err = U_ZERO_ERROR;
    int32_t m = map(dest, G_N_ELEMENTS(dest), src, n, locale, &err);
    char *utf8 = U_SUCCESS(err) && m <= (int32_t) G_N_ELEMENTS(dest)
                     ? g_utf16_to_utf8((const gunichar2 *) dest, m, nullptr, nullptr, nullptr)
                     : nullptr;
    if (utf8) {
        out += utf8;
        g_free(utf8);
    } else {
        char buf[6];
        out.append(buf, g_unichar_to_utf8(ch, buf));
    }
}

bool is_cased(gunichar ch)
{
    return u_hasBinaryProperty((UChar32) ch, UCHAR_CASED);
}
bool is_case_ignorable(gunichar ch)
{
    return u_hasBinaryProperty((UChar32) ch, UCHAR_CASE_IGNORABLE);
}

// Whether the capital sigma at chars[i] ends a word: a cased letter before
// it and none after it (case-ignorable characters skipped both ways).
bool final_sigma(const std::vector<gunichar> &chars, size_t i)
{
    size_t before = i;
    while (before > 0 && is_case_ignorable(chars[before - 1]))
        before--;
    if (before == 0 || !is_cased(chars[before - 1]))
        return false;
    size_t after = i + 1;
    while (after < chars.size() && is_case_ignorable(chars[after]))
        after++;
    return after == chars.size() || !is_cased(chars[after]);
}

// Whether the character at p, before end, is white space; its length in
// bytes in *size.
bool is_space_at(const char *p, const char *end, int *size)
{
    return g_unichar_isspace(utf8_get(p, (size_t) (end - p), size));
}

} // namespace

void transform_case(VeltoTextTransform transform, VeltoLanguage *language, const char *text,
                    int text_length, int offset, int length, std::string &out,
                    std::vector<int> &source)
{
    out.clear();
    source.clear();
    // The context: the mapped bytes and the rest of the words they touch.
    const char *const text_end = text + text_length;
    const char *start = text + offset, *end = text + offset + length;
    int size;
    while (start > text) {
        const char *prev = g_utf8_find_prev_char(text, start);
        if (!prev || is_space_at(prev, text_end, &size))
            break;
        start = prev;
    }
    while (end < text_end && !is_space_at(end, text_end, &size))
        end += size;

    std::vector<gunichar> chars;
    std::vector<int> offsets; // from offset
    utf8_each(start, (size_t) (end - start), [&](gunichar ch, size_t at) {
        chars.push_back(ch);
        offsets.push_back((int) (start + at - (text + offset)));
    });
    std::vector<VeltoLogAttr> attrs;
    if (transform == VELTO_TEXT_TRANSFORM_CAPITALIZE) {
        attrs.resize(chars.size() + 1);
        log_attrs_for_chars(chars.data(), (int) chars.size(), language, attrs.data(), true, false,
                            false);
    }
    const std::string locale = icu_locale(language);

    for (size_t i = 0; i < chars.size(); i++) {
        if (offsets[i] < 0 || offsets[i] >= length)
            continue;
        const char *at = text + offset + offsets[i];
        int bytes;
        utf8_get(at, (size_t) (text_end - at), &bytes);
        const size_t before = out.size();
        const gunichar ch = chars[i];
        switch (transform) {
        case VELTO_TEXT_TRANSFORM_UPPERCASE:
            append_mapped(u_strToUpper, ch, locale.c_str(), out);
            break;
        case VELTO_TEXT_TRANSFORM_LOWERCASE:
            if (ch == 0x03A3 && final_sigma(chars, i))
                out += "\u03C2";
            else
                append_mapped(u_strToLower, ch, locale.c_str(), out);
            break;
        case VELTO_TEXT_TRANSFORM_CAPITALIZE:
            // The first character of each word; the others keep their case.
            if (attrs[i].is_word_start) {
                append_mapped(to_title, ch, locale.c_str(), out);
                break;
            }
            [[fallthrough]];
        default: out.append(at, bytes);
        }
        // Unchanged bytes map one to one; a changed character's bytes all
        // go to the start of the bytes it replaces.
        const bool same = out.compare(before, std::string::npos, at, bytes) == 0;
        for (size_t k = before; k < out.size(); k++)
            source.push_back(same ? offsets[i] + int(k - before) : offsets[i]);
    }
}

} // namespace velto
