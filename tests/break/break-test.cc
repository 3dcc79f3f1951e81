// SPDX-License-Identifier: MIT
// Log attributes of texts.  Each row gives one attribute as a picture of
// the n + 1 positions of an n-character text: '|' where the attribute is
// set at the position before character i (or at the end), '.' where not.
#include <velto/velto.h>

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A picture holds one mark more than its text has characters, counted in characters and not bytes.
// A NULL picture means the attribute is not checked for that text, and name ends up in the test's
// name.
struct Case {
    const char *name;
    const char *text;
    const char *lang;      // NULL: no language
    const char *line;      // is_line_break
    const char *mandatory; // is_mandatory_break
    const char *cursor;    // is_cursor_position
    const char *white;     // is_white
    const char *word_start;
    const char *word_end;
};

// In latin_words, "ab cd" has five characters and so six positions: the line picture "...|.|"
// allows a break at 3, after the space, and at 5, the end. The literal of
// invalid_bytes_count_one_each is split because "\xfeb" would take the b as one more hex digit.
// Names must be unique within the table and hold only letters, digits and underscores, since
// GoogleTest builds test names from them.
const Case cases[] = {
    {"empty", "", "en", ".", ".", "|", ".", ".", "."},
    {"latin_words", "ab cd", "en", "...|.|", "......", "||||||", "..|...", "|..|..", "..|..|"},
    {"two_spaces", "a  b", "en", "...||", ".....", "|||||", ".||..", "|..|.", ".|..|"},
    {"punctuation", "Hi, you.", "en", "....|...|", ".........", "|||||||||", "...|.....",
     "|...|....", "..|....|."},
    {"hyphen", "well-known", "en", ".....|....|", "...........", "|||||||||||", "...........",
     "|....|.....", "....|.....|"},
    {"line_feed", "a\nb", "en", "..||", "..|.", "||||", ".|..", "|.|.", ".|.|"},
    {"carriage_return", "a\rb", "en", "..||", "..|.", "||||", ".|..", "|.|.", ".|.|"},
    {"crlf_is_one_break", "a\r\nb", "en", "...||", "...|.", "||.||", ".||..", "|..|.", ".|..|"},
    {"line_separator", "a\u2028b", "en", "..||", "..|.", "||||", ".|..", "|.|.", ".|.|"},
    {"paragraph_separator", "a\u2029b", "en", "..||", "..|.", "||||", ".|..", "|.|.", ".|.|"},
    {"vertical_tab", "a\vb", "en", "..||", "..|.", "||||", ".|..", "|.|.", ".|.|"},
    {"form_feed", "a\fb", "en", "..||", "..|.", "||||", ".|..", "|.|.", ".|.|"},
    {"next_line", "a\u0085b", "en", "..||", "..|.", "||||", ".|..", "|.|.", ".|.|"},
    {"trailing_newline", "a\n", "en", "..|", "..|", "|||", ".|.", "|..", ".|."},
    {"combining_acute", "e\u0301x", "en", "...|", "....", "|.||", "....", "|...", "...|"},
    {"emoji_zwj_sequence", "\U0001F469\u200D\U0001F4BBa", "en", "...||", ".....", "|..||", ".....",
     "...|.", "....|"},
    {"supplementary_letter", "a\U0001D400b", "en", "...|", "....", "||||", "....", "|...", "...|"},
    {"supplementary_emoji", "a\U0001F600 \U0001F600", "en", ".|.||", ".....", "|||||", "..|..",
     "|....", ".|..."},
    {"thai_dictionary", "สวัสดีครับ", "th", "......|...|", "...........", "||.||.||.||", "...........",
     "|.....|....", "......|...|"},
    {"cjk_ideographs", "中文字", "zh-cn", ".|||", "....", "||||", "....", "||..", ".|.|"},
    {"invalid_bytes_count_one_each",
     "a\xff\xfe"
     "b",
     "en", nullptr, ".....", "|||||", ".....", nullptr, nullptr},
    {"truncated_sequence", "a\xe4\xb8", nullptr, nullptr, "....", "||||", "....", nullptr, nullptr},
};

using Picture = std::string;

// The getter picks the attribute, so this one loop draws any of them. Lambdas that capture nothing
// convert to this pointer type, which is how the tables of rows below supply it.
Picture picture(const std::vector<VeltoLogAttr> &attrs, guint (*get)(const VeltoLogAttr &))
{
    Picture p;
    for (const VeltoLogAttr &a : attrs)
        p += get(a) ? '|' : '.';
    return p;
}

// The text must end in NUL even when length is given, because the count below relies on strlen and
// stops at the first NUL. A text with a NUL inside has to call velto_get_log_attrs directly, as
// EmbeddedNulIsOneCharacter does.
std::vector<VeltoLogAttr> log_attrs(const char *text, int length, const char *lang)
{
    // A character takes at least one byte, so strlen + 1 entries are enough for any text. They
    // start zeroed, and the resize below only shrinks the array.
    std::vector<VeltoLogAttr> attrs(strlen(text) + 1);
    int n = 0;
    for (const char *p = text; *p; p++) {
        // Counts characters the way the library does: every byte that does
        // not start a valid sequence is one character.
        gunichar ch = g_utf8_get_char_validated(p, text + strlen(text) - p);
        // A valid character moves p to its last byte, and the loop's p++ then steps to the next
        // one. On -1 (invalid) or -2 (cut short) p stays, so only one byte is passed: "a\xe4\xb8"
        // counts a, \xe4 and \xb8, giving n = 3 and four positions.
        if (ch != gunichar(-1) && ch != gunichar(-2))
            p = g_utf8_next_char(p) - 1;
        n++;
    }
    attrs.resize(size_t(n) + 1);
    velto_get_log_attrs(text, length, 0, lang ? velto_language_from_string(lang) : nullptr,
                        attrs.data(), n + 1);
    return attrs;
}

// Failures name the case, not its bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

// The fixture holds no state; it only ties the tests below to Case. Each TEST_P on it runs once
// for every row of cases.
class LogAttrsTest : public ::testing::TestWithParam<Case> {};

TEST_P(LogAttrsTest, Pictures)
{
    const Case &c = GetParam();
    const auto attrs = log_attrs(c.text, -1, c.lang);
    // Pairs each expected picture with the getter of its attribute. A new picture in Case needs a
    // row here too, or it is never compared.
    const struct {
        const char *name;
        const char *expected;
        guint (*get)(const VeltoLogAttr &);
    } rows[] = {
        {"line", c.line, [](const VeltoLogAttr &a) -> guint { return a.is_line_break; }},
        {"mandatory", c.mandatory,
         [](const VeltoLogAttr &a) -> guint { return a.is_mandatory_break; }},
        {"cursor", c.cursor, [](const VeltoLogAttr &a) -> guint { return a.is_cursor_position; }},
        {"white", c.white, [](const VeltoLogAttr &a) -> guint { return a.is_white; }},
        {"word_start", c.word_start,
         [](const VeltoLogAttr &a) -> guint { return a.is_word_start; }},
        {"word_end", c.word_end, [](const VeltoLogAttr &a) -> guint { return a.is_word_end; }},
    };
    for (const auto &row : rows) {
        if (row.expected) {
            EXPECT_EQ(picture(attrs, row.get), row.expected) << row.name;
        }
    }
}

// Wrapping by characters may break at every grapheme boundary but the start.
TEST_P(LogAttrsTest, CharBreaksAreGraphemeBoundaries)
{
    const auto attrs = log_attrs(GetParam().text, -1, GetParam().lang);
    EXPECT_FALSE(attrs[0].is_char_break);
    for (size_t i = 1; i < attrs.size(); i++) {
        EXPECT_EQ(attrs[i].is_char_break, attrs[i].is_cursor_position) << "position " << i;
        if (attrs[i].is_line_break) {
            // A line break inside a grapheme would tear a base character from its mark, so each
            // line break must also be a cursor position.
            EXPECT_TRUE(attrs[i].is_cursor_position) << "position " << i;
        }
    }
}

TEST_P(LogAttrsTest, ExplicitLengthEqualsNulTerminated)
{
    const Case &c = GetParam();
    const auto terminated = log_attrs(c.text, -1, c.lang);
    const auto counted = log_attrs(c.text, int(strlen(c.text)), c.lang);
    // This has to stop the test on a mismatch, since memcmp reads counted.size() entries from both
    // arrays.
    ASSERT_EQ(terminated.size(), counted.size());
    // Comparing bytes covers the whole structure, including attributes that have no picture here.
    // It works because log_attrs hands out arrays that were zeroed first, so bits the library
    // leaves alone are equal.
    EXPECT_EQ(memcmp(terminated.data(), counted.data(), sizeof(VeltoLogAttr) * counted.size()), 0);
}

// The generator names each instance after its row, as in Texts/LogAttrsTest.Pictures/hyphen,
// instead of by its index.
INSTANTIATE_TEST_SUITE_P(Texts, LogAttrsTest, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The fields that editors use for word and sentence motion and for
// justification, as pictures like those above (NULL: not checked).
struct EditingCase {
    const char *name;
    const char *text;
    const char *lang;
    const char *word_boundary;
    const char *sentence_boundary;
    const char *sentence_start;
    const char *sentence_end;
    const char *expandable_space;
};

// Sentence boundaries and sentence ends differ by the space between: in "Hi. You? Ok" the first
// sentence ends at 3, but the next boundary and start are at 4. Text of spaces only has boundaries
// yet no start or end. In kinds_of_space the tab at 1 is not expandable, while the spaces at 3, 5
// and 7 are.
const EditingCase editing_cases[] = {
    {"punctuation", "Hi, you.", "en", "|.|||..||", "|.......|", "|........", "........|",
     "...|....."},
    {"three_sentences", "Hi. You? Ok", "en", "|.|||..|||.|", "|...|....|.|", "|...|....|..",
     "...|....|..|", nullptr},
    {"leading_spaces", "  Lead.", "en", "|.|...||", "|......|", "..|.....", ".......|", "||......"},
    {"newline_ends_a_sentence", "One.\nTwo", "en", "|..|||..|", "|....|..|", "|....|...",
     "....|...|", "........."},
    {"only_spaces", "   ", "en", "|..|", "|..|", "....", "....", "|||."},
    {"kinds_of_space", "a\tb\u00A0c\u2003d\u3000e", "en", nullptr, nullptr, nullptr, nullptr,
     "...|.|.|.."},
    {"combining_mark_inside_a_word", "e\u0301x", "en", "|..|", "|..|", "|...", "...|", "...."},
    {"thai_dictionary", "สวัสดีครับ", "th", "|.....|...|", "|.........|", "|..........", "..........|",
     nullptr},
    {"empty", "", "en", "|", "|", ".", ".", "."},
};

// Failures name the case, not its bytes.
void PrintTo(const EditingCase &c, std::ostream *out)
{
    *out << c.name;
}

// A fixture takes a single parameter type, so EditingCase needs its own. That also lets both
// suites use the prefix Texts and repeat row names such as empty.
class EditingAttrsTest : public ::testing::TestWithParam<EditingCase> {};

TEST_P(EditingAttrsTest, Pictures)
{
    const EditingCase &c = GetParam();
    const auto attrs = log_attrs(c.text, -1, c.lang);
    const struct {
        const char *name;
        const char *expected;
        guint (*get)(const VeltoLogAttr &);
    } rows[] = {
        {"word_boundary", c.word_boundary,
         [](const VeltoLogAttr &a) -> guint { return a.is_word_boundary; }},
        {"sentence_boundary", c.sentence_boundary,
         [](const VeltoLogAttr &a) -> guint { return a.is_sentence_boundary; }},
        {"sentence_start", c.sentence_start,
         [](const VeltoLogAttr &a) -> guint { return a.is_sentence_start; }},
        {"sentence_end", c.sentence_end,
         [](const VeltoLogAttr &a) -> guint { return a.is_sentence_end; }},
        {"expandable_space", c.expandable_space,
         [](const VeltoLogAttr &a) -> guint { return a.is_expandable_space; }},
    };
    for (const auto &row : rows) {
        if (row.expected) {
            EXPECT_EQ(picture(attrs, row.get), row.expected) << row.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, EditingAttrsTest, ::testing::ValuesIn(editing_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// What Backspace removes before each position: '|' one character, '.'
// the whole grapheme (or no grapheme ends there).
struct BackspaceCase {
    const char *name;
    const char *text;
    const char *one_character;
};

// In mixed, the mark at 1 means Backspace removes just the a. Position 4 follows the emoji
// sequence, which goes as a whole, and 5 lies inside a grapheme, so both are '.'. At 6 only the
// accent is removed and the e stays.
const BackspaceCase backspace_cases[] = {
    {"letters", "ab", ".||"},
    {"devanagari_vowel_sign", "\u0915\u093F", "..|"},
    {"devanagari_conjunct", "\u0915\u094D\u0937", "...|"},
    {"thai_vowel_and_tone", "\u0E01\u0E35\u0E48", "...|"},
    {"hangul_jamo", "\u1100\u1161\u11A8", "...|"},
    {"hangul_syllable", "\uD55C", ".|"},
    {"letter_and_acute", "e\u0301", "..|"},
    {"crlf", "a\r\nb", ".|..|"},
    {"zwj_sequence", "\U0001F469\u200D\U0001F4BB", "...."},
    {"flag", "\U0001F1EB\U0001F1F7", "..."},
    {"keycap", "1\uFE0F\u20E3", "...."},
    {"skin_tone", "\U0001F44D\U0001F3FD", "..."},
    {"emoji_presentation", "\u2764\uFE0F", "..."},
    {"tag_flag", "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",
     "........"},
    {"single_emoji", "\U0001F600", ".|"},
    {"mixed", "a\U0001F469\u200D\U0001F4BBe\u0301", ".|....|"},
};

TEST(BackspaceTest, OneCharacterOrTheWholeGrapheme)
{
    for (const BackspaceCase &c : backspace_cases) {
        const auto attrs = log_attrs(c.text, -1, "en");
        EXPECT_EQ(
            picture(attrs,
                    [](const VeltoLogAttr &a) -> guint { return a.backspace_deletes_character; }),
            c.one_character)
            << c.name;
    }
}

// Unicode's own test files of word and sentence boundaries: every line's
// text gives, through is_word_boundary and is_sentence_boundary, the
// boundaries that ICU's BreakIterator finds in it.
std::vector<std::vector<UChar32>> unicode_test_texts(const char *file)
{
    // A file that can't be opened yields no lines and so an empty result, not an error. The
    // caller's check on the number of texts catches that.
    std::vector<std::vector<UChar32>> texts;
    std::ifstream in(std::string(VELTO_UNICODE_TEST_DIR) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        // Without a '#', find returns npos and substr keeps the whole line. A line that is only a
        // comment becomes empty and adds no text.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::vector<UChar32> text;
        // The division and multiplication signs mark break and no break in the file; they are
        // dropped, since the expected boundaries come from ICU. A line "÷ 0041 × 0308 ÷" gives the
        // two characters 0x41 and 0x308.
        for (std::string w; words >> w;)
            if (w != "\u00F7" && w != "\u00D7")
                text.push_back(UChar32(std::stoul(w, nullptr, 16)));
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}

// ICU reports boundaries as UTF-16 offsets, while pictures count characters; char_at maps the
// first to the second.
Picture icu_picture(icu::BreakIterator *it, const std::vector<UChar32> &text)
{
    icu::UnicodeString s;
    std::vector<int> char_at;
    for (size_t i = 0; i < text.size(); i++) {
        // Offsets inside a surrogate pair keep the filler -1. For U+1F600 followed by a, char_at
        // becomes 0, -1, 1, 2: the emoji takes two units, so a starts at offset 2 and the text
        // ends at 3.
        char_at.resize(size_t(s.length()) + 1, -1);
        char_at[size_t(s.length())] = int(i);
        s.append(text[i]);
    }
    char_at.resize(size_t(s.length()) + 1, -1);
    char_at[size_t(s.length())] = int(text.size());
    // The iterator refers to s and does not copy it, so s must be complete here and stay unchanged
    // until the loop is done.
    it->setText(s);
    Picture p(text.size() + 1, '.');
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next())
        p[size_t(char_at[size_t(b)])] = '|';
    return p;
}

std::string utf8_of(const std::vector<UChar32> &text)
{
    std::string out;
    for (UChar32 ch : text) {
        char buffer[6];
        // g_unichar_to_utf8 writes up to six bytes with no NUL after them, so the returned length
        // decides how much is appended.
        out.append(buffer, size_t(g_unichar_to_utf8(gunichar(ch), buffer)));
    }
    return out;
}

TEST(UnicodeBreakTests, WordAndSentenceBoundariesAreICUs)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    std::unique_ptr<icu::BreakIterator> sentences(
        icu::BreakIterator::createSentenceInstance(icu::Locale::getRoot(), status));
    // A failed creation leaves a null pointer, so the test must stop before the iterators are
    // used. One status serves both calls, as ICU functions do nothing when it already holds an
    // error.
    ASSERT_TRUE(U_SUCCESS(status));
    const struct {
        const char *file;
        icu::BreakIterator *it;
        guint (*get)(const VeltoLogAttr &);
    } files[] = {
        {"WordBreakTest.txt", words.get(),
         [](const VeltoLogAttr &a) -> guint { return a.is_word_boundary; }},
        {"SentenceBreakTest.txt", sentences.get(),
         [](const VeltoLogAttr &a) -> guint { return a.is_sentence_boundary; }},
    };
    for (const auto &f : files) {
        const auto texts = unicode_test_texts(f.file);
        // Keeps a missing or nearly empty data file from passing as a test with nothing to
        // compare.
        ASSERT_GT(texts.size(), 100u) << f.file << " in " << VELTO_UNICODE_TEST_DIR;
        for (size_t i = 0; i < texts.size(); i++) {
            const std::string text = utf8_of(texts[i]);
            std::vector<VeltoLogAttr> attrs(texts[i].size() + 1);
            // The null language goes with the root locale of the iterators above; a language with
            // word rules of its own could differ from them.
            velto_get_log_attrs(text.data(), int(text.size()), 0, nullptr, attrs.data(),
                                int(attrs.size()));
            // The number printed counts the texts kept from the file, from 1, and is not a line
            // number.
            EXPECT_EQ(picture(attrs, f.get), icu_picture(f.it, texts[i]))
                << f.file << ", text " << i + 1 << ": " << text;
        }
    }
}

// Starting from entries with every bit set shows whether the library cleared a field, wrote it or
// left it alone.
VeltoLogAttr all_set()
{
    VeltoLogAttr a;
    memset(static_cast<void *>(&a), 0xff, sizeof a);
    return a;
}

TEST(LogAttrsLength, ShortArrayIsFilledWithoutOverrun)
{
    // Only two entries for a five-character text: ASan would see a write past them.
    auto *attrs = new VeltoLogAttr[2];
    velto_get_log_attrs("ab cd", -1, 0, nullptr, attrs, 2);
    // The entries that fit hold what a full array of six would. EXPECT, unlike ASSERT, lets the
    // test go on after a failure and reach delete[].
    EXPECT_TRUE(attrs[0].is_cursor_position);
    EXPECT_FALSE(attrs[0].is_line_break);
    EXPECT_TRUE(attrs[1].is_cursor_position);
    delete[] attrs;
}

TEST(LogAttrsLength, EntriesPastTheEndAreCleared)
{
    std::vector<VeltoLogAttr> attrs(6, all_set());
    velto_get_log_attrs("ab", -1, 0, nullptr, attrs.data(), 6);
    EXPECT_TRUE(attrs[2].is_line_break); // the end of the text
    // "ab" fills positions 0 to 2, so entries 3 to 5 belong to no character and must lose the bits
    // all_set gave them.
    for (size_t i = 3; i < attrs.size(); i++) {
        EXPECT_FALSE(attrs[i].is_cursor_position) << i;
        EXPECT_FALSE(attrs[i].is_line_break) << i;
        EXPECT_FALSE(attrs[i].is_white) << i;
    }
}

TEST(LogAttrsLength, ZeroLengthAndNullArrayAreIgnored)
{
    velto_get_log_attrs("abc", -1, 0, nullptr, nullptr, 4);
    VeltoLogAttr one = all_set();
    velto_get_log_attrs("abc", -1, 0, nullptr, &one, 0);
    // Position 0 of "abc" is not the end of a word, so a computed entry would have this bit clear.
    EXPECT_TRUE(one.is_word_end); // untouched
    // A null text of length 0 counts as an empty text and gets its one entry. The cursor bit was
    // set beforehand, so it is the cleared line break that shows the entry was written.
    velto_get_log_attrs(nullptr, 0, 0, nullptr, &one, 1);
    EXPECT_TRUE(one.is_cursor_position);
    EXPECT_FALSE(one.is_line_break);
}

TEST(LogAttrsLength, EmbeddedNulIsOneCharacter)
{
    std::vector<VeltoLogAttr> attrs(4, all_set());
    // The explicit length 3 is what carries the text past the NUL; with -1 it would end after a.
    // Three characters fill all four entries.
    velto_get_log_attrs("a\0b", 3, 0, nullptr, attrs.data(), 4);
    for (const VeltoLogAttr &a : attrs)
        EXPECT_TRUE(a.is_cursor_position);
}

TEST(LogAttrsLength, LongTextHasABreakAfterEverySpace)
{
    std::string text;
    for (int i = 0; i < 5000; i++)
        text += "word ";
    std::vector<VeltoLogAttr> attrs(text.size() + 1);
    velto_get_log_attrs(text.c_str(), int(text.size()), 0, velto_language_from_string("en"),
                        attrs.data(), int(attrs.size()));
    // The text has 25000 characters. Breaks are expected at 5, 10 and so on up to 25000, and word
    // starts at 0, 5 and so on up to 24995, which makes 5000 of each.
    int breaks = 0, starts = 0;
    for (const VeltoLogAttr &a : attrs) {
        breaks += a.is_line_break;
        starts += a.is_word_start;
    }
    EXPECT_EQ(breaks, 5000); // before each word but the first, and at the end
    EXPECT_EQ(starts, 5000);
}

// Arbitrary bytes, often invalid UTF-8 mixed with multi-byte and
// supplementary characters: every character gets its entry and the
// UTF-16 mapping never strays (ASan watches the writes).
TEST(LogAttrsRobustness, ArbitraryBytes)
{
    // No piece contains a NUL, so the strlen in log_attrs sees the whole text. None starts with a
    // continuation byte either, so a truncated piece stays invalid whatever follows it.
    static const char *const pieces[] = {"a",        " ",      "\n",     "\r",         "\xff",
                                         "\xe4\xb8", "\u0301", "\u4e2d", "\U0001F600", "\u200d",
                                         "\xf0\x9f", "\u0e2a", "\u2029", "\xc0\x80"};
    // The fixed seed gives the same texts on each run, so the round number in a failure is enough
    // to find its text again.
    GRand *rand = g_rand_new_with_seed(7);
    for (int round = 0; round < 300; round++) {
        std::string text;
        // The upper bound is excluded, so a text has 0 to 39 pieces.
        const int count = g_rand_int_range(rand, 0, 40);
        for (int i = 0; i < count; i++)
            text += pieces[g_rand_int_range(rand, 0, G_N_ELEMENTS(pieces))];
        const auto attrs = log_attrs(text.c_str(), int(text.size()), round % 2 ? "th" : "en");
        EXPECT_TRUE(attrs.front().is_cursor_position) << round;
        // The array is sized by the count in log_attrs. If the library found fewer characters than
        // that, the last entry would lie past its end and be cleared, and this would fail.
        EXPECT_TRUE(attrs.back().is_cursor_position) << round;
        // An empty text has a single entry, which is a cursor position but not a line break, as in
        // the empty row of cases.
        if (attrs.size() > 1) {
            EXPECT_TRUE(attrs.back().is_line_break) << round;
        }
    }
    g_rand_free(rand);
}

} // namespace
