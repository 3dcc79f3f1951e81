// SPDX-License-Identifier: MIT
// The queries toolkits ask: selection rectangles, word and sentence
// bounds, line metrics, the line at a height, vertical cursor motion, and
// the one x origin of a line that every line-relative query counts from.
#include "layout-fixture.h"
#include "text/segments.hh"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

class LayoutQueriesTest : public LayoutTest {};

// The layout-coordinate rectangle of line li from the iterator.
VeltoRectangle iter_line_logical(VeltoLayout *layout, int li)
{
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    for (int k = 0; k < li; k++)
        velto_layout_iter_next_line(iter);
    VeltoRectangle r;
    velto_layout_iter_get_line_extents(iter, nullptr, &r);
    velto_layout_iter_free(iter);
    return r;
}

std::vector<VeltoRectangle> selection(VeltoLayout *layout, int start, int end)
{
    VeltoRectangle *rects = nullptr;
    int n = -1;
    velto_layout_get_selection_rects(layout, start, end, &rects, &n);
    std::vector<VeltoRectangle> out(rects, rects + std::max(0, n));
    g_free(rects);
    return out;
}

// Lines whose logical left edge is not where their runs start: a
// right-to-left line with a space hanging at a wrap, and lines that are
// aligned or indented.
TEST_F(LayoutQueriesTest, LineRelativeXCountsFromTheLogicalLeftEdge)
{
    struct Case {
        const char *name, *text;
        int width_px;
        VeltoAlignment align;
    } cases[] = {
        {"hebrew with a hanging space", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", 60,
         VELTO_ALIGN_LEFT},
        {"hebrew, right aligned", "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", 60,
         VELTO_ALIGN_RIGHT},
        {"latin centred", "one two three", 50, VELTO_ALIGN_CENTER},
        {"mixed", "abc \u05e9\u05dc\u05d5\u05dd def \u05d0\u05d1", 70, VELTO_ALIGN_LEFT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", c.text);
        velto_layout_set_width(layout, c.width_px * VELTO_SCALE);
        velto_layout_set_alignment(layout, c.align);
        ASSERT_GE(velto_layout_get_line_count(layout), 2);
        for (int li = 0; li < velto_layout_get_line_count(layout); li++) {
            SCOPED_TRACE(li);
            VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, li);
            VeltoRectangle logical, placed = iter_line_logical(layout, li);
            velto_layout_line_get_extents(line, nullptr, &logical);
            EXPECT_EQ(logical.x, 0);
            EXPECT_EQ(logical.width, placed.width);
            for (int i = line->start_index; i < line->start_index + line->length;
                 i = (int) (g_utf8_next_char(c.text + i) - c.text)) {
                VeltoRectangle pos;
                velto_layout_index_to_pos(layout, i, &pos);
                // pos.x is the grapheme's leading edge in both directions.
                int x = -1;
                velto_layout_line_index_to_x(line, i, 0, &x);
                EXPECT_EQ(placed.x + x, pos.x) << i;
                int li2 = -1;
                velto_layout_index_to_line_x(layout, i, 0, &li2, &x);
                EXPECT_EQ(placed.x + x, pos.x) << i;
                int *ranges = nullptr, n = 0;
                velto_layout_line_get_x_ranges(line, i, i + 1, &ranges, &n);
                ASSERT_EQ(n, 2);
                EXPECT_EQ(placed.x + ranges[0], std::min(pos.x, pos.x + pos.width));
                EXPECT_EQ(placed.x + ranges[1], std::max(pos.x, pos.x + pos.width));
                g_free(ranges);
                int index = -1, trailing = -1;
                velto_layout_line_x_to_index(line, x + (pos.width > 0 ? 1 : -1), &index, &trailing);
                EXPECT_EQ(index, i);
                // A selection drawn from the line's ranges at the iterator's x
                // is the layout's own selection.
                std::vector<VeltoRectangle> rects = selection(layout, i, i + 1);
                ASSERT_EQ(rects.size(), 1u);
                EXPECT_EQ(rects[0].x, std::min(pos.x, pos.x + pos.width));
            }
        }
        g_object_unref(layout);
    }
}

TEST_F(LayoutQueriesTest, SelectionRectanglesPerStretchAndLine)
{
    // "abc שלום def": [2, 8) is "c " and "של", two stretches on one line.
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "abc \u05e9\u05dc\u05d5\u05dd def");
    std::vector<VeltoRectangle> rects = selection(layout, 2, 8);
    ASSERT_EQ(rects.size(), 2u);
    VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, 0);
    int *ranges = nullptr, n = 0;
    velto_layout_line_get_x_ranges(line, 2, 8, &ranges, &n);
    ASSERT_EQ(n, 4);
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(rects[k].x, ranges[2 * k]);
        EXPECT_EQ(rects[k].width, ranges[2 * k + 1] - ranges[2 * k]);
        EXPECT_EQ(rects[k].y, 0);
    }
    g_free(ranges);
    // Either order, and clamped ends, give the same.
    std::vector<VeltoRectangle> back = selection(layout, 8, 2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].x, rects[1].x);
    EXPECT_EQ(selection(layout, -50, 1000).size(), 1u);
    EXPECT_TRUE(selection(layout, 5, 5).empty());
    g_object_unref(layout);

    // Over wrapped lines of both directions: each line's rectangles reach
    // the next line's top, the last line's its own bottom, and lie in
    // order.
    const char *text = "\u05e9\u05dc\u05d5\u05dd abc \u05e2\u05d5\u05dc\u05dd def "
                       "\u05d0\u05d1\u05d2 ghi";
    layout = make_layout("DejaVu Sans 12", text);
    velto_layout_set_width(layout, 70 * VELTO_SCALE);
    velto_layout_set_spacing(layout, 3 * VELTO_SCALE);
    int lines = velto_layout_get_line_count(layout);
    ASSERT_GE(lines, 3);
    VeltoLineMetrics *m = nullptr;
    int n_lines = 0;
    velto_layout_get_line_metrics(layout, &m, &n_lines);
    ASSERT_EQ(n_lines, lines);
    rects = selection(layout, 3, (int) strlen(text) - 2);
    int last_line = -1, last_x = INT_MIN;
    for (const VeltoRectangle &r : rects) {
        gboolean inside = FALSE;
        int li = velto_layout_get_line_at_y(layout, r.y, &inside);
        EXPECT_TRUE(inside);
        EXPECT_EQ(r.y, m[li].top);
        EXPECT_EQ(r.y + r.height, li + 1 < lines ? m[li + 1].top : m[li].top + m[li].height);
        EXPECT_GT(r.width, 0);
        if (li == last_line) {
            EXPECT_GT(r.x, last_x);
        }
        EXPECT_GE(li, last_line);
        last_line = li;
        last_x = r.x;
    }
    EXPECT_EQ(last_line, lines - 1);
    g_free(m);
    g_object_unref(layout);
}

TEST_F(LayoutQueriesTest, WordAndSentenceBoundaries)
{
    // "Hello, world!  It's 3.5 km.\nNext: שלום עולם."
    const char *text = "Hello, world!  It's 3.5 km.\nNext: \u05e9\u05dc\u05d5\u05dd "
                       "\u05e2\u05d5\u05dc\u05dd.";
    VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
    int len = (int) strlen(text);
    struct Case {
        int index;
        const char *word, *sentence;
    } cases[] = {
        {0, "Hello", "Hello, world!  "},
        {3, "Hello", "Hello, world!  "},
        {5, ", ", "Hello, world!  "},   // punctuation and space together
        {12, "!  ", "Hello, world!  "}, // up to the next word
        {15, "It's", "It's 3.5 km."},   // an apostrophe inside a word
        {20, "3.5", "It's 3.5 km."},    // a number with its point
        {26, ".", "It's 3.5 km."},      // the paragraph's last character
        {27, ".", "It's 3.5 km."},      // at the paragraph's end: before it
        {28, "Next", "Next: \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd."},
        {36, "\u05e9\u05dc\u05d5\u05dd",
         "Next: \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd."},
        {len, ".", "Next: \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd."},
    };
    // Before the log attrs are made, and read from them after.
    for (bool attrs_made : {false, true}) {
        if (attrs_made)
            velto_layout_get_log_attrs_readonly(layout, nullptr);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::to_string(c.index) + (attrs_made ? " from the log attrs" : ""));
            int s = -1, e = -1;
            velto_layout_get_word_boundary(layout, c.index, &s, &e);
            EXPECT_EQ(std::string(text + s, e - s), c.word);
            velto_layout_get_sentence_boundary(layout, c.index, &s, &e);
            EXPECT_EQ(std::string(text + s, e - s), c.sentence);
        }
    }
    g_object_unref(layout);

    // An empty paragraph and an empty text give the index itself.
    layout = make_layout("DejaVu Sans 12", "a\n\nb");
    int s = -1, e = -1;
    velto_layout_get_word_boundary(layout, 2, &s, &e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 2);
    velto_layout_set_text(layout, "", 0);
    velto_layout_get_sentence_boundary(layout, 0, &s, &e);
    EXPECT_EQ(s + e, 0);
    g_object_unref(layout);
}

// Bounds read from a paragraph's log attrs, found over its bytes and its
// separator, are those ICU finds over its bytes alone: at every character
// of texts with each kind of separator, white space and punctuation at
// paragraph ends, closing quotes, numbers, Thai words (from ICU's
// dictionary), emoji and marks.
TEST_F(LayoutQueriesTest, BoundsFromTheLogAttrsAreICUsOverTheParagraph)
{
    const char *const texts[] = {
        "Hello, world!  It's 3.5 km.\nNext: \u05e9\u05dc\u05d5\u05dd.  \r\n\r\nEnd",
        "\"Quoted.\" he said (twice.)  \rThen\u2029again?! yes\u2028no... \n",
        "\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22\u0e07\u0e48\u0e32\u0e22\u0e19\u0e34\u0e14"
        "\u0e40\u0e14\u0e35\u0e22\u0e27 ok.\n  \t \nU.S.A. etc. e.g. 1,000.50%",
        "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd fine \xf0\x9f\x87\xa9\xf0\x9f\x87\xaa! "
        "caf\u0065\u0301 \u4e2d\u6587\u5b57\u3002\u6587\u5b57\u3002\n",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
        velto_layout_get_log_attrs_readonly(layout, nullptr);
        LayoutImpl *impl = velto::layout_impl(layout);
        for (const velto::Paragraph &p : impl->paragraphs) {
            if (p.items.empty())
                continue;
            VeltoLanguage *language = impl->styles[(size_t) p.items[0].style].language;
            for (int c = 0; c < p.n_chars(); c++) {
                const int i = p.char_offset[(size_t) c];
                SCOPED_TRACE(i);
                for (auto kind : {velto::SegmentKind::word, velto::SegmentKind::sentence}) {
                    int want_s = -1, want_e = -1, s = -1, e = -1;
                    velto::text_segment_at(text + p.offset, p.length, i - p.offset, language, kind,
                                           &want_s, &want_e);
                    if (kind == velto::SegmentKind::word)
                        velto_layout_get_word_boundary(layout, i, &s, &e);
                    else
                        velto_layout_get_sentence_boundary(layout, i, &s, &e);
                    ASSERT_EQ(s, p.offset + want_s);
                    ASSERT_EQ(e, p.offset + want_e);
                }
            }
        }
        g_object_unref(layout);
    }
}

// Word and sentence bounds follow the language of the text at the index,
// also where a paragraph mixes languages; asked before and after the
// paragraph's log attrs are made (which follow the language at its start).
// English with ICU's standard abbreviations ("en-u-ss-standard") keeps
// "Mr. Smith" in one sentence; the root rules end one after "Mr.".
TEST_F(LayoutQueriesTest, BoundsFollowTheLanguageAtTheIndex)
{
    struct Case {
        const char *markup;
        const char *at;       // the index: the first byte of this text
        const char *sentence; // holding it
    } cases[] = {
        {"<span lang='en-u-ss-standard'>I met Mr. Smith there.</span>", "Smith",
         "I met Mr. Smith there."},
        {"<span lang='de'>I met Mr. Smith there.</span>", "Smith", "Smith there."},
        {"<span lang='en-u-ss-standard'>I met Mr. Smith. </span><span lang='de'>Mr. Jones "
         "too.</span>",
         "Smith", "I met Mr. Smith. "},
        {"<span lang='en-u-ss-standard'>I met Mr. Smith. </span><span lang='de'>Mr. Jones "
         "too.</span>",
         "Jones", "Jones too."},
        {"<span lang='de'>Er sah Mr. Jones. </span><span lang='en-u-ss-standard'>Then Mr. "
         "Smith.</span>",
         "Smith", "Then Mr. Smith."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        VeltoLayout *layout = markup_layout("DejaVu Sans 12", c.markup);
        const char *text = velto_layout_get_text(layout);
        const int at = (int) (strstr(text, c.at) - text);
        for (bool attrs_made : {false, true}) {
            SCOPED_TRACE(attrs_made ? "after the log attrs" : "before the log attrs");
            if (attrs_made)
                velto_layout_get_log_attrs_readonly(layout, nullptr);
            int s = -1, e = -1;
            velto_layout_get_sentence_boundary(layout, at, &s, &e);
            EXPECT_EQ(std::string(text + s, e - s), c.sentence);
            velto_layout_get_word_boundary(layout, at, &s, &e);
            EXPECT_EQ(std::string(text + s, e - s), std::string(c.at, strcspn(c.at, " .")));
        }
        g_object_unref(layout);
    }
}

// Words are found in a window of a long paragraph: the answers must be
// those of the whole paragraph where a word, or a run between words,
// reaches past any window.
TEST_F(LayoutQueriesTest, WordBoundariesInLongParagraphs)
{
    std::string run;
    for (int i = 0; i < 100; i++)
        run += " ,";
    std::string long_word(300, 'a');
    struct Case {
        std::string text;
        int index, start, end;
    } cases[] = {
        {"start" + run + " end", 100, 5, 5 + (int) run.size() + 1},
        {"x " + long_word + " y", 150, 2, 2 + (int) long_word.size()},
        {"x " + long_word + " y", 301, 2, 2 + (int) long_word.size()},
        {"x " + long_word + " \u0301y", 303, 302, 305}, // a mark after a space
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", c.text.c_str());
        int s = -1, e = -1;
        velto_layout_get_word_boundary(layout, c.index, &s, &e);
        EXPECT_EQ(s, c.start);
        EXPECT_EQ(e, c.end);
        g_object_unref(layout);
    }

    // Every index of each word of a long paragraph gives that word.
    const char *words[] = {"one", "tw\u00f6", "\u05e9\u05dc\u05d5\u05dd", "three", "f\u0301our",
                           "\u0645\u0631\u062d\u0628\u0627"};
    std::string text;
    std::vector<std::pair<int, int>> bounds;
    for (int i = 0; i < 400; i++) {
        if (i)
            text += ' ';
        bounds.push_back({(int) text.size(), 0});
        text += words[i % 6];
        bounds.back().second = (int) text.size();
    }
    VeltoLayout *layout = make_layout("DejaVu Sans 12", text.c_str());
    for (bool attrs_made : {false, true}) {
        if (attrs_made)
            velto_layout_get_log_attrs_readonly(layout, nullptr);
        for (const auto &[ws, we] : bounds)
            for (int i = ws; i < we; i++) {
                int s = -1, e = -1;
                velto_layout_get_word_boundary(layout, i, &s, &e);
                ASSERT_EQ(s, ws) << i << (attrs_made ? " from the log attrs" : "");
                ASSERT_EQ(e, we) << i << (attrs_made ? " from the log attrs" : "");
            }
    }
    g_object_unref(layout);
}

// The word and sentence queries and the log attributes take their ICU
// iterators from one per-thread cache: used in turn, on other texts and
// in more languages than the cache keeps, each still answers for its own
// text.  The language covers only the first sentence: a paragraph of two
// languages is segmented with the language at the index.
TEST_F(LayoutQueriesTest, BoundariesAndLogAttrsShareTheIteratorsOfManyLanguages)
{
    const char *text = "Hello, world. Next one";
    const char *other = "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 a b. c";
    const int other_chars = (int) g_utf8_strlen(other, -1);
    const char *tags[] = {"en", "de", "fr", "th", "ja", "zh", "ar", "he", "ru", "fi", "sv", "el"};
    std::vector<VeltoLogAttr> expected(other_chars + 1), attrs(other_chars + 1);
    velto_get_log_attrs(other, -1, 0, nullptr, expected.data(), other_chars + 1);
    for (int round = 0; round < 2; round++)
        for (const char *tag : tags) {
            SCOPED_TRACE(tag);
            VeltoLanguage *language = velto_language_from_string(tag);
            VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
            VeltoAttrList *list = velto_attr_list_new();
            VeltoAttribute *attr = velto_attr_language_new(language);
            attr->start_index = 0;
            attr->end_index = 14;
            velto_attr_list_insert(list, attr);
            velto_layout_set_attributes(layout, list);
            velto_attr_list_unref(list);
            int s = -1, e = -1;
            velto_layout_get_word_boundary(layout, 8, &s, &e);
            velto_get_log_attrs(other, -1, 0, language, attrs.data(), other_chars + 1);
            EXPECT_EQ(std::string(text + s, e - s), "world");
            velto_layout_get_sentence_boundary(layout, 15, &s, &e);
            EXPECT_EQ(std::string(text + s, e - s), "Next one");
            for (int i = 0; i <= other_chars; i++) {
                EXPECT_EQ(attrs[i].is_word_boundary, expected[i].is_word_boundary) << i;
                EXPECT_EQ(attrs[i].is_sentence_boundary, expected[i].is_sentence_boundary) << i;
            }
            g_object_unref(layout);
        }
}

TEST_F(LayoutQueriesTest, LineMetricsAndTheLineAtAHeight)
{
    // A wrapped first paragraph, a line separator, and a last paragraph
    // without a separator.
    const char *text = "one two three four\nfive\u2028six\nseven";
    VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
    velto_layout_set_width(layout, 60 * VELTO_SCALE);
    velto_layout_set_alignment(layout, VELTO_ALIGN_CENTER);
    VeltoLineMetrics *m = nullptr;
    int n = 0;
    velto_layout_get_line_metrics(layout, &m, &n);
    ASSERT_EQ(n, velto_layout_get_line_count(layout));
    ASSERT_GE(n, 5);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, i);
        VeltoRectangle placed;
        velto_layout_iter_get_line_extents(iter, nullptr, &placed);
        EXPECT_EQ(m[i].start_index, line->start_index);
        EXPECT_EQ(m[i].length, line->length);
        EXPECT_EQ(m[i].x, placed.x);
        EXPECT_EQ(m[i].width, placed.width);
        EXPECT_EQ(m[i].top, placed.y);
        EXPECT_EQ(m[i].height, placed.height);
        EXPECT_EQ(m[i].baseline, velto_layout_iter_get_baseline(iter));
        EXPECT_EQ(m[i].ascent + m[i].descent, m[i].height);
        EXPECT_EQ((bool) m[i].is_paragraph_start, (bool) line->is_paragraph_start);
        std::string shown(text + line->start_index, line->length);
        bool hard = i + 1 < n && (text[line->start_index + line->length] == '\n' ||
                                  shown.find("\u2028") != std::string::npos);
        EXPECT_EQ((bool) m[i].ends_in_hard_break, hard) << shown;
        velto_layout_iter_next_line(iter);
    }
    velto_layout_iter_free(iter);

    // Heights: above the first line, each line's top and bottom, a gap,
    // below the last.
    struct AtY {
        int y, line;
        bool inside;
    } at[] = {
        {-1, 0, false},
        {m[0].top, 0, true},
        {m[1].top - 1, 0, true},
        {m[1].top, 1, true},
        {m[2].top + m[2].height / 2, 2, true},
        {m[n - 1].top + m[n - 1].height - 1, n - 1, true},
        {m[n - 1].top + m[n - 1].height, n - 1, false},
        {G_MAXINT, n - 1, false},
        {G_MININT, 0, false},
    };
    for (const AtY &a : at) {
        SCOPED_TRACE(a.y);
        gboolean inside = !a.inside;
        EXPECT_EQ(velto_layout_get_line_at_y(layout, a.y, &inside), a.line);
        EXPECT_EQ((bool) inside, a.inside);
    }
    g_free(m);
    g_object_unref(layout);
}

TEST_F(LayoutQueriesTest, VerticalMotionKeepsItsColumn)
{
    // A long line, a short one, a long one: down from far along the first
    // line stops at the short line's end and comes back to the column on
    // the third; up again returns to the start.
    const char *text = "abcdefghij\nab\nabcdefghij";
    VeltoLayout *layout = make_layout("DejaVu Mono 12", text);
    int goal = -1, index = -1, trailing = -1;
    velto_layout_move_cursor_vertically(layout, TRUE, 8, 0, 1, &goal, &index, &trailing);
    VeltoRectangle caret;
    velto_layout_get_cursor_pos(layout, 8, &caret, nullptr);
    EXPECT_EQ(goal, caret.x);
    EXPECT_EQ(index, 13); // the short line's end
    EXPECT_EQ(trailing, 0);
    velto_layout_move_cursor_vertically(layout, TRUE, index, 0, 1, &goal, &index, &trailing);
    EXPECT_EQ(index, 22);
    EXPECT_EQ(goal, caret.x);
    velto_layout_move_cursor_vertically(layout, TRUE, index, 0, -2, &goal, &index, &trailing);
    EXPECT_EQ(index, 8);
    // Two lines at once, past the ends, no move, trailing form.
    goal = -1;
    velto_layout_move_cursor_vertically(layout, TRUE, 3, 0, 2, &goal, &index, &trailing);
    EXPECT_EQ(index, 17);
    velto_layout_move_cursor_vertically(layout, TRUE, 3, 0, -1, &goal, &index, &trailing);
    EXPECT_EQ(index, -1);
    velto_layout_move_cursor_vertically(layout, TRUE, 17, 0, 1, &goal, &index, &trailing);
    EXPECT_EQ(index, G_MAXINT);
    velto_layout_move_cursor_vertically(layout, TRUE, 17, 0, 0, &goal, &index, &trailing);
    EXPECT_EQ(index, 17);
    goal = -1;
    velto_layout_move_cursor_vertically(layout, TRUE, 2, 1, 1, &goal, &index, &trailing);
    EXPECT_EQ(index, 13);
    g_object_unref(layout);

    // Over right-to-left lines every answer is a cursor position of the
    // line reached, nearest the column.
    text = "\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05e2\u05d5\u05dc\u05dd "
           "\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd";
    layout = make_layout("DejaVu Sans 12", text);
    velto_layout_set_width(layout, 45 * VELTO_SCALE);
    ASSERT_GE(velto_layout_get_line_count(layout), 2);
    int n_attrs = 0;
    const VeltoLogAttr *attrs = velto_layout_get_log_attrs_readonly(layout, &n_attrs);
    for (int from = 0; from < 14; from = (int) (g_utf8_next_char(text + from) - text)) {
        goal = -1;
        velto_layout_move_cursor_vertically(layout, TRUE, from, 0, 1, &goal, &index, &trailing);
        ASSERT_GT(index, 0);
        ASSERT_LT(index, (int) strlen(text));
        EXPECT_TRUE(attrs[g_utf8_pointer_to_offset(text, text + index)].is_cursor_position)
            << from << " -> " << index;
        int li = -1, x = 0;
        velto_layout_index_to_line_x(layout, index, 0, &li, &x);
        EXPECT_EQ(li, 1);
    }
    g_object_unref(layout);
}

int g_messages = 0;
void count(const gchar *, GLogLevelFlags, const gchar *, gpointer)
{
    g_messages++;
}

TEST_F(LayoutQueriesTest, BadInputWarnsAndGivesADefinedAnswer)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "a\u00e9 b");
    GLogFunc old = g_log_set_default_handler(count, nullptr);
    struct Case {
        int index, clamped;
    } cases[] = {{-5, 0}, {99, 5}, {2, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        int s, e, ws, we;
        g_messages = 0;
        velto_layout_get_word_boundary(layout, c.index, &s, &e);
        EXPECT_EQ(g_messages, 1);
        velto_layout_get_word_boundary(layout, c.clamped, &ws, &we);
        EXPECT_EQ(s, ws);
        EXPECT_EQ(e, we);
        g_messages = 0;
        int goal = -1, i = -2, t = -2, wi, wt;
        velto_layout_move_cursor_vertically(layout, TRUE, c.index, 0, 0, &goal, &i, &t);
        EXPECT_EQ(g_messages, 1);
        goal = -1;
        velto_layout_move_cursor_vertically(layout, TRUE, c.clamped, 0, 0, &goal, &wi, &wt);
        EXPECT_EQ(i, wi);
    }
    g_messages = 0;
    VeltoRectangle *rects = (VeltoRectangle *) 1;
    int n = 5;
    velto_layout_get_selection_rects(nullptr, 0, 1, &rects, &n);
    EXPECT_EQ(rects, nullptr);
    EXPECT_EQ(n, 0);
    VeltoLineMetrics *m = (VeltoLineMetrics *) 1;
    velto_layout_get_line_metrics(nullptr, &m, &n);
    EXPECT_EQ(m, nullptr);
    gboolean inside = TRUE;
    EXPECT_EQ(velto_layout_get_line_at_y(nullptr, 0, &inside), -1);
    EXPECT_FALSE(inside);
    int s = 5, e = 5;
    velto_layout_get_word_boundary(nullptr, 0, &s, &e);
    velto_layout_get_sentence_boundary(nullptr, 0, &s, &e);
    EXPECT_EQ(s + e, 0);
    int i = 7, t = 7;
    velto_layout_move_cursor_vertically(nullptr, TRUE, 7, 0, 1, &s, &i, &t);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(g_messages, 6);
    g_log_set_default_handler(old, nullptr);
    VeltoLineMetrics one = {1, 2, 3, 4, 5, 6, 7, 8, 9, TRUE, FALSE};
    VeltoLineMetrics *copy = velto_line_metrics_copy(&one);
    EXPECT_EQ(copy->width, 9);
    velto_line_metrics_free(copy);
    EXPECT_EQ(velto_line_metrics_copy(nullptr), nullptr);
    g_object_unref(layout);
}

} // namespace
