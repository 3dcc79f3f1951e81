// Text transforms: full Unicode case mapping (ICU) of the text a span
// shapes, with a map from every changed byte back to the text's bytes.
//
// Each character is mapped on its own, so its bytes map back to it
// whatever its mapping's length (ß gives SS, both from the ß).  The one
// context the mapping needs inside a word, the final form of a lower-case
// sigma, is looked at here; capitalizing uses ICU's word boundaries.
#include "layout-internal.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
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

bool is_cased(gunichar ch) { return u_hasBinaryProperty((UChar32) ch, UCHAR_CASED); }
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

// The character indices at which ICU's word iterator puts a boundary.
std::vector<bool> word_starts(const std::vector<gunichar> &chars, const char *locale)
{
    std::vector<bool> starts(chars.size() + 1, false);
    starts[0] = true;
    std::vector<UChar> units;
    std::vector<int> char_at;
    for (size_t i = 0; i < chars.size(); i++) {
        UChar u[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(u, n, chars[i]);
        for (int32_t k = 0; k < n; k++) {
            units.push_back(u[k]);
            char_at.push_back(k == 0 ? (int) i : -1);
        }
    }
    char_at.push_back((int) chars.size());
    UErrorCode err = U_ZERO_ERROR;
    UBreakIterator *it = ubrk_open(UBRK_WORD, locale, units.data(), (int32_t) units.size(), &err);
    if (U_FAILURE(err) || !it) {
        if (it)
            ubrk_close(it);
        return starts;
    }
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it))
        if (b >= 0 && b < (int32_t) char_at.size() && char_at[b] >= 0)
            starts[char_at[b]] = true;
    ubrk_close(it);
    return starts;
}

}  // namespace

void transform_case(VeltoTextTransform transform, const char *lang, const char *text, int length,
                    std::string &out, std::vector<int> &source)
{
    out.clear();
    source.clear();
    char locale[ULOC_FULLNAME_CAPACITY] = "";
    if (lang) {
        UErrorCode err = U_ZERO_ERROR;
        uloc_forLanguageTag(lang, locale, sizeof locale, nullptr, &err);
        if (U_FAILURE(err))
            locale[0] = '\0';
    }
    std::vector<gunichar> chars;
    std::vector<int> offsets;
    for (const char *p = text; p < text + length; p = g_utf8_next_char(p)) {
        chars.push_back(g_utf8_get_char(p));
        offsets.push_back((int) (p - text));
    }
    std::vector<bool> starts;
    if (transform == VELTO_TEXT_TRANSFORM_CAPITALIZE)
        starts = word_starts(chars, locale);

    for (size_t i = 0; i < chars.size(); i++) {
        const size_t before = out.size();
        const gunichar ch = chars[i];
        switch (transform) {
        case VELTO_TEXT_TRANSFORM_UPPERCASE: append_mapped(u_strToUpper, ch, locale, out); break;
        case VELTO_TEXT_TRANSFORM_LOWERCASE:
            if (ch == 0x03A3 && final_sigma(chars, i))
                out += "\u03C2";
            else
                append_mapped(u_strToLower, ch, locale, out);
            break;
        case VELTO_TEXT_TRANSFORM_CAPITALIZE:
            // The first character of each word; the others keep their case.
            if (starts[i]) {
                append_mapped(to_title, ch, locale, out);
                break;
            }
            [[fallthrough]];
        default: out.append(text + offsets[i], g_utf8_next_char(text + offsets[i]) - (text + offsets[i]));
        }
        // Unchanged bytes map one to one; a changed character's bytes all
        // go to the start of the bytes it replaces.
        const bool same = out.compare(before, std::string::npos, text + offsets[i],
                                      g_utf8_next_char(text + offsets[i]) - (text + offsets[i])) == 0;
        for (size_t k = before; k < out.size(); k++)
            source.push_back(same ? offsets[i] + int(k - before) : offsets[i]);
    }
}

}  // namespace velto
