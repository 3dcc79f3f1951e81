// SPDX-License-Identifier: MIT
// Editing queries: strong and weak carets, visual cursor motion, x ranges
// of selections, hit testing within a line and the whole text's log
// attributes, checked against hand-worked expectations, with round trips
// over every cursor position of a long multi-script text and bad input.
#include "layout-fixture.h"

#include <hb-ot.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

class LayoutCursorTest : public LayoutTest {};

// Left and right edge of the grapheme at byte index, in layout units.
int left_of(VeltoLayout *layout, int index)
{
    VeltoRectangle r;
    velto_layout_index_to_pos(layout, index, &r);
    return std::min(r.x, r.x + r.width);
}
int right_of(VeltoLayout *layout, int index)
{
    VeltoRectangle r;
    velto_layout_index_to_pos(layout, index, &r);
    return std::max(r.x, r.x + r.width);
}

// The positions a cursor visits moving one way from from, up to -1 or
// G_MAXINT.
std::vector<int> walk(VeltoLayout *layout, gboolean strong, int from, int direction)
{
    std::vector<int> seen = {from};
    int index = from, trailing = 0;
    for (int guard = 0; guard < 100000; guard++) {
        velto_layout_move_cursor_visually(layout, strong, index, 0, direction, &index, &trailing);
        seen.push_back(index);
        if (index < 0 || index == G_MAXINT)
            break;
    }
    return seen;
}

// Where a caret belongs: the left or right side of the grapheme at a byte
// index.
enum Side {
    L,
    R
};
struct Edge {
    Side side;
    int grapheme;
};
int edge_x(VeltoLayout *layout, Edge e)
{
    return e.side == L ? left_of(layout, e.grapheme) : right_of(layout, e.grapheme);
}

struct CaretCase {
    int index;
    Edge strong, weak;
};

struct BidiText {
    const char *name;
    const char *text;
    std::vector<CaretCase> carets;
    std::vector<int> strong_right, weak_right; // from the line's left end
};

// "abc שלום def": a b c ' ' at 0-3, ש ל ו ם at 4, 6, 8, 10, ' ' at 12,
// d e f at 13-15.  Shown a b c ' ' ם ו ל ש ' ' d e f.  "שלום 123 עולם"
// (right to left): ש ל ו ם at 0-6, ' ' 8, 1 2 3 at 9-11, ' ' 12, ע ו ל ם at
// 13-19; shown ם ל ו ע ' ' 1 2 3 ' ' ם ו ל ש.
const BidiText kBidiTexts[] = {
    {"hebrew-in-latin",
     "abc \u05e9\u05dc\u05d5\u05dd def",
     {
         {0, {L, 0}, {L, 0}},
         {3, {R, 2}, {R, 2}},
         // After "abc ": Latin typed goes after the space, Hebrew at the
         // right end of the Hebrew word.
         {4, {R, 3}, {R, 4}},
         {6, {L, 4}, {L, 4}},
         {10, {L, 8}, {L, 8}},
         // After the Hebrew word: Latin goes to its right, Hebrew to the
         // left of its last letter.
         {12, {R, 4}, {L, 10}},
         {13, {R, 12}, {R, 12}},
         {16, {R, 15}, {R, 15}},
     },
     {0, 1, 2, 3, 4, 10, 8, 6, 12, 13, 14, 15, 16, G_MAXINT},
     {0, 1, 2, 3, 12, 10, 8, 6, 4, 13, 14, 15, 16, G_MAXINT}},
    {"number-in-hebrew",
     "\u05e9\u05dc\u05d5\u05dd 123 \u05e2\u05d5\u05dc\u05dd",
     {
         {0, {R, 0}, {R, 0}},
         {8, {L, 6}, {L, 6}},
         // Before "123": Hebrew typed goes left of the space, digits left
         // of the 1.
         {9, {L, 8}, {L, 9}},
         {10, {L, 10}, {R, 9}},
         {11, {L, 11}, {R, 10}},
         // After "123": Hebrew typed goes right of the space after it,
         // digits right of the 3.
         {12, {R, 12}, {R, 11}},
         {13, {L, 12}, {R, 13}},
         {21, {L, 19}, {L, 19}},
     },
     {21, 19, 17, 15, 13, 12, 10, 11, 9, 8, 6, 4, 2, 0, -1},
     {21, 19, 17, 15, 13, 9, 10, 11, 12, 8, 6, 4, 2, 0, -1}},
};

TEST_F(LayoutCursorTest, StrongAndWeakCaretsAtEachBoundary)
{
    for (const BidiText &t : kBidiTexts) {
        SCOPED_TRACE(t.name);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", t.text);
        for (const CaretCase &c : t.carets) {
            SCOPED_TRACE(c.index);
            VeltoRectangle strong, weak;
            velto_layout_get_cursor_pos(layout, c.index, &strong, &weak);
            EXPECT_EQ(strong.x, edge_x(layout, c.strong));
            EXPECT_EQ(weak.x, edge_x(layout, c.weak));
            EXPECT_EQ(strong.width, 0);
            EXPECT_EQ(strong.y, 0);
            EXPECT_GT(strong.height, 0);
            EXPECT_EQ(weak.height, strong.height);
        }
        g_object_unref(layout);
    }
}

TEST_F(LayoutCursorTest, VisualMotionThroughDirectionChanges)
{
    for (const BidiText &t : kBidiTexts) {
        SCOPED_TRACE(t.name);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", t.text);
        int from = t.strong_right.front();
        EXPECT_EQ(walk(layout, TRUE, from, 1), t.strong_right);
        EXPECT_EQ(walk(layout, FALSE, from, 1), t.weak_right);
        // Back from the right end: the same positions the other way.
        std::vector<int> back(t.strong_right.rbegin() + 1, t.strong_right.rend());
        back.push_back(t.strong_right.back() == G_MAXINT ? -1 : G_MAXINT);
        EXPECT_EQ(walk(layout, TRUE, back.front(), -1), back);
        g_object_unref(layout);
    }
}

// Arabic with an English phrase, wrapped over three lines:
//   0 "كتب الولد hi "  ك ت ب ' ' at 0-6, ا ل و ل د at 7-15, ' ' 17, h i ' ' 18-20
//   1 "you درسا "      y o u ' ' at 21-24, د ر س ا at 25-31, ' ' 33
//   2 "في البيت"       ف ي ' ' at 34-38, ا ل ب ي ت at 39-47, end 49
// Moving left from the start runs through each line right to left; the
// English words are crossed as they show (from their right end, the caret
// steps back through them) and each line is left at its left end for the
// right end of the next.  The position at the end of a wrapped line is the
// next line's start, shown there.
TEST_F(LayoutCursorTest, VisualMotionThroughWrappedArabicWithEnglish)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "كتب الولد hi you درسا في البيت");
    velto_layout_set_width(layout, 90 * VELTO_SCALE);
    ASSERT_EQ(velto_layout_get_line_count(layout), 3);
    const std::vector<int> left = {0,  2,  4,  6,  7,  9,  11, 13, 15, 17,      18,
                                   19, 20, 21, 23, 22, 24, 25, 27, 29, 31,      33,
                                   34, 36, 38, 39, 41, 43, 45, 47, 49, G_MAXINT};
    EXPECT_EQ(walk(layout, TRUE, 0, -1), left);
    std::vector<int> right(left.rbegin() + 1, left.rend());
    right.push_back(-1);
    EXPECT_EQ(walk(layout, TRUE, 49, 1), right);
    // Carets where the second line starts with English: text typed at its
    // start shows at its right end (strong), English before the "y"
    // (weak); after "you" it is the other way round.
    const CaretCase carets[] = {
        {0, {R, 0}, {R, 0}},    {21, {R, 23}, {L, 21}}, {24, {L, 21}, {R, 23}},
        {25, {L, 24}, {R, 25}}, {49, {L, 47}, {L, 47}},
    };
    for (const CaretCase &c : carets) {
        SCOPED_TRACE(c.index);
        VeltoRectangle strong, weak, pos;
        velto_layout_get_cursor_pos(layout, c.index, &strong, &weak);
        EXPECT_EQ(strong.x, edge_x(layout, c.strong));
        EXPECT_EQ(weak.x, edge_x(layout, c.weak));
        velto_layout_index_to_pos(layout, c.strong.grapheme, &pos);
        EXPECT_EQ(strong.y, pos.y);
    }
    // Each line's caret positions, left to right, at its height.
    const int line_of[][2] = {{0, 0}, {20, 0}, {21, 1}, {24, 1}, {33, 1}, {34, 2}, {49, 2}};
    for (const auto &c : line_of) {
        int line = -1, x = 0;
        velto_layout_index_to_line_x(layout, c[0], 0, &line, &x);
        EXPECT_EQ(line, c[1]) << c[0];
    }
    g_object_unref(layout);
}

TEST_F(LayoutCursorTest, SelectionRangesAcrossADirectionChangeAndLines)
{
    // "c של" of "abc שלום def": c and the space, then ל ש apart from them.
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "abc \u05e9\u05dc\u05d5\u05dd def");
    VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, 0);
    int *ranges = nullptr, n = 0;
    velto_layout_line_get_x_ranges(line, 2, 8, &ranges, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(ranges[0], left_of(layout, 2));
    EXPECT_EQ(ranges[1], right_of(layout, 3));
    EXPECT_EQ(ranges[2], left_of(layout, 6));
    EXPECT_EQ(ranges[3], right_of(layout, 4));
    g_free(ranges);
    // The whole Hebrew word: one stretch.
    velto_layout_line_get_x_ranges(line, 4, 12, &ranges, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ranges[0], left_of(layout, 10));
    EXPECT_EQ(ranges[1], right_of(layout, 4));
    g_free(ranges);
    // Nothing of the line selected.
    velto_layout_line_get_x_ranges(line, 16, 16, &ranges, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ranges, nullptr);
    g_object_unref(layout);

    // "two three" over two lines of "one two three four": on the first from
    // t to the line's end (its space included), on the second up to e.
    layout = make_layout("DejaVu Sans 12", "one two three four");
    velto_layout_set_width(layout, 75 * VELTO_SCALE);
    ASSERT_GE(velto_layout_get_line_count(layout), 2);
    VeltoLayoutLine *first = velto_layout_get_line_readonly(layout, 0);
    VeltoLayoutLine *second = velto_layout_get_line_readonly(layout, 1);
    ASSERT_EQ(first->start_index + first->length, 8);
    ASSERT_EQ(second->start_index, 8);
    velto_layout_line_get_x_ranges(first, 4, 13, &ranges, &n);
    ASSERT_EQ(n, 2);
    int x = -1;
    velto_layout_line_index_to_x(first, 4, 0, &x);
    EXPECT_EQ(ranges[0], x);
    velto_layout_line_index_to_x(first, 7, 1, &x);
    EXPECT_EQ(ranges[1], x);
    g_free(ranges);
    velto_layout_line_get_x_ranges(second, 4, 13, &ranges, &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(ranges[0], 0);
    velto_layout_line_index_to_x(second, 12, 1, &x);
    EXPECT_EQ(ranges[1], x);
    g_free(ranges);
    g_object_unref(layout);
}

TEST_F(LayoutCursorTest, LigaturesAreSharedOutByGraphemes)
{
    // Each text shapes to one glyph.  DejaVu has no ligature carets: the
    // carets inside divide the advance by the graphemes (lam-alef from the
    // right).  Noto Sans has them for fi and ffi: the carets are the font's.
    struct Case {
        const char *font, *text;
        std::vector<int> inner; // byte indices of the inner boundaries
        bool font_carets;
    } cases[] = {
        {"DejaVu Sans 12", "fi", {1}, false},           {"DejaVu Sans 12", "ffi", {1, 2}, false},
        {"DejaVu Sans 12", "\u0644\u0627", {2}, false}, {"Noto Sans 12", "fi", {1}, true},
        {"Noto Sans 12", "ffi", {1, 2}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.font) + " " + c.text);
        VeltoLayout *layout = make_layout(c.font, c.text);
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, 0);
        const velto::Line *l = static_cast<const velto::Line *>(line);
        ASSERT_EQ(l->runs.size(), 1u);
        const velto::Run &run = l->runs[0];
        ASSERT_EQ(run.glyphs.size(), 1u);
        int width = run.width, n = (int) c.inner.size() + 1;
        bool rtl = run.level & 1;
        hb_position_t carets[4];
        unsigned count = 4;
        hb_ot_layout_get_ligature_carets(run.font->hb, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR,
                                         run.glyphs[0].glyph, 0, &count, carets);
        ASSERT_EQ(count, c.font_carets ? c.inner.size() : 0u);
        for (int j = 0; j < (int) c.inner.size(); j++) {
            VeltoRectangle strong;
            velto_layout_get_cursor_pos(layout, c.inner[j], &strong, nullptr);
            int expect = c.font_carets ? carets[j] : width * (j + 1) / n;
            EXPECT_EQ(strong.x, rtl ? width - expect : expect) << c.inner[j];
            // The grapheme's rectangle starts at the same caret.
            VeltoRectangle pos;
            velto_layout_index_to_pos(layout, c.inner[j], &pos);
            EXPECT_EQ(pos.x, strong.x) << c.inner[j];
        }
        // A point in the first and in the last share finds its grapheme.
        int index, trailing;
        EXPECT_TRUE(velto_layout_line_x_to_index(line, width / 8, &index, &trailing));
        EXPECT_EQ(index, rtl ? c.inner.back() : 0);
        EXPECT_TRUE(velto_layout_line_x_to_index(line, width * 7 / 8, &index, &trailing));
        EXPECT_EQ(index, rtl ? 0 : c.inner.back());
        g_object_unref(layout);
    }
}

TEST_F(LayoutCursorTest, EllipsizedTextMapsToTheEllipsis)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "abcdefghijklmnopqrstuvwxyz");
    velto_layout_set_width(layout, 60 * VELTO_SCALE);
    velto_layout_set_ellipsize(layout, VELTO_ELLIPSIZE_MIDDLE);
    ASSERT_TRUE(velto_layout_is_ellipsized(layout));
    VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, 0);
    std::vector<int> positions = walk(layout, TRUE, 0, 1);
    // Fewer stops than letters: the hidden ones are one, the ellipsis.
    EXPECT_LT(positions.size(), 20u);
    EXPECT_EQ(positions.back(), G_MAXINT);
    // A hidden index has the caret of the ellipsis's start.
    int hidden = -1;
    for (size_t i = 1; i + 2 < positions.size(); i++)
        if (positions[i + 1] - positions[i] > 1)
            hidden = positions[i] + 1;
    ASSERT_GT(hidden, 0);
    VeltoRectangle a, b;
    velto_layout_get_cursor_pos(layout, hidden, &a, nullptr);
    velto_layout_get_cursor_pos(layout, hidden - 1, &b, nullptr);
    EXPECT_EQ(a.x, b.x);
    int *ranges = nullptr, n = 0;
    velto_layout_line_get_x_ranges(line, hidden, hidden + 1, &ranges, &n);
    EXPECT_EQ(n, 2);
    g_free(ranges);
    g_object_unref(layout);
}

TEST_F(LayoutCursorTest, LogAttrsOfTheWholeText)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "ab cd\ne\u0301f\r\ng");
    int n = 0;
    const VeltoLogAttr *attrs = velto_layout_get_log_attrs_readonly(layout, &n);
    ASSERT_EQ(n, 13);
    // a b ' ' c d \n e ◌́ f \r \n g: 12 characters.
    const struct {
        int at;
        bool cursor, word_start, word_end, mandatory;
    } expect[] = {
        {0, true, true, false, false},    {2, true, false, true, false},
        {3, true, true, false, false},    {6, true, true, false, true},
        {7, false, false, false, false},  // the combining acute
        {10, false, false, false, false}, // the \n of \r\n
        {11, true, true, false, true},    {12, true, false, true, false},
    };
    for (const auto &e : expect) {
        SCOPED_TRACE(e.at);
        EXPECT_EQ((bool) attrs[e.at].is_cursor_position, e.cursor);
        EXPECT_EQ((bool) attrs[e.at].is_word_start, e.word_start);
        EXPECT_EQ((bool) attrs[e.at].is_word_end, e.word_end);
        EXPECT_EQ((bool) attrs[e.at].is_mandatory_break, e.mandatory);
    }
    VeltoLogAttr *copy = nullptr;
    int m = 0;
    velto_layout_get_log_attrs(layout, &copy, &m);
    ASSERT_EQ(m, n);
    EXPECT_EQ(memcmp(copy, attrs, sizeof(VeltoLogAttr) * n), 0);
    g_free(copy);
    g_object_unref(layout);
}

// Thirty paragraphs of many scripts, with marks, emoji sequences,
// ligatures, tabs and numbers inside right-to-left text, wrapped.
std::string multi_script_text()
{
    const char *paragraphs[] = {
        "The quick brown fox jumps over the lazy dog.",
        "\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd, 123 \u05d5\u05e2\u05d5\u05d3",
        "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 hello world "
        "\u0644\u0627 \u0646\u0639\u0645",
        "Caf\u00e9 cafe\u0301 na\u0308ive re\u0301sume\u0301",
        "fi fl ffi office affluent",
        "Family \U0001F468\u200D\U0001F469\u200D\U0001F467 flags \U0001F1EB\U0001F1F7"
        "\U0001F1E9\U0001F1EA thumbs \U0001F44D\U0001F3FD",
        "tab\there\tand\tthere",
        "\u4e2d\u6587\u6587\u672c\u6392\u7248\u6d4b\u8bd5\u3002",
        "\u0928\u092e\u0938\u094d\u0924\u0947 \u0926\u0941\u0928\u093f\u092f\u093e",
        "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac "
        "\u03ba\u03b5\u03af\u03bc\u03b5\u03bd\u03bf",
        "\u0420\u0443\u0441\u0441\u043a\u0438\u0439 \u0442\u0435\u043a\u0441\u0442 "
        "\u0437\u0434\u0435\u0441\u044c",
        "abc \u05d0\u05d1\u05d2 (def \u05d3\u05d4\u05d5) ghi",
        "\u05d0 1.5 \u05d1 2,000 \u05d2 -3",
        "\u0627\u0644\u0639\u062f\u062f \u0661\u0662\u0663 \u0648 456",
        "",
        "Mixed \u202bembedded \u05e2\u05d1\u05e8\u05d9\u05ea text\u202c here",
        "x\u0323\u0307 q\u0301\u0302 a\u030a",
        "\U0001F600\U0001F601 \u2764\uFE0F \U0001F3F3\uFE0F\u200D\U0001F308",
        "Numbers 3.14159 and 2,718",
        "\u05d4\u05e0\u05d4 fi \u05d5\u05d2\u05dd ffl",
        "\u0633\u0644\u0627\u0645 \u0644\u0627 \u0644\u0623 \u0644\u0625",
        "Long line without any spaces: "
        "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
        "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a",
        "\ud55c\uad6d\uc5b4 \ud14d\uc2a4\ud2b8",
        "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
        "End of \u05e9\u05d5\u05e8\u05d4 line",
        "\u0627\u0644\u0646\u0635 \u0627\u0644\u0639\u0631\u0628\u064a\u0651 "
        "\u0645\u0639 \u062a\u0634\u0643\u064a\u0644",
        "a\tb\t\u05d0\t\u05d1",
        "Last but one paragraph with words",
        "\u05e1\u05d5\u05e3",
    };
    std::string text;
    for (size_t i = 0; i < G_N_ELEMENTS(paragraphs); i++) {
        if (i)
            text += '\n';
        text += paragraphs[i];
    }
    return text;
}

// The byte index trailing characters past index.
int advance_chars(const char *text, int index, int trailing)
{
    return (int) (g_utf8_offset_to_pointer(text + index, trailing) - text);
}

// The direction of the line holding index.
int dir_at(VeltoLayout *layout, int index)
{
    int line, x;
    velto_layout_index_to_line_x(layout, index, 0, &line, &x);
    return velto_layout_get_line_readonly(layout, line)->resolved_dir;
}

TEST_F(LayoutCursorTest, RoundTripsOverEveryCursorPosition)
{
    std::string text = multi_script_text();
    VeltoLayout *layout = make_layout("DejaVu Sans 12", text.c_str());
    velto_layout_set_width(layout, 160 * VELTO_SCALE);
    const char *t = velto_layout_get_text(layout);
    int n_attrs = 0;
    const VeltoLogAttr *attrs = velto_layout_get_log_attrs_readonly(layout, &n_attrs);
    std::vector<int> positions; // byte indices of the cursor positions
    {
        int i = 0;
        for (const char *p = t;; p = g_utf8_next_char(p), i++) {
            if (i < n_attrs && attrs[i].is_cursor_position)
                positions.push_back((int) (p - t));
            if (!*p)
                break;
        }
    }
    ASSERT_GT(velto_layout_get_line_count(layout), 30);
    int checked = 0;
    for (int index : positions) {
        SCOPED_TRACE(index);
        // A point just inside a caret, on the side it belongs to, finds the
        // index again.  Where the strong caret is at a line's end for text
        // typed there (after a number ending a right-to-left paragraph, at
        // the start of a wrapped line that begins with a number), it is the
        // weak caret that is by the index's grapheme.
        VeltoRectangle strong, weak;
        velto_layout_get_cursor_pos(layout, index, &strong, &weak);
        int y = strong.y + strong.height / 2;
        bool found = false;
        for (int cx : {strong.x, weak.x})
            for (int dx : {-1, 1}) {
                int i, tr;
                velto_layout_xy_to_index(layout, cx + dx, y, &i, &tr);
                found = found || advance_chars(t, i, tr) == index;
            }
        EXPECT_TRUE(found);
        // The grapheme's own rectangle finds it too.
        VeltoRectangle pos;
        velto_layout_index_to_pos(layout, index, &pos);
        if (pos.width != 0) {
            int i, tr;
            velto_layout_xy_to_index(
                layout, pos.x + pos.width / 2 + (pos.width > 0 ? -1 : 1) * std::abs(pos.width) / 4,
                y, &i, &tr);
            EXPECT_EQ(i, index);
        }
        // Right then left comes back, for both carets, but for a move onto
        // a line of the other direction: right off a left-to-right line is
        // onto the next line, left off a right-to-left line too.
        for (gboolean s : {(gboolean) TRUE, (gboolean) FALSE}) {
            int there, back, tr;
            velto_layout_move_cursor_visually(layout, s, index, 0, 1, &there, &tr);
            if (there < 0 || there == G_MAXINT || dir_at(layout, there) != dir_at(layout, index))
                continue;
            velto_layout_move_cursor_visually(layout, s, there, 0, -1, &back, &tr);
            EXPECT_EQ(back, index) << "strong " << s << " via " << there;
        }
        checked++;
    }
    EXPECT_EQ(checked, (int) positions.size());

    // From each line's start in its paragraph's direction, every cursor
    // position of the line once, each caret further on than the last.
    int n_lines = velto_layout_get_line_count(layout);
    for (int li = 0; li < n_lines; li++) {
        SCOPED_TRACE("line " + std::to_string(li));
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, li);
        int end = line->start_index + line->length;
        bool last_of_paragraph =
            li + 1 == n_lines || velto_layout_get_line_readonly(layout, li + 1)->is_paragraph_start;
        std::multiset<int> expected;
        for (int p : positions)
            if (p >= line->start_index && (p < end || (p == end && last_of_paragraph)))
                expected.insert(p);
        int direction = line->resolved_dir == VELTO_DIRECTION_RTL ? -1 : 1;
        std::multiset<int> seen;
        int index = line->start_index, tr, line_no = li;
        VeltoRectangle caret;
        velto_layout_get_cursor_pos(layout, index, &caret, nullptr);
        int last_x = caret.x;
        while (line_no == li && seen.size() <= expected.size()) {
            seen.insert(index);
            velto_layout_move_cursor_visually(layout, TRUE, index, 0, direction, &index, &tr);
            if (index < 0 || index == G_MAXINT)
                break;
            int x;
            velto_layout_index_to_line_x(layout, index, 0, &line_no, &x);
            if (line_no != li)
                break;
            velto_layout_get_cursor_pos(layout, index, &caret, nullptr);
            EXPECT_TRUE(direction > 0 ? caret.x >= last_x : caret.x <= last_x) << index;
            last_x = caret.x;
        }
        EXPECT_EQ(seen, expected);
    }
    g_object_unref(layout);
}

TEST_F(LayoutCursorTest, VerticalAndRotatedText)
{
    // Under every gravity the line is laid out along x: motion both ways
    // from the start visits each cursor position once ("ab中文 cd": a b 中 文
    // ' ' c d at 0, 1, 2, 5, 8, 9, 10, end 11), with carets in order.
    for (VeltoGravity g :
         {VELTO_GRAVITY_SOUTH, VELTO_GRAVITY_EAST, VELTO_GRAVITY_NORTH, VELTO_GRAVITY_WEST}) {
        SCOPED_TRACE(g);
        velto_context_set_base_gravity(context_, g);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", "ab\u4e2d\u6587 cd");
        std::vector<int> right = walk(layout, TRUE, 0, 1), left = walk(layout, TRUE, 0, -1);
        std::multiset<int> seen(right.begin(), right.end() - 1);
        seen.insert(left.begin() + 1, left.end() - 1);
        EXPECT_EQ(seen, (std::multiset<int>{0, 1, 2, 5, 8, 9, 10, 11}));
        int last = INT_MIN;
        for (auto it = left.rbegin() + 1; it != left.rend(); ++it) {
            VeltoRectangle caret;
            velto_layout_get_cursor_pos(layout, *it, &caret, nullptr);
            EXPECT_GE(caret.x, last) << *it;
            last = caret.x;
        }
        for (size_t i = 1; i + 1 < right.size(); i++) {
            VeltoRectangle caret;
            velto_layout_get_cursor_pos(layout, right[i], &caret, nullptr);
            EXPECT_GE(caret.x, last) << right[i];
            last = caret.x;
        }
        g_object_unref(layout);
    }
    velto_context_set_base_gravity(context_, VELTO_GRAVITY_SOUTH);
}

// Texts whose graphemes hold several characters: each shaping cluster of
// a mark, a conjunct or a sequence must not split its grapheme.
struct GraphemeText {
    const char *name, *font, *text;
};
const GraphemeText kGraphemeTexts[] = {
    {"hebrew points", "DejaVu Sans 12",
     "\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd \u05e2\u05b4\u05d1\u05b0\u05e8\u05b4\u05d9\u05ea"},
    {"arabic harakat and tanween", "Noto Sans Arabic 12",
     "\u0645\u064e\u0643\u0652\u062a\u064e\u0628\u064b\u0627 \u0643\u064f\u062a\u064c"},
    {"devanagari conjuncts", "Noto Sans Devanagari 12",
     "\u0939\u093f\u0928\u094d\u0926\u0940 \u0915\u094d\u0937\u093f \u0926\u0940 x"},
    {"thai", "Noto Sans Thai 12", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35\u0e04\u0e23\u0e31\u0e1a"},
    {"hangul jamo", "Noto Sans CJK KR, WenQuanYi Micro Hei, Noto Sans 12",
     "\u1112\u1161\u11ab\u1100\u1173\u11af \u1100\u1161"},
    {"decomposed latin", "DejaVu Sans 12", "e\u0301te\u0301 na\u0308i\u0308ve x\u0323\u0307"},
    {"emoji zwj, flags, keycaps", "DejaVu Sans 12",
     "\U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA "
     "1\uFE0F\u20E3#\uFE0F\u20E3 \U0001F44D\U0001F3FD"},
    {"hebrew and latin marks, wrapped", "DejaVu Sans 12",
     "\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd e\u0301te\u0301 \u05e2\u05b4\u05d1\u05b0\u05e8"
     "\u05b4\u05d9\u05ea na\u0308i\u0308ve"},
};

// The grapheme starts of a layout's text and, per byte, the start of the
// grapheme holding it.
struct Graphemes {
    std::vector<int> starts;   // byte indices, the text's end last
    std::vector<int> start_of; // per byte
    std::vector<int> chars;    // per grapheme start: its characters
    bool is_start(int i) const { return std::binary_search(starts.begin(), starts.end(), i); }
};
Graphemes graphemes_of(VeltoLayout *layout)
{
    Graphemes g;
    const char *t = velto_layout_get_text(layout);
    int n_attrs = 0;
    const VeltoLogAttr *attrs = velto_layout_get_log_attrs_readonly(layout, &n_attrs);
    int len = (int) strlen(t), c = 0;
    for (const char *p = t;; p = g_utf8_next_char(p), c++) {
        if (c < n_attrs && attrs[c].is_cursor_position)
            g.starts.push_back((int) (p - t));
        if (!*p)
            break;
    }
    g.start_of.assign(len + 1, 0);
    g.chars.assign(len + 1, 0);
    for (size_t k = 0; k + 1 < g.starts.size(); k++) {
        for (int b = g.starts[k]; b < g.starts[k + 1]; b++)
            g.start_of[b] = g.starts[k];
        g.chars[g.starts[k]] = (int) g_utf8_strlen(t + g.starts[k], g.starts[k + 1] - g.starts[k]);
    }
    g.start_of[len] = len;
    return g;
}

TEST_F(LayoutCursorTest, QueriesStayOnGraphemes)
{
    for (const GraphemeText &gt : kGraphemeTexts) {
        SCOPED_TRACE(gt.name);
        VeltoLayout *layout = make_layout(gt.font, gt.text);
        if (strstr(gt.name, "wrapped"))
            velto_layout_set_width(layout, 70 * VELTO_SCALE);
        Graphemes g = graphemes_of(layout);
        const char *t = velto_layout_get_text(layout);
        int len = (int) strlen(t);
        ASSERT_LT(g.starts.size(), (size_t) g_utf8_strlen(t, -1) + 1) << "no grapheme of several";

        // Hit tests at every pixel of a grid over the layout and around it
        // give a grapheme's start, and trailing 0 or its characters.
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        for (int y = logical.y - 4 * VELTO_SCALE; y < logical.y + logical.height + 4 * VELTO_SCALE;
             y += 3 * VELTO_SCALE)
            for (int x = logical.x - 4 * VELTO_SCALE;
                 x < logical.x + logical.width + 4 * VELTO_SCALE; x += VELTO_SCALE) {
                int index = -1, trailing = -1;
                velto_layout_xy_to_index(layout, x, y, &index, &trailing);
                ASSERT_TRUE(g.is_start(index))
                    << x / VELTO_SCALE << "," << y / VELTO_SCALE << ": " << index;
                ASSERT_TRUE(trailing == 0 || (index < len && trailing == g.chars[index]))
                    << index << " trailing " << trailing;
            }
        int n_lines = velto_layout_get_line_count(layout);
        for (int li = 0; li < n_lines; li++) {
            VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, li);
            VeltoRectangle extents;
            velto_layout_line_get_extents(line, nullptr, &extents);
            for (int x = -4 * VELTO_SCALE; x < extents.width + 4 * VELTO_SCALE; x += VELTO_SCALE) {
                int index = -1, trailing = -1;
                velto_layout_line_x_to_index(line, x, &index, &trailing);
                ASSERT_TRUE(g.is_start(index)) << "line " << li << " x " << x << ": " << index;
                ASSERT_TRUE(trailing == 0 || trailing == g.chars[index]);
            }
        }

        // Every byte's rectangle is that of its grapheme.
        for (int i = 0; i < len; i++) {
            VeltoRectangle a, b;
            velto_layout_index_to_pos(layout, i, &a);
            velto_layout_index_to_pos(layout, g.start_of[i], &b);
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
                << i;
        }

        // A line's graphemes tile it: side by side, no gap, no overlap,
        // from its logical left edge to its right edge (a wrapped line's
        // hanging space past it), and each one's middle finds it.
        for (int li = 0; li < n_lines; li++) {
            SCOPED_TRACE("line " + std::to_string(li));
            VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, li);
            std::vector<std::pair<int, int>> boxes; // left, right
            for (size_t k = 0; k + 1 < g.starts.size(); k++) {
                int s = g.starts[k];
                if (s < line->start_index || s >= line->start_index + line->length)
                    continue;
                VeltoRectangle r;
                velto_layout_index_to_pos(layout, s, &r);
                int a = std::min(r.x, r.x + r.width), b = std::max(r.x, r.x + r.width);
                boxes.push_back({a, b});
                if (b - a >= 4) {
                    int index, trailing;
                    velto_layout_xy_to_index(layout, (a + b) / 2, r.y + r.height / 2, &index,
                                             &trailing);
                    EXPECT_EQ(index, s);
                }
            }
            std::sort(boxes.begin(), boxes.end());
            ASSERT_FALSE(boxes.empty());
            for (size_t k = 1; k < boxes.size(); k++)
                EXPECT_EQ(boxes[k].first, boxes[k - 1].second) << k;
            VeltoLayoutIter *iter = velto_layout_get_iter(layout);
            for (int k = 0; k < li; k++)
                velto_layout_iter_next_line(iter);
            VeltoRectangle lr;
            velto_layout_iter_get_line_extents(iter, nullptr, &lr);
            velto_layout_iter_free(iter);
            bool rtl = line->resolved_dir == VELTO_DIRECTION_RTL;
            if (rtl)
                EXPECT_EQ(boxes.back().second, lr.x + lr.width);
            else
                EXPECT_EQ(boxes.front().first, lr.x);
            EXPECT_GE(boxes.back().second - boxes.front().first, lr.width);
        }
        g_object_unref(layout);
    }
}

// Hand-worked hits of the kinds an editor meets first: a point inside a
// mark's or a vowel sign's share lands on its grapheme's edge.
TEST_F(LayoutCursorTest, HitsInsideGraphemesGiveTheirEdges)
{
    struct Case {
        const char *font, *text;
        int grapheme, chars; // the first grapheme's bytes and characters
    } cases[] = {
        {"DejaVu Sans 12", "\u05e9\u05b8\u05c1", 6, 3},
        {"Noto Sans Arabic 12", "\u0645\u064e", 4, 2},
        {"Noto Sans Devanagari 12", "\u0928\u094d\u0926\u0940", 12, 4},
        {"Noto Sans Devanagari 12", "\u0926\u0940 x", 6, 2},
        {"DejaVu Sans 12", "e\u0301", 3, 2},
        {"DejaVu Sans 12", "\U0001F44D\U0001F3FD", 8, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        VeltoLayout *layout = make_layout(c.font, c.text);
        VeltoRectangle r;
        velto_layout_index_to_pos(layout, 0, &r);
        int a = std::min(r.x, r.x + r.width), b = std::max(r.x, r.x + r.width);
        int last = c.grapheme - 1;
        VeltoRectangle inner;
        velto_layout_index_to_pos(layout, last, &inner);
        EXPECT_EQ(inner.x, r.x);
        EXPECT_EQ(inner.width, r.width);
        bool rtl = r.width < 0;
        for (int x = a; x < b; x += std::max(1, (b - a) / 16)) {
            int index = -1, trailing = -1;
            EXPECT_TRUE(velto_layout_xy_to_index(layout, x, r.y + r.height / 2, &index, &trailing));
            EXPECT_EQ(index, 0) << x;
            bool far_half = (x - a) * 2 >= b - a;
            EXPECT_EQ(trailing, far_half != rtl ? c.chars : 0) << x;
        }
        // Inside the grapheme every query answers for its start.
        VeltoRectangle s0, s1;
        velto_layout_get_cursor_pos(layout, 0, &s0, nullptr);
        int inside = (int) (g_utf8_next_char(c.text) - c.text);
        velto_layout_get_cursor_pos(layout, inside, &s1, nullptr);
        EXPECT_EQ(s1.x, s0.x);
        int line, x0, x1;
        velto_layout_index_to_line_x(layout, 0, 0, &line, &x0);
        velto_layout_index_to_line_x(layout, inside, 0, &line, &x1);
        EXPECT_EQ(x1, x0);
        velto_layout_line_index_to_x(velto_layout_get_line_readonly(layout, 0), inside, 0, &x1);
        EXPECT_EQ(x1, x0);
        int ni, nt;
        velto_layout_move_cursor_visually(layout, TRUE, inside, 0, rtl ? -1 : 1, &ni, &nt);
        EXPECT_EQ(ni, c.grapheme);
        int *ranges = nullptr, n = 0;
        velto_layout_line_get_x_ranges(velto_layout_get_line_readonly(layout, 0), inside,
                                       inside + 1, &ranges, &n);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(ranges[1] - ranges[0], b - a);
        g_free(ranges);
        g_object_unref(layout);
    }
}

int g_warnings = 0;
void count_messages(const gchar *, GLogLevelFlags, const gchar *, gpointer)
{
    g_warnings++;
}

TEST_F(LayoutCursorTest, BadInputWarnsAndGivesADefinedAnswer)
{
    // "aé" is a (0), é (1-2), end 3.
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "a\u00e9");
    VeltoRectangle end_caret, start_caret;
    velto_layout_get_cursor_pos(layout, 3, &end_caret, nullptr);
    velto_layout_get_cursor_pos(layout, 0, &start_caret, nullptr);
    GLogFunc old = g_log_set_default_handler(count_messages, nullptr);
    struct Case {
        const char *name;
        int index;
        int clamped; // the index it counts as
    } cases[] = {{"negative", -5, 0},
                 {"past the end", 99, 3},
                 {"inside é", 2, 1},
                 {"G_MAXINT", G_MAXINT, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VeltoRectangle got, want;
        g_warnings = 0;
        velto_layout_get_cursor_pos(layout, c.index, &got, nullptr);
        EXPECT_EQ(g_warnings, 1);
        velto_layout_get_cursor_pos(layout, c.clamped, &want, nullptr);
        EXPECT_EQ(got.x, want.x);
        int ni = -2, nt = -2;
        g_warnings = 0;
        velto_layout_move_cursor_visually(layout, TRUE, c.index, 0, 1, &ni, &nt);
        EXPECT_EQ(g_warnings, 1);
        int wi, wt;
        velto_layout_move_cursor_visually(layout, TRUE, c.clamped, 0, 1, &wi, &wt);
        EXPECT_EQ(ni, wi);
        int line = -2, x = -2;
        g_warnings = 0;
        velto_layout_index_to_line_x(layout, c.index, 0, &line, &x);
        EXPECT_EQ(g_warnings, 1);
        EXPECT_EQ(line, 0);
        g_warnings = 0;
        velto_layout_line_index_to_x(velto_layout_get_line_readonly(layout, 0), c.index, 1, &x);
        EXPECT_EQ(g_warnings, 1);
        int *ranges = nullptr, n = -1;
        velto_layout_line_get_x_ranges(velto_layout_get_line_readonly(layout, 0), c.index,
                                       c.index == G_MAXINT ? c.index : c.index + 1, &ranges, &n);
        EXPECT_GE(n, 0);
        g_free(ranges);
    }
    // A NULL layout or line: a critical and zeroed answers.
    g_warnings = 0;
    VeltoRectangle s = {1, 1, 1, 1}, w = {1, 1, 1, 1};
    velto_layout_get_cursor_pos(nullptr, 0, &s, &w);
    EXPECT_EQ(s.x + s.y + s.width + s.height + w.x + w.height, 0);
    int ni = 7, nt = 7;
    velto_layout_move_cursor_visually(nullptr, TRUE, 7, 0, 1, &ni, &nt);
    EXPECT_EQ(ni, 7);
    EXPECT_EQ(nt, 0);
    int n = 5;
    EXPECT_EQ(velto_layout_get_log_attrs_readonly(nullptr, &n), nullptr);
    EXPECT_EQ(n, 0);
    VeltoLogAttr *attrs = (VeltoLogAttr *) 1;
    velto_layout_get_log_attrs(nullptr, &attrs, &n);
    EXPECT_EQ(attrs, nullptr);
    int line = 5, x = 5, index = 5, trailing = 5;
    velto_layout_index_to_line_x(nullptr, 0, 0, &line, &x);
    EXPECT_EQ(line, -1);
    EXPECT_FALSE(velto_layout_line_x_to_index(nullptr, 0, &index, &trailing));
    EXPECT_EQ(index + trailing, 0);
    velto_layout_line_index_to_x(nullptr, 0, 0, &x);
    EXPECT_EQ(x, 0);
    int *ranges = (int *) 1;
    velto_layout_line_get_x_ranges(nullptr, 0, 1, &ranges, &n);
    EXPECT_EQ(ranges, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(g_warnings, 8);
    // A copy of a line still answers for the layout's line with its text.
    g_warnings = 0;
    VeltoLayoutLine *copy = velto_layout_line_copy(velto_layout_get_line_readonly(layout, 0));
    velto_layout_line_x_to_index(copy, 1, &index, &trailing);
    EXPECT_EQ(index, 0);
    velto_layout_line_free(copy);
    g_log_set_default_handler(old, nullptr);
    EXPECT_EQ(g_warnings, 0);
    g_object_unref(layout);
}

// A line kept from before the text changed (a copy, or a lent line before
// the layout is laid out again) answers as an empty line at its start,
// moved into the new text, with one warning per query, and never reads
// the text it was laid out from.
TEST_F(LayoutCursorTest, LinesFromBeforeATextChangeAnswerAsEmptyLines)
{
    struct Case {
        const char *name;
        const char *before, *after; // the texts; the line kept is the last one of before
        bool copy;                  // a copy, else the lent line itself
        int start;                  // where the empty line answers
    } cases[] = {
        {"copy, second line, 1-byte text", "abcdefg\nabc", "x", true, 1},
        {"lent, second line, 1-byte text", "abcdefg\nabc", "x", false, 1},
        {"copy, at the end of the new text", "abc\ndef", "\u00e9\u00e9", true, 4},
        {"copy, into a 2-byte character", "abcd\nef", "\u00e9\u00e9\u00e9", true, 4},
        {"copy, empty text after", "abc", "", true, 0},
        {"lent, longer text after", "ab\ncd", "abcdefghijklmnop\nq", false, 3},
    };
    GLogFunc old = g_log_set_default_handler(count_messages, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", c.before);
        VeltoLayoutLine *lent =
            velto_layout_get_line_readonly(layout, velto_layout_get_line_count(layout) - 1);
        VeltoLayoutLine *copy = velto_layout_line_copy(lent);
        VeltoRectangle kept_ink, kept_logical;
        velto_layout_line_get_extents(copy, &kept_ink, &kept_logical);
        EXPECT_TRUE(velto_layout_line_is_current(copy));
        velto_layout_set_text(layout, c.after, -1);
        VeltoLayoutLine *line = c.copy ? copy : lent;
        g_warnings = 0;
        EXPECT_FALSE(velto_layout_line_is_current(line));
        int index = -1, trailing = -1;
        EXPECT_FALSE(velto_layout_line_x_to_index(line, 5000, &index, &trailing));
        EXPECT_EQ(index, c.start);
        EXPECT_EQ(trailing, 0);
        EXPECT_EQ(g_warnings, 1);
        int x = -1;
        velto_layout_line_index_to_x(line, 0, 0, &x);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(g_warnings, 2);
        int *ranges = (int *) 1, n = -1;
        velto_layout_line_get_x_ranges(line, 0, 1, &ranges, &n);
        EXPECT_EQ(ranges, nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(g_warnings, 3);
        if (c.copy) {
            // A copy keeps the extents it was made with.
            VeltoRectangle ink, logical;
            velto_layout_line_get_extents(copy, &ink, &logical);
            EXPECT_EQ(logical.width, kept_logical.width);
            EXPECT_EQ(ink.width, kept_ink.width);
            EXPECT_EQ(g_warnings, 3);
        }
        velto_layout_line_free(copy);
        g_object_unref(layout);
    }
    // Changes other than the text leave a copy current; the same text set
    // again is no change.
    g_warnings = 0;
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "abc def");
    VeltoLayoutLine *copy = velto_layout_line_copy(velto_layout_get_line_readonly(layout, 0));
    velto_layout_set_text(layout, "abc def", -1);
    velto_layout_set_alignment(layout, VELTO_ALIGN_CENTER);
    EXPECT_TRUE(velto_layout_line_is_current(copy));
    int index = -1, trailing = -1;
    EXPECT_TRUE(velto_layout_line_x_to_index(copy, 1, &index, &trailing));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(g_warnings, 0);
    velto_layout_set_markup(layout, "<b>abc</b>", -1);
    EXPECT_FALSE(velto_layout_line_is_current(copy));
    velto_layout_line_free(copy);
    // An edit in place changes the text as set_text does.
    copy = velto_layout_line_copy(velto_layout_get_line_readonly(layout, 0));
    EXPECT_TRUE(velto_layout_line_is_current(copy));
    velto_layout_replace_text(layout, 0, 1, "z", -1);
    EXPECT_FALSE(velto_layout_line_is_current(copy));
    velto_layout_line_free(copy);
    g_object_unref(layout);
    g_log_set_default_handler(old, nullptr);
}

} // namespace
