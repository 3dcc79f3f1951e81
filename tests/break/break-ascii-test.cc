// The ASCII line breaker against ICU's line iterator: the same break
// opportunities for every string, in the languages that share ICU's root
// line rules, and ICU's own answer for those with rules of their own.
#include "text.h"

#include <gtest/gtest.h>
#include <unicode/ubrk.h>

#include <random>
#include <string>
#include <vector>

namespace {

// ICU's line breaks of chars as a picture: '|' where a break is allowed
// before character i (or at the end), '.' where not.
std::string icu_picture(const std::vector<gunichar> &chars, const char *locale)
{
    std::vector<UChar> units(chars.begin(), chars.end());
    std::string picture(chars.size() + 1, '.');
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *it = ubrk_open(UBRK_LINE, locale, units.data(), int32_t(units.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    for (int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it))
        picture[size_t(b)] = '|';
    ubrk_close(it);
    return picture;
}

std::string ascii_picture(const std::vector<gunichar> &chars)
{
    std::vector<VeltoLogAttr> attrs(chars.size() + 1);
    velto::ascii_line_breaks(chars.data(), int(chars.size()), attrs.data());
    std::string picture;
    for (const VeltoLogAttr &a : attrs)
        picture += a.is_line_break ? '|' : '.';
    return picture;
}

std::string printable(const std::vector<gunichar> &chars)
{
    std::string s;
    for (gunichar ch : chars) {
        if (ch >= 0x20 && ch < 0x7F)
            s += char(ch);
        else
            s += "\\x" + std::to_string(ch);
    }
    return s;
}

std::vector<gunichar> decode(const char *text)
{
    std::vector<gunichar> chars;
    velto::utf8_decode(text, -1, chars, nullptr);
    return chars;
}

TEST(AsciiLineBreaks, HandPickedTextsMatchIcu)
{
    const char *texts[] = {
        "The quick brown fox jumps over the lazy dog.",
        "well-known, self-evident; (brackets) [and] {braces}",
        "$12.50 + 15% = 12,345.67 -3 10/20 1:30 a.m. $(x) 5$ (12)%",
        "\"quoted\" 'single' \"a\" ( \"b\" ) !? ?! x!y a/b a|b a\\b",
        "tab\there\nline\r\nwindows\rmac\x0b\x0c end",
        "e\x01x \x02y \x7f x-\x03 (\x04 a  b   c",
        "http://example.com/path?q=1&r=2#frag a_b@c.d ~x^y`z",
        "--- ... ,,, ;;; ::: ((( ))) [[[ ]]] }}} 123abc abc123 1.2.3",
    };
    for (const char *text : texts) {
        std::vector<gunichar> chars = decode(text);
        EXPECT_EQ(ascii_picture(chars), icu_picture(chars, "")) << printable(chars);
    }
}

// Random strings over all of ASCII, dense in the characters the rules
// single out, in the root rules and in a few languages that share them.
TEST(AsciiLineBreaks, RandomTextsMatchIcu)
{
    std::mt19937 random(17);
    const std::string weighted = " \t\n\r!\"$%'()+,-./:;?[\\]{|}0123456789aZ";
    for (const char *locale : {"", "en_US", "de", "fi", "sv", "fr", "ko", "th", "ar"}) {
        for (int round = 0; round < 3000; round++) {
            std::vector<gunichar> chars(1 + random() % 12);
            for (gunichar &ch : chars)
                ch = random() % 3 ? gunichar(weighted[random() % weighted.size()])
                                  : gunichar(random() % 128);
            ASSERT_EQ(ascii_picture(chars), icu_picture(chars, locale))
                << "locale '" << locale << "': " << printable(chars);
        }
    }
}

TEST(AsciiLineBreaks, AppliesOnlyToAsciiInRootRuleLanguages)
{
    std::vector<gunichar> ascii = decode("a b"), latin1 = decode("caf\u00e9 b");
    struct Row {
        const char *language;
        bool applies;
    };
    const Row rows[] = {{nullptr, true}, {"en-us", true}, {"de", true}, {"ja", false},
                        {"zh-tw", false}, {"yue", false}, {"jam", true},
                        {"en-u-lb-strict", false}};
    for (const Row &row : rows) {
        VeltoLanguage *language = row.language ? velto_language_from_string(row.language) : nullptr;
        EXPECT_EQ(velto::ascii_line_rules_apply(ascii.data(), int(ascii.size()), language),
                  row.applies)
            << (row.language ? row.language : "(none)");
        EXPECT_FALSE(velto::ascii_line_rules_apply(latin1.data(), int(latin1.size()), language));
    }
}

}  // namespace
