// SPDX-License-Identifier: MIT
// Layouts edited in place: one layout takes a scripted sequence of edits
// (letters, paragraphs inserted, deleted and swapped, attributes in and
// across paragraphs, breaking settings, context and font map changes)
// and after each one answers every query, and draws every pixel, as a
// layout made afresh with the same state does.  And the work an edit
// costs: only the paragraphs that changed are shaped again.
#include "layout/layout-internal.hh"
#include "layout/reuse.hh"

#include <velto/velto-cairo.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Everything a layout is made from besides its context.
struct State {
    std::string text;
    bool markup = false;
    std::string font = "DejaVu Sans 13";
    int width = 200 * VELTO_SCALE, height = -1;
    VeltoWrapMode wrap = VELTO_WRAP_WORD;
    VeltoWrapStrategy strategy = VELTO_WRAP_STRATEGY_GREEDY;
    VeltoEllipsizeMode ellipsize = VELTO_ELLIPSIZE_NONE;
    VeltoHyphens hyphens = VELTO_HYPHENS_MANUAL;
    bool justify = false, auto_dir = true, single_paragraph = false;
    int indent = 0, spacing = 0;
    float line_spacing = 0;
    VeltoAlignment alignment = VELTO_ALIGN_LEFT;
    std::vector<std::pair<VeltoTabAlign, int>> tabs; // none: the default stops
};

// Every setter of the state but the text.
void apply_settings(VeltoLayout *layout, const State &s)
{
    VeltoFontDescription *desc = velto_font_description_from_string(s.font.c_str());
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_width(layout, s.width);
    velto_layout_set_height(layout, s.height);
    velto_layout_set_wrap(layout, s.wrap);
    velto_layout_set_wrap_strategy(layout, s.strategy);
    velto_layout_set_ellipsize(layout, s.ellipsize);
    velto_layout_set_hyphens(layout, s.hyphens);
    velto_layout_set_justify(layout, s.justify);
    velto_layout_set_auto_dir(layout, s.auto_dir);
    velto_layout_set_single_paragraph_mode(layout, s.single_paragraph);
    velto_layout_set_indent(layout, s.indent);
    velto_layout_set_spacing(layout, s.spacing);
    velto_layout_set_line_spacing(layout, s.line_spacing);
    velto_layout_set_alignment(layout, s.alignment);
    VeltoTabArray *tabs = nullptr;
    if (!s.tabs.empty()) {
        tabs = velto_tab_array_new((int) s.tabs.size(), TRUE);
        for (size_t i = 0; i < s.tabs.size(); i++)
            velto_tab_array_set_tab(tabs, (int) i, s.tabs[i].first, s.tabs[i].second);
    }
    velto_layout_set_tabs(layout, tabs);
    velto_tab_array_free(tabs);
}

// Applies the state the way an application changes it: every setter, the
// text last (a layout made afresh and one edited take the same calls).
void apply(VeltoLayout *layout, const State &s)
{
    apply_settings(layout, s);
    if (s.markup) {
        velto_layout_set_markup(layout, s.text.c_str(), -1);
    } else {
        velto_layout_set_text(layout, s.text.c_str(), -1);
        velto_layout_set_attributes(layout, nullptr);
    }
}

// The start of the character holding byte i of t (i itself at its end).
int char_start(const std::string &t, int i)
{
    while (i > 0 && i < (int) t.size() && (t[(size_t) i] & 0xC0) == 0x80)
        i--;
    return i;
}

// One to four random edits of text, each a stretch taken out (of a few
// bytes mostly, at most longest) or none, and one of pieces put in (always
// where none was taken out, or while the text is shorter than
// insert_below), made on edited through replace_text, or set whole at the
// end through set_text; their names.
template <typename Pick>
std::string edit_randomly(VeltoLayout *edited, std::string &text, Pick &pick,
                          const char *const *pieces, int n_pieces, int longest, bool whole,
                          size_t insert_below = 0)
{
    std::string name;
    for (int k = pick(3); k >= 0; k--) {
        int start = char_start(text, pick((int) text.size() + 1)), end = start;
        if (pick(2)) {
            end = std::min<int>((int) text.size(), start + 1 + pick(pick(4) ? 3 : longest));
            while (end < (int) text.size() && (text[(size_t) end] & 0xC0) == 0x80)
                end++;
        }
        std::string inserted;
        if (end == start || pick(2) || text.size() < insert_below)
            inserted = pieces[pick(n_pieces)];
        text.replace((size_t) start, (size_t) (end - start), inserted);
        if (!whole)
            velto_layout_replace_text(edited, start, end - start, inserted.data(),
                                      (int) inserted.size());
        name += "replace " + std::to_string(start) + "+" + std::to_string(end - start) + " " +
                std::to_string(inserted.size()) + "; ";
    }
    if (whole) {
        velto_layout_set_text(edited, text.data(), (int) text.size());
        name += "set whole";
    }
    return name;
}

std::string rect(const VeltoRectangle &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Every field of a log attr, in the struct's order, as digits.
std::string fields(const VeltoLogAttr &a)
{
    static_assert(sizeof(VeltoLogAttr) == 13, "a field was added: list it here");
    const guint8 all[] = {a.is_line_break,        a.is_mandatory_break,
                          a.is_char_break,        a.is_white,
                          a.is_cursor_position,   a.is_word_start,
                          a.is_word_end,          a.is_word_boundary,
                          a.is_sentence_boundary, a.is_sentence_start,
                          a.is_sentence_end,      a.backspace_deletes_character,
                          a.is_expandable_space};
    std::string out;
    for (guint8 f : all)
        out += std::to_string(f);
    return out;
}

// The log attrs of the layout's whole text found afresh by
// velto_get_log_attrs, with the language the layout's text takes when no
// attribute sets one.
std::vector<VeltoLogAttr> text_log_attrs(VeltoLayout *layout)
{
    const char *text = velto_layout_get_text(layout);
    VeltoLanguage *language = velto_context_get_language(velto_layout_get_context(layout));
    if (!language)
        language = velto_language_get_default();
    std::vector<VeltoLogAttr> attrs((size_t) g_utf8_strlen(text, -1) + 1);
    velto_get_log_attrs(text, -1, -1, language, attrs.data(), (int) attrs.size());
    return attrs;
}

// Where the layout's log attrs, of some random byte ranges (character
// starts) and then of the whole text, differ from those of its text found
// afresh; "" where they all agree.
std::string log_attrs_mismatch(VeltoLayout *layout, std::mt19937 &rnd, int ranges)
{
    const std::vector<VeltoLogAttr> want = text_log_attrs(layout);
    const char *text = velto_layout_get_text(layout);
    const int n_chars = (int) want.size() - 1;
    // n entries from entry first of want (which has them).
    auto compare = [&](const VeltoLogAttr *got, int n, int first, const std::string &what) {
        for (int i = 0; i < n; i++)
            if (fields(got[i]) != fields(want[(size_t) (first + i)]))
                return what + ": entry " + std::to_string(first + i) + " is " + fields(got[i]) +
                       ", not " + fields(want[(size_t) (first + i)]);
        return std::string();
    };
    for (int r = 0; r < ranges; r++) {
        int a = (int) (rnd() % (unsigned) (n_chars + 1)), b = (int) (rnd() % (unsigned) (n_chars + 1));
        if (a > b)
            std::swap(a, b);
        const int start = (int) (g_utf8_offset_to_pointer(text, a) - text);
        const int end = (int) (g_utf8_offset_to_pointer(text, b) - text);
        VeltoLogAttr *got = nullptr;
        int n = 0;
        velto_layout_get_log_attrs_range(layout, start, end, &got, &n);
        const std::string what = "range " + std::to_string(start) + "-" + std::to_string(end);
        std::string wrong = n == b - a + 1 ? compare(got, n, a, what)
                                           : what + ": " + std::to_string(n) + " entries";
        g_free(got);
        if (!wrong.empty())
            return wrong;
    }
    int n = 0;
    const VeltoLogAttr *whole = velto_layout_get_log_attrs_readonly(layout, &n);
    if (n != (int) want.size())
        return "whole text: " + std::to_string(n) + " entries, not " + std::to_string(want.size());
    return compare(whole, n, 0, "whole text");
}

// Every answer of the layout, one per line of text; without every_index,
// the extents and lines only.
std::vector<std::string> answers(VeltoLayout *layout, bool every_index = true)
{
    std::vector<std::string> out;
    VeltoRectangle ink, logical;
    velto_layout_get_extents(layout, &ink, &logical);
    out.push_back("extents " + rect(ink) + " " + rect(logical));
    out.push_back("baseline " + std::to_string(velto_layout_get_baseline(layout)));
    out.push_back("wrapped " + std::to_string(velto_layout_is_wrapped(layout)) + " ellipsized " +
                  std::to_string(velto_layout_is_ellipsized(layout)) + " unknown " +
                  std::to_string(velto_layout_get_unknown_glyphs_count(layout)));
    int n = velto_layout_get_line_count(layout);
    out.push_back("lines " + std::to_string(n));
    for (int i = 0; i < n; i++) {
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, i);
        velto_layout_line_get_extents(line, &ink, &logical);
        out.push_back("line " + std::to_string(line->start_index) + "+" +
                      std::to_string(line->length) + " start " +
                      std::to_string(line->is_paragraph_start) + " dir " +
                      std::to_string(line->resolved_dir) + " " + rect(ink) + " " + rect(logical));
    }
    if (!every_index)
        return out;
    const char *text = velto_layout_get_text(layout);
    const int len = (int) strlen(text);
    for (int i = 0; i <= len; i++) {
        VeltoRectangle pos, strong, weak;
        velto_layout_index_to_pos(layout, i, &pos);
        out.push_back("index " + std::to_string(i) + " " + rect(pos));
        if (i < len && (text[i] & 0xC0) == 0x80)
            continue;
        velto_layout_get_cursor_pos(layout, i, &strong, &weak);
        int line = -1, x = 0;
        velto_layout_index_to_line_x(layout, i, 0, &line, &x);
        out.push_back("cursor " + std::to_string(i) + " strong " + rect(strong) + " weak " +
                      rect(weak) + " line " + std::to_string(line) + " x " + std::to_string(x));
    }
    int n_attrs = 0;
    const VeltoLogAttr *attrs = velto_layout_get_log_attrs_readonly(layout, &n_attrs);
    for (int i = 0; i < n_attrs; i++)
        out.push_back("attr " + std::to_string(i) + " " + fields(attrs[i]));
    // Visual motion from every cursor position, both ways.
    for (int i = 0; i < n_attrs; i++) {
        const char *at = g_utf8_offset_to_pointer(text, i);
        int index = (int) (at - text);
        for (int dir : {-1, 1}) {
            int to = 0, trailing = 0;
            velto_layout_move_cursor_visually(layout, TRUE, index, 0, dir, &to, &trailing);
            out.push_back("move " + std::to_string(index) + " " + std::to_string(dir) + " " +
                          std::to_string(to) + "/" + std::to_string(trailing));
        }
    }
    return out;
}

// The answers of the queries an editor asks after a keystroke, of a few
// indexes (character starts) and heights (layout units): visual motion
// both ways, word and sentence bounds, vertical motion both ways, the
// selection rectangles between the first two indexes, every line's
// metrics and the line at each height.
std::vector<std::string> query_answers(VeltoLayout *layout, const std::vector<int> &indexes,
                                       const std::vector<int> &heights)
{
    std::vector<std::string> out;
    for (int i : indexes) {
        const std::string at = std::to_string(i);
        for (gboolean strong : {(gboolean) TRUE, (gboolean) FALSE})
            for (int dir : {-1, 1}) {
                int to = 0, trailing = 0;
                velto_layout_move_cursor_visually(layout, strong, i, 0, dir, &to, &trailing);
                out.push_back("move " + at + " " + std::to_string(strong) + " " +
                              std::to_string(dir) + " " + std::to_string(to) + "/" +
                              std::to_string(trailing));
            }
        int s = -1, e = -1;
        velto_layout_get_word_boundary(layout, i, &s, &e);
        out.push_back("word " + at + " " + std::to_string(s) + "-" + std::to_string(e));
        velto_layout_get_sentence_boundary(layout, i, &s, &e);
        out.push_back("sentence " + at + " " + std::to_string(s) + "-" + std::to_string(e));
        for (int lines : {-1, 1}) {
            int goal = -1, to = 0, trailing = 0;
            velto_layout_move_cursor_vertically(layout, TRUE, i, 0, lines, &goal, &to, &trailing);
            out.push_back("vertical " + at + " " + std::to_string(lines) + " " +
                          std::to_string(goal) + " " + std::to_string(to));
        }
    }
    if (indexes.size() >= 2) {
        VeltoRectangle *rects = nullptr;
        int n = 0;
        velto_layout_get_selection_rects(layout, indexes[0], indexes[1], &rects, &n);
        std::string line = "selection";
        for (int k = 0; k < n; k++)
            line += " " + rect(rects[k]);
        g_free(rects);
        out.push_back(line);
    }
    VeltoLineMetrics *metrics = nullptr;
    int n = 0;
    velto_layout_get_line_metrics(layout, &metrics, &n);
    for (int k = 0; k < n; k++) {
        const VeltoLineMetrics &m = metrics[k];
        out.push_back("metrics " + std::to_string(m.start_index) + "+" + std::to_string(m.length) +
                      " x " + std::to_string(m.x) + " top " + std::to_string(m.top) + " base " +
                      std::to_string(m.baseline) + " " + std::to_string(m.ascent) + "/" +
                      std::to_string(m.descent) + " " + std::to_string(m.width) + "x" +
                      std::to_string(m.height) + " " + std::to_string(m.is_paragraph_start) +
                      std::to_string(m.ends_in_hard_break));
    }
    g_free(metrics);
    for (int y : heights) {
        gboolean inside = FALSE;
        const int line = velto_layout_get_line_at_y(layout, y, &inside);
        out.push_back("line at " + std::to_string(y) + " " + std::to_string(line) + " " +
                      std::to_string(inside));
    }
    return out;
}

// The layout drawn by cairo (black on white) h pixels high from top, its
// pixels.
std::vector<uint32_t> picture(VeltoLayout *layout, int h = 300, int top = 4)
{
    const int w = 420;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t *cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 4, top);
    velto_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    std::vector<uint32_t> px((size_t) w * h);
    const unsigned char *data = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; y++)
        std::memcpy(&px[(size_t) y * w], data + y * cairo_image_surface_get_stride(s), 4 * w);
    cairo_surface_destroy(s);
    return px;
}

// Holds one font map and one context for each test. GoogleTest builds a new fixture per test, so
// the resolution, direction and font changes one test makes do not reach the next.
class LayoutReuseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map_ = velto_cairo_font_map_new();
        ASSERT_NE(map_, nullptr);
        velto_cairo_font_map_set_resolution(map_, 96);
        context_ = velto_font_map_create_context(map_);
    }
    void TearDown() override
    {
        g_object_unref(context_);
        g_object_unref(map_);
    }
    // Compares the edited layout with one made afresh from the state.
    void expect_as_fresh(VeltoLayout *edited, const State &s, const std::string &step)
    {
        SCOPED_TRACE(step);
        // The fresh layout is made on the same context as the edited one, so context and font map
        // changes apply to both, and the only difference left is the edited layout's history.
        VeltoLayout *fresh = velto_layout_new(context_);
        apply(fresh, s);
        std::vector<std::string> a = answers(edited), b = answers(fresh);
        // Equal sizes are asserted first because the loop indexes b by the length of a.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); i++)
            ASSERT_EQ(a[i], b[i]) << "answer " << i;
        const std::vector<uint32_t> drawn = picture(edited);
        EXPECT_TRUE(drawn == picture(fresh)) << "pictures differ";
        // Two blank pictures would compare equal, so at least one of the 126000 pixels must differ
        // from white.
        EXPECT_NE(std::count(drawn.begin(), drawn.end(), 0xFFFFFFFFu), (ptrdiff_t) drawn.size())
            << "nothing drawn";
        g_object_unref(fresh);
    }
    unsigned shaped(VeltoLayout *layout)
    {
        // Asking for the line count makes the layout carry out pending work, so the counter read
        // next includes the latest edit. The counter is a running total; callers subtract an
        // earlier reading.
        velto_layout_get_line_count(layout);
        return velto::layout_impl(layout)->paragraphs_shaped;
    }

    VeltoFontMap *map_ = nullptr;
    VeltoContext *context_ = nullptr;
};

// The literal is split after the first \xad because a hex escape takes in all hex digits that
// follow: the a of "ated" would otherwise become part of it.
const char *const kParagraphs[] = {
    "The quick brown fox jumps over the lazy dog, twice.",
    "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84"
    "\xd9\x85 and office waffles",
    "Tabs\tand ligatures: affine fluff, a private \xee\x80\x80 character",
    "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d world \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d",
    "Hyphen\xc2\xad"
    "ated soft\xc2\xad"
    "hyphens and a wide word Donaudampfschifffahrt",
    "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97 \xf0\x9f\x98\x80 emoji",
};

// The separator goes between paragraphs, not after the last: "a" and "b" give "a\nb". An empty
// entry yields two separators in a row, which is how the empty paragraphs get into the text.
std::string join(const std::vector<std::string> &ps, const char *sep = "\n")
{
    std::string t;
    for (size_t i = 0; i < ps.size(); i++)
        t += (i ? sep : "") + ps[i];
    return t;
}

// One layout, edited step by step; every step compared with a fresh one.
TEST_F(LayoutReuseTest, EditedLayoutAnswersAsAFreshOne)
{
    std::vector<std::string> ps(std::begin(kParagraphs), std::end(kParagraphs));
    State s;
    s.text = join(ps);
    VeltoLayout *edited = velto_layout_new(context_);

    struct Step {
        const char *name;
        std::function<void()> edit;
    };
    const Step steps[] = {
        {"initial", [] {}},
        {"letter changed", [&] { ps[2][1] = 'o'; }},
        {"paragraph inserted at the start", [&] { ps.insert(ps.begin(), "A new first one."); }},
        {"paragraph deleted", [&] { ps.erase(ps.begin() + 3); }},
        {"paragraphs swapped", [&] { std::swap(ps[1], ps[4]); }},
        {"empty paragraphs", [&] { ps.insert(ps.begin() + 2, 2, ""); }},
        {"bold word in one paragraph",
         [&] {
             s.markup = true;
             ps[1] = "A <b>new</b> <span variant='small-caps'>First</span> one.";
         }},
        {"span across paragraphs",
         [&] {
             ps[4] = "over <span foreground='red' size='larger'>the end";
             ps[5] += "</span>";
         }},
        {"span grows into the next paragraph",
         [&] {
             ps[5].erase(ps[5].size() - 7);
             ps[6] = "<span letter_spacing='2048'>" + ps[6] + "</span></span>";
         }},
        {"attribute value changed",
         [&] {
             size_t at = ps[4].find("red");
             ps[4].replace(at, 3, "blue");
         }},
        {"colours and lines inside words and ligatures",
         [&] {
             ps[2] = "Tabs\tand li<span foreground='green'>ga</span>tures: af<span "
                     "background='yellow' underline='single'>f</span>ine flu<span "
                     "strikethrough='true'>f</span>f";
         }},
        {"colour moved inside a ligature",
         [&] {
             size_t at = ps[2].find("af<span");
             ps[2].replace(at, 2, "a");
             ps[2].insert(ps[2].find("</span>ine"), "f");
         }},
        {"bold taken out before styled paragraphs, width changed",
         [&] {
             ps[1] = "A new first one.";
             s.width = 190 * VELTO_SCALE;
         }},
        {"bold put back before styled paragraphs", [&] { ps[1] = "A <b>new</b> first one."; }},
        {"markup off",
         [&] {
             s.markup = false;
             ps = {std::begin(kParagraphs), std::end(kParagraphs)};
         }},
        {"width", [&] { s.width = 140 * VELTO_SCALE; }},
        {"paragraph inserted and width changed",
         [&] {
             ps.insert(ps.begin() + 1, "Inserted while the window narrowed.");
             s.width = 120 * VELTO_SCALE;
         }},
        {"wrap char", [&] { s.wrap = VELTO_WRAP_CHAR; }},
        {"wrap word-char, justified",
         [&] {
             s.wrap = VELTO_WRAP_WORD_CHAR;
             s.justify = true;
         }},
        {"letter changed, justified", [&] { ps[0][4] = 'Q'; }},
        {"optimal breaking", [&] { s.strategy = VELTO_WRAP_STRATEGY_OPTIMAL; }},
        {"hyphens auto", [&] { s.hyphens = VELTO_HYPHENS_AUTO; }},
        {"indent and spacing",
         [&] {
             s.indent = 20 * VELTO_SCALE;
             s.spacing = 3 * VELTO_SCALE;
         }},
        {"centred", [&] { s.alignment = VELTO_ALIGN_CENTER; }},
        {"ellipsized, two lines a paragraph",
         [&] {
             s.justify = false;
             s.ellipsize = VELTO_ELLIPSIZE_END;
             s.height = -2;
         }},
        {"letter changed, ellipsized", [&] { ps[4][0] = 'h'; }},
        {"ellipsized by height", [&] { s.height = 120 * VELTO_SCALE; }},
        {"paragraph deleted under a height", [&] { ps.erase(ps.begin()); }},
        {"not ellipsized, no width",
         [&] {
             s.ellipsize = VELTO_ELLIPSIZE_NONE;
             s.width = -1;
         }},
        {"a line grows the unwrapped box", [&] { ps[1] += " and much longer than the others"; }},
        {"single paragraph", [&] { s.single_paragraph = true; }},
        {"several paragraphs again, CRLF and U+2029",
         [&] {
             s.single_paragraph = false;
             s.width = 180 * VELTO_SCALE;
         }},
        {"font description", [&] { s.font = "DejaVu Serif 11"; }},
        {"right to left base", [&] { velto_context_set_base_dir(context_, VELTO_DIRECTION_RTL); }},
        {"letter changed, right to left", [&] { ps[3][2] = 'x'; }},
        {"no auto dir", [&] { s.auto_dir = false; }},
        {"context font",
         [&] {
             VeltoFontDescription *d = velto_font_description_from_string("Sans 15");
             velto_context_set_font_description(context_, d);
             velto_font_description_free(d);
             s.font = "Italic";
         }},
        {"font options",
         [&] {
             cairo_font_options_t *o = cairo_font_options_create();
             cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
             cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
             velto_cairo_context_set_font_options(context_, o);
             cairo_font_options_destroy(o);
         }},
        {"resolution", [&] { velto_cairo_font_map_set_resolution(map_, 120); }},
        {"context resolution", [&] { velto_cairo_context_set_resolution(context_, 72); }},
        {"tabs in a paragraph", [&] { ps[1] = "1.5\t22.25\t333\tend"; }},
        {"tab stops",
         [&] {
             s.tabs = {{VELTO_TAB_RIGHT, 60}, {VELTO_TAB_DECIMAL, 120}};
         }},
        {"tab stops moved",
         [&] {
             s.tabs = {{VELTO_TAB_CENTER, 50}, {VELTO_TAB_LEFT, 90}};
         }},
        {"default tab stops", [&] { s.tabs.clear(); }},
        {"paragraph inserted at the end", [&] { ps.push_back("The last word."); }},
    };
    for (const Step &step : steps) {
        step.edit();
        s.text = std::string(step.name).find("CRLF") != std::string::npos
                     ? join(ps, "\r\n") + "\xe2\x80\xa9" + "tail"
                     : join(ps);
        apply(edited, s);
        expect_as_fresh(edited, s, step.name);
        if (HasFatalFailure())
            break;
    }
    g_object_unref(edited);
}

// Only what changed is shaped again; the rest is moved, re-broken or left
// as it is.
TEST_F(LayoutReuseTest, OnlyChangedParagraphsAreShaped)
{
    std::vector<std::string> ps;
    for (int i = 0; i < 40; i++)
        ps.push_back("Paragraph " + std::to_string(i) + " of an edited text, long enough to wrap.");
    VeltoLayout *layout = velto_layout_new(context_);
    velto_layout_set_width(layout, 150 * VELTO_SCALE);
    velto_layout_set_text(layout, join(ps).c_str(), -1);
    unsigned before = shaped(layout);
    EXPECT_EQ(before, 40u);

    struct Case {
        const char *name;
        std::function<void()> edit;
        unsigned shaped;
    };
    auto set_text = [&] { velto_layout_set_text(layout, join(ps).c_str(), -1); };
    auto set_markup = [&] { velto_layout_set_markup(layout, join(ps).c_str(), -1); };
    // Edits in place: ps[i] at byte k, the layout's text edited.
    auto offset = [&](size_t i) {
        size_t at = 0;
        for (size_t j = 0; j < i; j++)
            at += ps[j].size() + 1;
        return (int) at;
    };
    auto replace = [&](size_t i, int k, int removed, const char *text) {
        velto_layout_replace_text(layout, offset(i) + k, removed, text, -1);
    };
    const Case cases[] = {
        {"letter typed in place",
         [&] {
             replace(6, 2, 0, "Y");
             ps[6].insert(2, "Y");
         },
         1},
        {"newline typed in place",
         [&] {
             replace(9, 4, 0, "\n");
             ps.insert(ps.begin() + 10, ps[9].substr(4));
             ps[9].resize(4);
         },
         2},
        {"paragraphs joined in place",
         [&] {
             replace(12, (int) ps[12].size(), 1, "");
             ps[12] += ps[13];
             ps.erase(ps.begin() + 13);
         },
         1},
        {"letters typed twice before a pass",
         [&] {
             replace(15, 0, 0, "A");
             ps[15].insert(0, "A");
             replace(30, 1, 0, "B");
             ps[30].insert(1, "B");
         },
         2},
        {"letter changed",
         [&] {
             ps[7][3] = 'X';
             set_text();
         },
         1},
        {"paragraph inserted",
         [&] {
             ps.insert(ps.begin() + 3, "New.");
             set_text();
         },
         1},
        {"paragraph deleted",
         [&] {
             ps.erase(ps.begin() + 10);
             set_text();
         },
         0},
        {"paragraphs swapped",
         [&] {
             std::swap(ps[2], ps[20]);
             set_text();
         },
         0},
        {"same text", set_text, 0},
        {"width", [&] { velto_layout_set_width(layout, 90 * VELTO_SCALE); }, 0},
        {"justified, centred",
         [&] {
             velto_layout_set_justify(layout, TRUE);
             velto_layout_set_alignment(layout, VELTO_ALIGN_CENTER);
         },
         0},
        {"bold in one paragraph",
         [&] {
             ps[5] = "<b>" + ps[5] + "</b>";
             set_markup();
         },
         1},
        {"same markup", set_markup, 0},
        {"colour in one paragraph, underline in another",
         [&] {
             ps[12] = "<span foreground='red'>" + ps[12] + "</span>";
             ps[13].insert(3, "<u>");
             ps[13].insert(8, "</u>");
             set_markup();
         },
         0},
        {"span across two paragraphs",
         [&] {
             ps[8] = "<i>" + ps[8];
             ps[9] += "</i>";
             set_markup();
         },
         2},
        {"font description",
         [&] {
             VeltoFontDescription *d = velto_font_description_from_string("Serif 10");
             velto_layout_set_font_description(layout, d);
             velto_font_description_free(d);
         },
         40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned at = shaped(layout);
        c.edit();
        EXPECT_EQ(shaped(layout) - at, c.shaped);
    }

    // The same text again leaves the laid-out state alone: the lines are
    // the very same.
    VeltoLayoutLine *first = velto_layout_get_line_readonly(layout, 0);
    set_markup();
    EXPECT_TRUE(velto::layout_impl(layout)->valid);
    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0), first);
    g_object_unref(layout);
}

// ICU finds the log attrs of the paragraphs an edit changed, no others:
// the kept ones keep theirs (unless their separator changed), and a range
// asks only for the paragraphs it touches.  After each edit the attrs are
// those of the text found afresh.
TEST_F(LayoutReuseTest, OnlyChangedParagraphsFindTheirLogAttrs)
{
    std::vector<std::string> ps;
    for (int i = 0; i < 40; i++)
        ps.push_back("Paragraph " + std::to_string(i) + ". Of an edited text, long enough to wrap.");
    VeltoLayout *layout = velto_layout_new(context_);
    velto_layout_set_width(layout, 150 * VELTO_SCALE);
    velto_layout_set_text(layout, join(ps).c_str(), -1);
    auto made = [&] { return velto::layout_impl(layout)->paragraph_log_attrs_made; };
    auto whole = [&] {
        int n = 0;
        velto_layout_get_log_attrs_readonly(layout, &n);
    };
    auto range = [&](int paragraph, int from, int to) {
        const int at = (int) join({ps.begin(), ps.begin() + paragraph}).size() + (paragraph ? 1 : 0);
        VeltoLogAttr *attrs = nullptr;
        velto_layout_get_log_attrs_range(layout, at + from, at + to, &attrs, nullptr);
        g_free(attrs);
    };
    auto set_text = [&] { velto_layout_set_text(layout, join(ps).c_str(), -1); };
    // Byte at of paragraph i, in the layout's text.
    auto byte = [&](int i, int at) {
        return (int) join({ps.begin(), ps.begin() + i}).size() + (i ? 1 : 0) + at;
    };

    struct Case {
        const char *name;
        std::function<void()> edit, ask;
        unsigned made;
        bool compare = true; // with the text's found afresh (which asks for all)
    };
    const Case cases[] = {
        {"a line in the middle of a fresh layout", [] {}, [&] { range(20, 12, 30); }, 1, false},
        {"a range from a paragraph's start joins the one before", [] {},
         [&] { range(30, 0, 5); }, 2, false},
        {"the whole text", [] {}, whole, 37},
        {"asked again", [] {}, whole, 0},
        {"a keystroke through replace_text",
         [&] {
             ps[7][3] = 'X';
             velto_layout_replace_text(layout, byte(7, 3), 1, "X", 1);
         },
         whole, 1},
        {"a keystroke through set_text",
         [&] {
             ps[12][5] = 'Y';
             set_text();
         },
         whole, 1},
        {"a keystroke, then a range elsewhere",
         [&] {
             ps[9][2] = 'Z';
             velto_layout_replace_text(layout, byte(9, 2), 1, "Z", 1);
         },
         [&] { range(30, 4, 20); }, 0},
        {"a paragraph inserted",
         [&] {
             velto_layout_replace_text(layout, byte(3, 0), 0, "New.\n", -1);
             ps.insert(ps.begin() + 3, "New.");
         },
         whole, 1},
        {"a paragraph deleted",
         [&] {
             velto_layout_replace_text(layout, byte(10, 0), (int) ps[10].size() + 1, "", 0);
             ps.erase(ps.begin() + 10);
         },
         whole, 0},
        {"the width", [&] { velto_layout_set_width(layout, 90 * VELTO_SCALE); }, whole, 0},
        {"a line feed after the last paragraph, which gains a separator",
         [&] {
             velto_layout_replace_text(layout, byte((int) ps.size() - 1, (int) ps.back().size()),
                                       0, "\n", -1);
             ps.push_back("");
         },
         whole, 2},
        {"and a CR before it, which changes that separator",
         [&] {
             const int i = (int) ps.size() - 2;
             velto_layout_replace_text(layout, byte(i, (int) ps[i].size()), 0, "\r", -1);
             ps[i] += "\r";
         },
         whole, 2},
    };
    std::mt19937 rnd(11);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        velto_layout_get_line_count(layout);
        const unsigned at = made();
        c.ask();
        EXPECT_EQ(made() - at, c.made);
        if (c.compare) {
            EXPECT_EQ(log_attrs_mismatch(layout, rnd, 4), "");
        }
    }
    g_object_unref(layout);
}

// In a long paragraph an edit has ICU go over the sentences around it,
// not the paragraph; after every edit of a seeded walk (letters, marks,
// sentence ends, abbreviations, flags, Thai, line feeds typed, stretches
// deleted) the attrs are those of the text found afresh.
TEST_F(LayoutReuseTest, EditsInALongParagraphFindTheSentencesAroundThem)
{
    static const char *const sentences[] = {
        "The cat sat on the mat. ",
        "Mr. Smith went home, e.g. by bus. ",
        "It cost 3.14 dollars! ",
        "\"Quoted.\" he said. ",
        "\xe0\xb8\xa0\xe0\xb8\xb2\xe0\xb8\xa9\xe0\xb8\xb2\xe0\xb9\x84\xe0\xb8\x97\xe0\xb8\xa2 ",
        "Flags \xf0\x9f\x87\xab\xf0\x9f\x87\xb7\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa and "
        "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb. ",
        "\xe4\xb8\xad\xe6\x96\x87\xe5\x8f\xa5\xe5\xad\x90\xe3\x80\x82",
        "Why? ",
        "Lists etc. and so on. ",
        "Acce\xcc\x81nt (in brackets.) ",
    };
    std::string text;
    for (int i = 0; i < 120; i++)
        text += sentences[(i * 7) % G_N_ELEMENTS(sentences)];
    VeltoLayout *layout = velto_layout_new(context_);
    velto_layout_set_width(layout, 300 * VELTO_SCALE);
    velto_layout_set_text(layout, text.c_str(), -1);
    LayoutImpl *impl = velto::layout_impl(layout);
    std::mt19937 rnd(2027);
    ASSERT_EQ(log_attrs_mismatch(layout, rnd, 2), "");
    const int n_chars = (int) g_utf8_strlen(text.c_str(), -1);
    ASSERT_GT(n_chars, impl->log_attrs_splice_from);

    // A letter typed inside a word in the middle.
    const size_t middle = text.find("sat", text.size() / 2) + 1;
    uint64_t before = impl->log_attr_chars_found;
    velto_layout_replace_text(layout, (int) middle, 0, "x", 1);
    text.insert(middle, "x");
    EXPECT_EQ(log_attrs_mismatch(layout, rnd, 2), "");
    EXPECT_LT(impl->log_attr_chars_found - before, (uint64_t) n_chars / 10);

    // At the paragraph's very start and end, where the first or last entry
    // tells of a changed character (white, a word's start).
    struct Edge {
        bool at_end;
        bool replace; // the first or last character, else none
        const char *inserted;
    };
    for (const Edge &e :
         {Edge{false, false, " "}, Edge{false, false, "Q"}, Edge{false, true, ""},
          Edge{false, true, "\xcc\x81"}, Edge{false, true, "T"}, Edge{false, true, "\t"},
          Edge{false, true, "\xd7\xa9"}, Edge{true, false, " "}, Edge{true, true, "x"}}) {
        const char *t = text.c_str();
        const int last = (int) (g_utf8_find_prev_char(t, t + text.size()) - t);
        const int at = e.at_end ? (e.replace ? last : (int) text.size()) : 0;
        const int removed = !e.replace ? 0
                            : e.at_end ? (int) text.size() - last
                                       : (int) g_utf8_skip[(unsigned char) text[0]];
        SCOPED_TRACE(std::to_string(at) + "+" + std::to_string(removed) + " '" + e.inserted + "'");
        velto_layout_replace_text(layout, at, removed, e.inserted, -1);
        text.replace((size_t) at, (size_t) removed, e.inserted);
        ASSERT_EQ(log_attrs_mismatch(layout, rnd, 2), "");
    }

    static const char *const pieces[] = {"x", "A", " ", ". ", "? ", "etc. ", "\xcc\x81",
                                         "\xf0\x9f\x87\xab", "\xe0\xb9\x84\xe0\xb8\x97",
                                         "\"", ")", "3.", "\n", "\xe3\x80\x82"};
    for (int step = 0; step < 80; step++) {
        int at = (int) (rnd() % (text.size() + 1));
        while (at > 0 && at < (int) text.size() && (text[at] & 0xC0) == 0x80)
            at--;
        int end = at;
        std::string inserted;
        if (rnd() % 3 == 0) {
            end = std::min<int>((int) text.size(), at + 1 + (int) (rnd() % 6));
            while (end < (int) text.size() && (text[end] & 0xC0) == 0x80)
                end++;
        } else {
            inserted = pieces[rnd() % G_N_ELEMENTS(pieces)];
        }
        SCOPED_TRACE("step " + std::to_string(step) + ": " + std::to_string(at) + "+" +
                     std::to_string(end - at) + " '" + inserted + "'");
        velto_layout_replace_text(layout, at, end - at, inserted.c_str(), -1);
        text.replace(at, end - at, inserted);
        ASSERT_EQ(log_attrs_mismatch(layout, rnd, step % 2 ? 3 : 0), "");
    }
    g_object_unref(layout);
}

int range_warnings = 0;
void count_range_warning(const gchar *, GLogLevelFlags, const gchar *, gpointer)
{
    range_warnings++;
}

// A byte range's log attrs are the whole text's from its first character
// to its end; bad indexes are clamped or moved to a character's start,
// with a warning.
TEST_F(LayoutReuseTest, LogAttrsOfARange)
{
    // Bytes: "one two" 0-6, é 7-8, \r\n 9-10, "three" 11-15, U+2029 16-18,
    // "four" 19-22, \n 23, and the empty last paragraph at 24.
    const char *text = "one two\u00e9\r\nthree\u2029four\n";
    struct Case {
        const char *name;
        int start, end;
        int first, last; // characters of the whole text's entries
        int warnings;
    } cases[] = {
        {"the whole text", 0, 24, 0, 21, 0},
        {"empty, at a word's start", 4, 4, 4, 4, 0},
        {"a word", 4, 7, 4, 7, 0},
        {"across paragraphs", 5, 21, 5, 18, 0},
        {"between CR and LF", 10, 11, 9, 10, 0},
        {"from a paragraph's start", 11, 16, 10, 15, 0},
        {"the separator U+2029", 16, 19, 15, 16, 0},
        {"the empty last paragraph", 24, 24, 21, 21, 0},
        {"negative start", -3, 3, 0, 3, 1},
        {"end past the text", 19, 99, 16, 21, 1},
        {"start inside \u00e9", 8, 11, 7, 10, 1},
        {"end inside U+2029", 11, 18, 10, 15, 1},
        {"end before start", 7, 4, 4, 7, 1},
        {"both outside", 99, -1, 0, 21, 3},
    };
    VeltoLayout *layout = velto_layout_new(context_);
    velto_layout_set_width(layout, 100 * VELTO_SCALE);
    velto_layout_set_text(layout, text, -1);
    const std::vector<VeltoLogAttr> want = text_log_attrs(layout);
    ASSERT_EQ(want.size(), 22u);
    GLogFunc old = g_log_set_default_handler(count_range_warning, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        range_warnings = 0;
        VeltoLogAttr *attrs = nullptr;
        int n = -1;
        velto_layout_get_log_attrs_range(layout, c.start, c.end, &attrs, &n);
        EXPECT_EQ(range_warnings, c.warnings);
        ASSERT_EQ(n, c.last - c.first + 1);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(fields(attrs[i]), fields(want[(size_t) (c.first + i)])) << "entry " << i;
        g_free(attrs);
    }
    g_log_set_default_handler(old, nullptr);
    g_object_unref(layout);
}

// An attribute list changed in place and set again is read afresh.
TEST_F(LayoutReuseTest, ListChangedInPlaceIsReadAgain)
{
    VeltoLayout *layout = velto_layout_new(context_);
    velto_layout_set_text(layout, "one two\nthree four", -1);
    VeltoAttrList *list = velto_attr_list_new();
    velto_layout_set_attributes(layout, list);
    int w0 = 0, w1 = 0;
    // Lays the text out with the list still empty, so there is a finished result that the changed
    // list must replace.
    velto_layout_get_size(layout, &w0, nullptr);
    VeltoAttribute *a = velto_attr_size_new(30 * VELTO_SCALE);
    // Bytes 8 to 13 are "three": "one two" takes 0 to 6 and the newline is 7. The end index is
    // exclusive.
    a->start_index = 8;
    a->end_index = 13;
    velto_attr_list_insert(list, a);
    // The pointer is the one already set, so comparing pointers would find no change; the layout
    // has to look at what the list now contains.
    velto_layout_set_attributes(layout, list);
    velto_layout_get_size(layout, &w1, nullptr);
    // No width is set, so the size follows the widest line, and "three" at size 30 widens the
    // second one.
    EXPECT_GT(w1, w0);
    velto_attr_list_unref(list);
    g_object_unref(layout);
}

// A seeded walk of edits and setting changes, as an editor makes them: the
// text edited in place through replace_text (its attribute list moving
// with it) or set again as markup, and every setting changed now and then.
// After each step the layout must answer as one made afresh with its text,
// attributes and settings.  A walk with one member of the reuse keys
// forgotten must go wrong somewhere: the walk reaches every member.
class RandomEdits {
public:
    RandomEdits(VeltoContext *context, VeltoFontMap *map, unsigned seed)
        : context_(context), map_(map), rnd_(seed)
    {
        s_.text = join({std::begin(kParagraphs), std::end(kParagraphs)});
    }

    // The next step, applied to the edited layout (made on first use);
    // returns its name.
    std::string step(VeltoLayout *edited)
    {
        attributed_edit_ = false;
        const int kind = pick(24);
        std::string name;
        switch (kind) {
        case 0: case 1: case 2: case 3: case 4: case 5: name = edit_text(edited); break;
        case 6: name = "width"; s_.width = pick(3) == 0 ? -1 : (60 + pick(240)) * VELTO_SCALE; break;
        case 7: name = "height"; s_.height = std::vector<int>{-1, -2, -3, 40 * VELTO_SCALE}[pick(4)]; break;
        case 8: name = "wrap"; s_.wrap = (VeltoWrapMode) pick(3); break;
        case 9: name = "strategy"; s_.strategy = (VeltoWrapStrategy) pick(3); break;
        case 10: name = "ellipsize"; s_.ellipsize = (VeltoEllipsizeMode) pick(4); break;
        case 11: name = "hyphens"; s_.hyphens = (VeltoHyphens) pick(3); break;
        case 12: name = "justify"; s_.justify = !s_.justify; break;
        case 13: name = "indent"; s_.indent = (pick(5) - 2) * 10 * VELTO_SCALE; break;
        case 14: name = "spacing"; s_.spacing = pick(4) * 2 * VELTO_SCALE; break;
        case 15: name = "line spacing"; s_.line_spacing = pick(3) * 0.75f; break;
        case 16: name = "alignment"; s_.alignment = (VeltoAlignment) pick(3); break;
        case 17:
            name = "tabs";
            s_.tabs.clear();
            for (int i = pick(3); i > 0; i--)
                s_.tabs.push_back({(VeltoTabAlign) pick(4), 30 + pick(100)});
            break;
        case 18:
            name = "font";
            s_.font = std::vector<std::string>{"DejaVu Sans 13", "DejaVu Serif 11",
                                               "DejaVu Sans Bold 9"}[pick(3)];
            break;
        case 19: name = "auto dir"; s_.auto_dir = !s_.auto_dir; break;
        case 20: name = "single paragraph"; s_.single_paragraph = !s_.single_paragraph; break;
        case 21:
            name = "markup";
            s_.markup = !s_.markup;
            spans_.clear();
            break;
        case 22:
            name = "context";
            switch (pick(3)) {
            case 0:
                velto_context_set_base_dir(context_, (VeltoDirection) pick(2));
                break;
            case 1: {
                cairo_font_options_t *o = cairo_font_options_create();
                cairo_font_options_set_hint_metrics(
                    o, pick(2) ? CAIRO_HINT_METRICS_OFF : CAIRO_HINT_METRICS_ON);
                velto_cairo_context_set_font_options(context_, o);
                cairo_font_options_destroy(o);
                break;
            }
            default: velto_cairo_context_set_resolution(context_, 72 + 24 * pick(3)); break;
            }
            break;
        default:
            name = "font map";
            velto_cairo_font_map_set_resolution(map_, 72 + 24 * pick(3));
            break;
        }
        if (kind >= 6) {
            apply_settings(edited, s_);
            set_text(edited);
        }
        return name;
    }

    // A layout made afresh with the edited one's text, attributes and the
    // settings of the walk.
    VeltoLayout *fresh(VeltoLayout *edited) const
    {
        VeltoLayout *layout = velto_layout_new(context_);
        apply_settings(layout, s_);
        velto_layout_set_text(layout, velto_layout_get_text(edited), -1);
        velto_layout_set_attributes(layout, velto_layout_get_attributes(edited));
        return layout;
    }

    void start(VeltoLayout *edited)
    {
        apply_settings(edited, s_);
        set_text(edited);
    }

    // Whether the last step edited in place a text with attributes of
    // the caller's that it did not change.
    bool attributed_edit() const { return attributed_edit_; }

private:
    int pick(int n) { return (int) (rnd_() % (unsigned) n); }

    // A character boundary of the text.
    int boundary() { return char_start(s_.text, pick((int) s_.text.size() + 1)); }

    // The text (and in markup, its spans) set whole.
    void set_text(VeltoLayout *layout)
    {
        if (!s_.markup) {
            velto_layout_set_text(layout, s_.text.c_str(), -1);
            return;
        }
        velto_layout_set_markup(layout, markup().c_str(), -1);
    }

    std::string markup() const
    {
        std::string out;
        size_t at = 0;
        std::vector<std::pair<size_t, std::string>> tags;
        for (const auto &sp : spans_) {
            tags.push_back({sp.start, "<span " + sp.attr + ">"});
            tags.push_back({sp.end, "</span>"});
        }
        std::stable_sort(tags.begin(), tags.end(), [](const auto &a, const auto &b) {
            return a.first < b.first;
        });
        // Spans are kept nested: each opens and closes in stack order.
        for (const auto &t : tags) {
            for (; at < t.first && at < s_.text.size(); at++)
                out += escape(s_.text[at]);
            out += t.second;
        }
        for (; at < s_.text.size(); at++)
            out += escape(s_.text[at]);
        return out;
    }

    static std::string escape(char c)
    {
        return c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
    }

    std::string edit_text(VeltoLayout *edited)
    {
        static const char *const pieces[] = {"a", "fi", " ", "\n", "word ", "\xd8\xb9",
                                             "\xd7\xa9\xd7\x9c", "\t", "\xe4\xb8\xad",
                                             "co\xc2\xadop", "\xf0\x9f\x98\x80"};
        int start = boundary(), end = start;
        std::string inserted;
        if (s_.text.size() > 500 || (s_.text.size() > 200 && pick(3) == 0)) {
            end = std::min<int>((int) s_.text.size(), start + 1 + pick(12));
            while (end < (int) s_.text.size() && (s_.text[end] & 0xC0) == 0x80)
                end++;
        }
        if (end == start || pick(2))
            inserted = pieces[pick((int) G_N_ELEMENTS(pieces))];
        if (s_.markup) {
            // Spans over whole characters, well nested: one at most, over
            // the edited place.
            s_.text.replace(start, end - start, inserted);
            spans_.clear();
            if (pick(2)) {
                int a = boundary(), b = boundary();
                if (a > b)
                    std::swap(a, b);
                spans_.push_back({(size_t) a, (size_t) b,
                                  std::vector<std::string>{"weight='bold'", "foreground='red'",
                                                           "size='larger'",
                                                           "letter_spacing='2048'",
                                                           "underline='single'"}[pick(5)]});
            }
            set_text(edited);
            return "markup edit";
        }
        const bool set_list = pick(4) == 0;
        if (set_list) {
            // A span of the caller's list, moved by later edits.
            VeltoAttrList *list = velto_layout_get_attributes(edited);
            list = list ? velto_attr_list_copy(list) : velto_attr_list_new();
            int a = boundary(), b = boundary();
            VeltoAttribute *attr = pick(2) ? velto_attr_weight_new(VELTO_WEIGHT_BOLD)
                                           : velto_attr_foreground_new(65535, 0, 0);
            attr->start_index = (guint) std::min(a, b);
            attr->end_index = (guint) std::max(a, b);
            velto_attr_list_insert(list, attr);
            velto_layout_set_attributes(edited, list);
            velto_attr_list_unref(list);
        }
        // An edit of a text with attributes the caller did not change lays
        // out only the paragraphs around it (a height limit may tie them
        // to those above).
        VeltoAttrList *list = velto_layout_get_attributes(edited);
        guint n_attrs = 0;
        if (list)
            velto_attr_list_get_attributes(list, &n_attrs);
        s_.text.replace(start, end - start, inserted);
        attributed_edit_ = !set_list && n_attrs > 0 && !s_.text.empty() &&
                           !(s_.ellipsize != VELTO_ELLIPSIZE_NONE && s_.height >= 0);
        velto_layout_replace_text(edited, start, end - start, inserted.c_str(),
                                  (int) inserted.size());
        return "replace " + std::to_string(start) + "+" + std::to_string(end - start);
    }

    struct Span {
        size_t start, end;
        std::string attr;
    };
    VeltoContext *context_;
    VeltoFontMap *map_;
    std::mt19937 rnd_;
    State s_;
    std::vector<Span> spans_;
    bool attributed_edit_ = false;
};

TEST_F(LayoutReuseTest, RandomEditsAnswerAsAFreshLayout)
{
    const char *sanitized = g_getenv("VELTO_SANITIZED");
    const int steps = sanitized && strcmp(sanitized, "1") == 0 ? 80 : 300;
    VeltoLayout *edited = velto_layout_new(context_);
    // Every edited paragraph, however short, has ICU find again only the
    // sentences around the edit, and takes the edit inside itself where
    // it can.
    velto::layout_impl(edited)->log_attrs_splice_from = 0;
    velto::layout_impl(edited)->paragraph_edit_from = 0;
    RandomEdits walk(context_, map_, 20270104);
    std::mt19937 ranges(7);
    walk.start(edited);
    int attributed = 0;
    for (int i = 0; i < steps; i++) {
        const unsigned laid_out = velto::layout_impl(edited)->edits_laid_out;
        const std::string name = walk.step(edited);
        SCOPED_TRACE("step " + std::to_string(i) + ": " + name);
        VeltoLayout *fresh = walk.fresh(edited);
        // First what an editor asks after a keystroke, of the edited
        // layout as the edit left it.
        const char *text = velto_layout_get_text(edited);
        const int n_chars = (int) g_utf8_strlen(text, -1);
        std::vector<int> indexes;
        for (int k = 0; k < 3; k++)
            indexes.push_back(
                (int) (g_utf8_offset_to_pointer(text, (int) (ranges() % (unsigned) (n_chars + 1))) -
                       text));
        const std::vector<int> heights = {(int) (ranges() % 400) * VELTO_SCALE, -VELTO_SCALE,
                                          (int) (ranges() % 4000) * VELTO_SCALE};
        ASSERT_EQ(query_answers(edited, indexes, heights), query_answers(fresh, indexes, heights));
        if (walk.attributed_edit()) {
            attributed++;
            ASSERT_EQ(velto::layout_impl(edited)->edits_laid_out, laid_out + 1)
                << "the whole text laid out again";
        }
        ASSERT_EQ(log_attrs_mismatch(edited, ranges, 6), "");
        ASSERT_EQ(answers(edited), answers(fresh));
        ASSERT_TRUE(picture(edited) == picture(fresh)) << "pictures differ";
        g_object_unref(fresh);
    }
    EXPECT_GT(attributed, steps / 20) << "the walk edits few texts with attributes";
    g_object_unref(edited);
}

// Each member of the reuse keys matters: a layout whose comparison forgets
// it goes wrong somewhere on the walk.  Single-paragraph mode (member 4)
// is a guard only: it changes which bytes make a paragraph, so no
// paragraph of one mode matches one of the other.
TEST_F(LayoutReuseTest, EveryReuseKeyMemberIsNeeded)
{
    const int steps = 300;
    for (int k = 0; k < velto::reuse_key_members(); k++) {
        if (k == 4)
            continue;
        SCOPED_TRACE("member " + std::to_string(k));
        // A context and map of the walk's own: it changes them.
        VeltoFontMap *map = velto_cairo_font_map_new();
        velto_cairo_font_map_set_resolution(map, 96);
        VeltoContext *context = velto_font_map_create_context(map);
        VeltoLayout *edited = velto_layout_new(context);
        velto::layout_impl(edited)->forgotten_key_member = k;
        RandomEdits walk(context, map, 20270104);
        walk.start(edited);
        bool wrong = false;
        for (int i = 0; i < steps && !wrong; i++) {
            walk.step(edited);
            VeltoLayout *fresh = walk.fresh(edited);
            wrong = answers(edited, false) != answers(fresh, false) || picture(edited) != picture(fresh);
            g_object_unref(fresh);
        }
        EXPECT_TRUE(wrong) << "forgetting member " << k << " went unnoticed";
        g_object_unref(edited);
        g_object_unref(context);
        g_object_unref(map);
    }
}

// The answers a layout gives without every line made current: its logical
// extents, its line count, the carets and hits of a few indexes and
// heights (layout units), and a line lent.
std::vector<std::string> first_answers(VeltoLayout *layout, const std::vector<int> &indexes,
                                       const std::vector<int> &heights, int line_number)
{
    std::vector<std::string> out;
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    out.push_back("logical " + rect(logical));
    const int n = velto_layout_get_line_count(layout);
    out.push_back("lines " + std::to_string(n));
    for (int i : indexes) {
        VeltoRectangle strong, weak, pos;
        velto_layout_get_cursor_pos(layout, i, &strong, &weak);
        velto_layout_index_to_pos(layout, i, &pos);
        int line = -1, x = 0;
        velto_layout_index_to_line_x(layout, i, 0, &line, &x);
        out.push_back("cursor " + std::to_string(i) + " " + rect(strong) + " " + rect(weak) +
                      " pos " + rect(pos) + " line " + std::to_string(line) + " x " +
                      std::to_string(x));
    }
    for (int y : heights) {
        int index = -1, trailing = -1;
        gboolean inside = velto_layout_xy_to_index(layout, 30 * VELTO_SCALE, y, &index, &trailing);
        out.push_back("hit " + std::to_string(y) + " " + std::to_string(inside) + " " +
                      std::to_string(index) + "/" + std::to_string(trailing));
    }
    if (VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, line_number % n)) {
        VeltoRectangle ink, rect_logical;
        velto_layout_line_get_extents(line, &ink, &rect_logical);
        out.push_back("line " + std::to_string(line->start_index) + "+" +
                      std::to_string(line->length) + " " + rect(ink) + " " + rect(rect_logical));
        // Asked through the line and through a copy of it, as bindings do.
        VeltoLayoutLine *copy = velto_layout_line_copy(line);
        for (VeltoLayoutLine *l : {line, copy}) {
            int index = -1, trailing = -1, x = 0;
            velto_layout_line_x_to_index(l, 20 * VELTO_SCALE, &index, &trailing);
            velto_layout_line_index_to_x(l, l->start_index + l->length, 0, &x);
            out.push_back("line hit " + std::to_string(index) + "/" + std::to_string(trailing) +
                          " end x " + std::to_string(x));
        }
        velto_layout_line_free(copy);
    }
    return out;
}

// Edits of a text without attributes, which lay out only the paragraphs
// around them: typing, deleting across paragraph ends, pastes of several
// paragraphs, separators typed next to others (\r before \n joins them),
// two or three edits before the layout is asked again, and the whole text
// set again; with the settings that place lines (an unset width makes the
// widest line the box) changed now and then.  The layout is asked first
// what it answers from the paragraphs after the edit as they stand, then
// everything.
TEST_F(LayoutReuseTest, EditsOfPlainTextAnswerAsAFreshLayout)
{
    const char *sanitized = g_getenv("VELTO_SANITIZED");
    const int steps = sanitized && strcmp(sanitized, "1") == 0 ? 60 : 200;
    static const char *const pieces[] = {
        "a", "\n", "\r", "\r\n", "\xe2\x80\xa9", " wide words ", "one\ntwo\n\nthree",
        "\n\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d\n", "\xf0\x9f\x98\x80", "\t"};
    std::mt19937 rnd(20270105);
    auto pick = [&](int n) { return (int) (rnd() % (unsigned) n); };
    State s;
    s.font = "DejaVu Sans 9";
    std::vector<std::string> ps;
    for (int i = 0; i < 14; i++)
        ps.push_back(kParagraphs[i % G_N_ELEMENTS(kParagraphs)]);
    s.text = join(ps);
    VeltoLayout *edited = velto_layout_new(context_);
    apply(edited, s);
    velto_layout_get_line_count(edited);
    auto boundary = [&] { return char_start(s.text, pick((int) s.text.size() + 1)); };
    for (int step = 0; step < steps; step++) {
        std::string name;
        if (pick(8) == 0) {
            switch (pick(4)) {
            case 0: s.width = pick(3) == 0 ? -1 : (80 + pick(200)) * VELTO_SCALE; break;
            case 1: s.alignment = (VeltoAlignment) pick(3); break;
            case 2: s.indent = (pick(3) - 1) * 12 * VELTO_SCALE; break;
            default: s.strategy = (VeltoWrapStrategy) pick(3); break;
            }
            apply_settings(edited, s);
            name = "settings; ";
        }
        const bool whole = pick(4) == 0;
        name += edit_randomly(edited, s.text, pick, pieces, (int) G_N_ELEMENTS(pieces), 80, whole);
        SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
        VeltoLayout *fresh = velto_layout_new(context_);
        apply(fresh, s);
        const std::vector<int> indexes = {boundary(), boundary(), (int) s.text.size()};
        const std::vector<int> heights = {pick(400) * VELTO_SCALE, pick(2000) * VELTO_SCALE};
        const int line = pick(100);
        ASSERT_EQ(query_answers(edited, indexes, heights), query_answers(fresh, indexes, heights));
        ASSERT_EQ(first_answers(edited, indexes, heights, line),
                  first_answers(fresh, indexes, heights, line));
        ASSERT_EQ(answers(edited, step % 4 == 0), answers(fresh, step % 4 == 0));
        ASSERT_TRUE(picture(edited) == picture(fresh)) << "pictures differ";
        g_object_unref(fresh);
    }
    g_object_unref(edited);
}

// The layout drawn as picture() draws it, moved up so that the line
// holding index shows in the middle.
std::vector<uint32_t> picture_around(VeltoLayout *layout, int index)
{
    VeltoRectangle pos;
    velto_layout_index_to_pos(layout, index, &pos);
    return picture(layout, 160, 80 - pos.y / VELTO_SCALE);
}

// Keystrokes, deletions and pastes inside long paragraphs, which lay out
// only the stretch around them: ligatures, soft hyphens, dictionary
// hyphens, tabs, marks, brackets and addresses near the edit, under every
// wrap mode, justification, indents, tab stops and alignments, greedy
// breaking mostly; and edits the stretch cannot take (another script, a
// right-to-left word in a paragraph of one direction, a bracket where
// both directions are, an emoji, a separator), which lay out the
// paragraph whole; the optimal and balanced strategies and ellipsizing break it
// whole.  Each step is compared with a fresh layout:
// lines, carets, hits and the picture around the edit, and now and then
// every answer.
TEST_F(LayoutReuseTest, EditsInsideALongParagraphAnswerAsAFreshLayout)
{
    const char *sanitized = g_getenv("VELTO_SANITIZED");
    const int steps = sanitized && strcmp(sanitized, "1") == 0 ? 50 : 160;
    static const char *const words[] = {
        "office",       "waffle",  "fjord",   "co\xc2\xadop", "(brackets)", "mail@example.org",
        "e\xcc\x81t\xc3\xa9", "hyphenation", "\tcolumn", "Donaudampfschifffahrt", "1,234.5",
        "quick",        "brown",   "jumps.",  "\"quoted\"",  "over",       "lazy"};
    static const char *const typed[] = {
        "a", "f", "i", " ", "-", "\xc2\xad", "\t", "\xc3\xa9", "\xcc\x81", "(", ")", "fi ",
        " waffle office ", "x", "x", "x"};
    // Paragraphs all of one direction in other scripts, and what is typed
    // into them.
    static const std::vector<std::vector<std::string>> scripts = {
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d",
         "\xd7\xa1\xd7\xa4\xd7\xa8,", "\xd7\x91\xd7\x99\xd7\xaa"},
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85",
         "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8", "\xd8\xa8\xd9\x8e\xd9\x8a\xd8\xaa"},
        {"\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",
         "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80",
         "\xe0\xa4\x95\xe0\xa4\xbf\xe0\xa4\xa4\xe0\xa4\xbe\xe0\xa4\xac"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\xe3\x81\xb2\xe3\x82\x89\xe3\x81\x8c\xe3\x81\xaa",
         "\xe3\x82\xab\xe3\x82\xbf\xe3\x82\xab\xe3\x83\x8a", "\xe6\xbc\xa2\xe5\xad\x97\xe3\x80\x81",
         "\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\xe3\x80\x82"},
        {"alpha", "\xce\xb2\xce\xae\xcf\x84\xce\xb1", "\xd0\xb3\xd0\xb0\xd0\xbc\xd0\xbc\xd0\xb0",
         "delta,", "office"},
        // Both directions, numbers too, no brackets.
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "office", "2027", "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d,",
         "fine words", "3.14", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\xd9\xa1\xd9\xa2"}};
    static const std::vector<std::vector<std::string>> typed_in = {
        {"\xd7\xa9", "\xd7\x9c", " ", "\xd7\x91\xd7\x99\xd7\xaa "},
        {"\xd8\xa8", "\xd9\x8a", " ", "\xd9\x8e", "\xd9\x84\xd8\xa7"},
        {"\xe0\xa4\x95", "\xe0\xa4\xbf", "\xe0\xa5\x8d", " ", "\xe0\xa4\xa8\xe0\xa4\xae "},
        {"\xe3\x81\xae", "\xe3\x82\xab", "\xe6\xbc\xa2", "\xe3\x80\x82"},
        {"\xce\xb1", "\xd0\xb4", "a", " ", "fi"},
        {"\xd7\xa9", "a", "7", " ", "word ", "\xd8\xa8", ",", "-", "("}};
    // What the stretch cannot take; a whole text set again now and then
    // takes them out.
    static const char *const foreign[] = {"\xce\xb1", "\xd7\xa9", "\xf0\x9f\x98\x80", "\n"};
    std::mt19937 rnd(20270106);
    auto pick = [&](int n) { return (int) (rnd() % (unsigned) n); };
    auto paragraph = [&](size_t bytes) {
        std::string t;
        while (t.size() < bytes) {
            t += words[pick(G_N_ELEMENTS(words))];
            t += pick(9) ? " " : ". ";
        }
        return t;
    };
    auto in_script = [&](size_t k, size_t bytes) {
        std::string t;
        while (t.size() < bytes)
            t += scripts[k][(size_t) pick((int) scripts[k].size())] + (k == 3 ? "" : " ");
        return t;
    };
    auto whole_text = [&] {
        return paragraph(4000) + "\n" + in_script(0, 3000) + "\n" + paragraph(300) + "\n" +
               in_script(1, 3000) + "\n" + in_script(2, 3000) + "\n" + in_script(3, 2500) +
               "\n" + in_script(4, 2500) + "\n" + in_script(5, 3000);
    };
    VeltoLanguage *english = velto_language_from_string("en-us");
    velto_context_set_language(context_, english);
    State s;
    s.font = "DejaVu Sans 10";
    s.width = 260 * VELTO_SCALE;
    s.text = whole_text();
    VeltoLayout *edited = velto_layout_new(context_);
    velto::layout_impl(edited)->paragraph_edit_from = 1000;
    apply(edited, s);
    velto_layout_get_line_count(edited);
    auto boundary = [&] { return char_start(s.text, pick((int) s.text.size() + 1)); };
    for (int step = 0; step < steps; step++) {
        std::string name;
        if (pick(10) == 0) {
            switch (pick(9)) {
            case 0: s.width = pick(4) == 0 ? -1 : (120 + pick(300)) * VELTO_SCALE; break;
            case 7:
                s.ellipsize = pick(2) ? VELTO_ELLIPSIZE_NONE : (VeltoEllipsizeMode) pick(4);
                s.height = std::vector<int>{-1, -3, -30}[pick(3)];
                break;
            case 1: s.wrap = (VeltoWrapMode) pick(3); break;
            case 2: s.hyphens = (VeltoHyphens) pick(3); break;
            case 3: s.justify = !s.justify; break;
            case 4: s.indent = (pick(3) - 1) * 15 * VELTO_SCALE; break;
            case 5:
                s.tabs.clear();
                for (int i = pick(3); i > 0; i--)
                    s.tabs.push_back({(VeltoTabAlign) pick(4), (40 + pick(150)) * VELTO_SCALE});
                break;
            case 6: s.alignment = (VeltoAlignment) pick(3); break;
            default: s.strategy = pick(3) ? VELTO_WRAP_STRATEGY_GREEDY : (VeltoWrapStrategy) pick(3);
            }
            apply_settings(edited, s);
            velto_layout_get_line_count(edited);
            name = "settings; ";
        }
        int start = boundary(), end = start;
        if (pick(3) == 0) {
            end = std::min<int>((int) s.text.size(), start + 1 + pick(pick(4) ? 4 : 60));
            while (end < (int) s.text.size() && (s.text[end] & 0xC0) == 0x80)
                end++;
        }
        // The paragraph edited: 0 and 2 Latin, the others of scripts[1, 3, 4, ...].
        const size_t number = (size_t) std::count(s.text.begin(), s.text.begin() + start, '\n');
        std::string inserted;
        if (end == start || pick(2)) {
            const size_t k = number == 1 ? 0 : number - 2;
            if (!pick(20))
                inserted = foreign[pick(G_N_ELEMENTS(foreign))];
            else if (number == 1 || (number >= 3 && k < typed_in.size()))
                inserted = typed_in[k][(size_t) pick((int) typed_in[k].size())];
            else
                inserted = typed[pick(G_N_ELEMENTS(typed))];
        }
        if (step % 40 == 39) {
            // The whole text set again, changed in one place.
            s.text = whole_text();
            velto_layout_set_text(edited, s.text.data(), (int) s.text.size());
            velto_layout_get_line_count(edited);
            start = boundary();
            end = start;
            inserted = "x";
            s.text.replace(start, 0, inserted);
            velto_layout_set_text(edited, s.text.data(), (int) s.text.size());
            name += "set whole; ";
        } else {
            s.text.replace(start, end - start, inserted);
            velto_layout_replace_text(edited, start, end - start, inserted.data(),
                                      (int) inserted.size());
        }
        name += "replace " + std::to_string(start) + "+" + std::to_string(end - start) + " " +
                std::to_string(inserted.size());
        SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
        VeltoLayout *fresh = velto_layout_new(context_);
        apply(fresh, s);
        const int near = std::min<int>(start + 3, (int) s.text.size());
        std::vector<int> indexes = {start, near, boundary(), (int) s.text.size()};
        for (int &i : indexes)
            i = char_start(s.text, i);
        VeltoRectangle pos;
        velto_layout_index_to_pos(fresh, start, &pos);
        const std::vector<int> heights = {pos.y, pos.y + pos.height + 1, pick(3000) * VELTO_SCALE};
        const int line = pick(400);
        ASSERT_EQ(first_answers(edited, indexes, heights, line),
                  first_answers(fresh, indexes, heights, line));
        ASSERT_EQ(answers(edited, step % 16 == 0), answers(fresh, step % 16 == 0));
        ASSERT_TRUE(picture_around(edited, start) == picture_around(fresh, start))
            << "pictures differ";
        g_object_unref(fresh);
    }
    // Many steps took the stretch.
    EXPECT_GT(velto::layout_impl(edited)->paragraph_edits, (unsigned) steps / 4);
    g_object_unref(edited);
    velto_context_set_language(context_, nullptr);
}

// The queries an editor asks after a keystroke make current only the
// paragraphs they read: after a letter typed in the fourth of 40
// paragraphs, each query at the edit (the line at a height asked at the
// text's bottom) leaves the paragraphs from the seventh on stale.  The
// whole text's log attrs and an iterator, which walk every paragraph,
// make them all current.
TEST_F(LayoutReuseTest, QueriesAfterAnEditLeaveLaterParagraphsStale)
{
    using Query = std::function<void(VeltoLayout *, int at, int bottom)>;
    struct Case {
        const char *name;
        Query query;
        bool leaves_stale;
    } cases[] = {
        {"visual motion",
         [](VeltoLayout *l, int at, int) {
             int i, t;
             velto_layout_move_cursor_visually(l, TRUE, at, 0, 1, &i, &t);
             velto_layout_move_cursor_visually(l, FALSE, at, 1, -1, &i, &t);
         },
         true},
        {"word and sentence bounds",
         [](VeltoLayout *l, int at, int) {
             int s, e;
             velto_layout_get_word_boundary(l, at, &s, &e);
             velto_layout_get_sentence_boundary(l, at, &s, &e);
         },
         true},
        {"selection rectangles",
         [](VeltoLayout *l, int at, int) {
             VeltoRectangle *rects = nullptr;
             int n = 0;
             velto_layout_get_selection_rects(l, at - 40, at + 40, &rects, &n);
             g_free(rects);
         },
         true},
        {"line metrics",
         [](VeltoLayout *l, int, int) {
             VeltoLineMetrics *m = nullptr;
             int n = 0;
             velto_layout_get_line_metrics(l, &m, &n);
             g_free(m);
         },
         true},
        {"line at a height",
         [](VeltoLayout *l, int, int bottom) {
             gboolean inside;
             velto_layout_get_line_at_y(l, bottom - 1, &inside);
         },
         true},
        {"vertical motion",
         [](VeltoLayout *l, int at, int) {
             int goal = -1, i, t;
             velto_layout_move_cursor_vertically(l, TRUE, at, 0, 1, &goal, &i, &t);
             velto_layout_move_cursor_vertically(l, TRUE, at, 1, -1, &goal, &i, &t);
         },
         true},
        {"baseline and counts",
         [](VeltoLayout *l, int, int) {
             velto_layout_get_baseline(l);
             velto_layout_is_wrapped(l);
             velto_layout_is_ellipsized(l);
             velto_layout_get_unknown_glyphs_count(l);
         },
         true},
        {"caret, hit and log attrs of a range",
         [](VeltoLayout *l, int at, int) {
             VeltoRectangle strong;
             velto_layout_get_cursor_pos(l, at, &strong, nullptr);
             int i, t;
             velto_layout_xy_to_index(l, strong.x, strong.y, &i, &t);
             VeltoLogAttr *attrs = nullptr;
             velto_layout_get_log_attrs_range(l, at - 5, at + 5, &attrs, nullptr);
             g_free(attrs);
         },
         true},
        {"the whole text's log attrs",
         [](VeltoLayout *l, int, int) { velto_layout_get_log_attrs_readonly(l, nullptr); }, false},
        {"an iterator",
         [](VeltoLayout *l, int, int) { velto_layout_iter_free(velto_layout_get_iter(l)); }, false},
    };
    std::vector<std::string> ps(40, std::string(kParagraphs[0]) + " " + kParagraphs[4]);
    const std::string text = join(ps);
    const int at = (int) (ps[0].size() + 1) * 3 + 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VeltoLayout *layout = velto_layout_new(context_);
        State s;
        s.text = text;
        apply(layout, s);
        velto_layout_get_line_count(layout);
        velto_layout_replace_text(layout, at, 0, "a", 1);
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        const LayoutImpl *impl = velto::layout_impl(layout);
        auto stale_from_seventh = [&] {
            int n = 0;
            for (size_t i = 6; i < impl->paragraphs.size(); i++)
                n += impl->paragraphs[i].stale ? 1 : 0;
            return n;
        };
        ASSERT_EQ(stale_from_seventh(), 34);
        c.query(layout, at, logical.y + logical.height);
        EXPECT_EQ(stale_from_seventh(), c.leaves_stale ? 34 : 0);
        g_object_unref(layout);
    }
}

// Lines lent one after the other just after an edit, each asked through
// itself and a copy, as a toolkit drawing a text asks: the lines after an
// edit that made a paragraph longer or shorter start before or after where
// they did until they are lent.
TEST_F(LayoutReuseTest, LinesLentAfterAnEditAnswerAsAFreshLayout)
{
    std::string words;
    for (int i = 0; i < 60; i++)
        words += "word ";
    struct Case {
        const char *name;
        int paragraph, at, removed; // in paragraph, removed bytes there
        std::string inserted;
    } cases[] = {
        {"long text typed", 1, 10, 0, words},
        {"long text deleted", 1, 5, 150, ""},
        {"paragraphs pasted", 2, 0, 0, "one\n" + words + "\ntwo\n"},
    };
    std::vector<std::string> ps;
    for (int i = 0; i < 6; i++)
        ps.push_back(std::string(kParagraphs[0]) + " " + kParagraphs[4] + " " + kParagraphs[0] +
                     " " + kParagraphs[4]);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        State s;
        s.text = join(ps);
        VeltoLayout *edited = velto_layout_new(context_);
        apply(edited, s);
        velto_layout_get_line_count(edited);
        int at = c.at;
        for (int i = 0; i < c.paragraph; i++)
            at += (int) ps[i].size() + 1;
        s.text.replace(at, c.removed, c.inserted);
        velto_layout_replace_text(edited, at, c.removed, c.inserted.data(),
                                  (int) c.inserted.size());
        VeltoLayout *fresh = velto_layout_new(context_);
        apply(fresh, s);
        const int n = velto_layout_get_line_count(fresh);
        ASSERT_EQ(velto_layout_get_line_count(edited), n);
        for (int i = 0; i < n; i++) {
            std::vector<std::string> got[2];
            VeltoLayout *both[2] = {edited, fresh};
            for (int k = 0; k < 2; k++) {
                VeltoLayoutLine *line = velto_layout_get_line_readonly(both[k], i);
                VeltoLayoutLine *copy = velto_layout_line_copy(line);
                for (VeltoLayoutLine *l : {line, copy}) {
                    int index = -1, trailing = -1, x = 0;
                    velto_layout_line_x_to_index(l, 40 * VELTO_SCALE, &index, &trailing);
                    velto_layout_line_index_to_x(l, l->start_index + l->length, 0, &x);
                    got[k].push_back(std::to_string(l->start_index) + " hit " +
                                     std::to_string(index) + "/" + std::to_string(trailing) +
                                     " end x " + std::to_string(x));
                }
                velto_layout_line_free(copy);
            }
            ASSERT_EQ(got[0], got[1]) << "line " << i;
        }
        g_object_unref(fresh);
        g_object_unref(edited);
    }
}

// Keystrokes in a text whose font makes small capitals itself: the font
// sets the small capitals come from stay as many as one pass holds.
TEST_F(LayoutReuseTest, KeystrokesHoldNoMoreFontSets)
{
    VeltoLayout *layout = velto_layout_new(context_);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans Small-Caps 12");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_width(layout, 200 * VELTO_SCALE);
    velto_layout_set_text(layout, join({std::begin(kParagraphs), std::end(kParagraphs)}).c_str(),
                          -1);
    velto_layout_get_line_count(layout);
    const size_t held = velto::layout_impl(layout)->held_fontsets.size();
    for (int i = 0; i < 20; i++) {
        velto_layout_replace_text(layout, 5, 0, "x", 1);
        velto_layout_get_line_count(layout);
    }
    EXPECT_EQ(velto::layout_impl(layout)->held_fontsets.size(), held);
    g_object_unref(layout);
}

// The attributes of the edit tests, by kind.
enum class Attr {
    kBold,
    kRed,
    kBig,
    kGerman,
    kSerif,
    kSpaced,
    kUnderline
};

VeltoAttribute *make_attr(Attr kind)
{
    switch (kind) {
    case Attr::kBold: return velto_attr_weight_new(VELTO_WEIGHT_BOLD);
    case Attr::kRed: return velto_attr_foreground_new(65535, 0, 0);
    case Attr::kBig: return velto_attr_size_new(17 * VELTO_SCALE);
    case Attr::kGerman: return velto_attr_language_new(velto_language_from_string("de"));
    case Attr::kSerif: return velto_attr_family_new("DejaVu Serif");
    case Attr::kSpaced: return velto_attr_letter_spacing_new(2 * VELTO_SCALE);
    default: return velto_attr_underline_new(VELTO_UNDERLINE_SINGLE);
    }
}

// An attribute of a kind over [start, end).
struct Span {
    Attr kind;
    guint start, end;
};

VeltoAttrList *make_list(const std::vector<Span> &spans)
{
    VeltoAttrList *list = velto_attr_list_new();
    for (const Span &sp : spans) {
        VeltoAttribute *a = make_attr(sp.kind);
        a->start_index = sp.start;
        a->end_index = sp.end;
        velto_attr_list_insert(list, a);
    }
    return list;
}

// A layout made afresh with the text and attributes of another and the
// settings of s.
VeltoLayout *fresh_copy(VeltoContext *context, VeltoLayout *edited, const State &s)
{
    VeltoLayout *fresh = velto_layout_new(context);
    apply_settings(fresh, s);
    velto_layout_set_text(fresh, velto_layout_get_text(edited), -1);
    velto_layout_set_attributes(fresh, velto_layout_get_attributes(edited));
    return fresh;
}

const char kAttributedText[] = "Donaudampfschifffahrtsgesellschaftskapitaen und Kapitaensmuetze\n"
                               "The quick brown fox jumps over the lazy dog\n"
                               "office waffles fly affinely\n"
                               "\n"
                               "last line here";

// The byte where `what` starts in text (the first such), plus `plus`.
guint at(const char *what, int plus = 0)
{
    const char *found = strstr(kAttributedText, what);
    EXPECT_NE(found, nullptr) << what;
    return found ? (guint) (found - kAttributedText + plus) : 0;
}

// Edits of a text with attributes, each case from the same start: through
// replace_text the attributes move with the text and only the paragraphs
// around the edit are laid out again; through set_text the list stays
// where it is.  Either way the layout answers and draws as one made
// afresh.  Language attributes change the hyphens (automatic here) and
// the log attrs.
TEST_F(LayoutReuseTest, EditsOfAttributedTextAnswerAsAFreshLayout)
{
    struct Edit {
        guint index, removed;
        const char *inserted;
    };
    struct Case {
        const char *name;
        std::vector<Span> spans;
        std::vector<Edit> edits; // made before the layout is asked again
    };
    const guint end = VELTO_ATTR_INDEX_TO_TEXT_END, len = (guint) strlen(kAttributedText);
    const Case cases[] = {
        {"typed at a span's start",
         {{Attr::kBold, at("quick"), at("quick", 5)}},
         {{at("quick"), 0, "x"}}},
        {"typed at a span's end",
         {{Attr::kBold, at("quick"), at("quick", 5)}},
         {{at("quick", 5), 0, "x"}}},
        {"typed at the start of a span that starts a paragraph",
         {{Attr::kBig, at("office"), at("office", 6)}},
         {{at("office"), 0, "x"}}},
        {"a span's text deleted: the span is empty",
         {{Attr::kBold, at("quick"), at("quick", 5)}, {Attr::kRed, at("fox"), at("fox", 3)}},
         {{at("quick"), 5, ""}}},
        {"a span's text replaced",
         {{Attr::kSpaced, at("brown"), at("brown", 5)}},
         {{at("brown"), 5, "green"}}},
        {"an empty span where the edit is",
         {{Attr::kBig, at("fox"), at("fox")}, {Attr::kBold, at("lazy"), at("lazy", 4)}},
         {{at("fox", 1), 0, "o"}}},
        {"paint only, edited inside and next to it",
         {{Attr::kRed, at("brown"), at("jumps", 5)}, {Attr::kUnderline, at("waffles"), len}},
         {{at("fox", 1), 1, "a"}, {at("brown"), 0, "dark "}}},
        {"paint over a ligature's half",
         {{Attr::kRed, at("affinely", 1), at("affinely", 2)}},
         {{at("affinely", 4), 0, "e"}}},
        {"an attribute over the whole text",
         {{Attr::kSerif, 0, end}, {Attr::kBold, at("fox"), at("fox", 3)}},
         {{at("lazy"), 1, "h"}}},
        {"an attribute to the text's end, typed at the end",
         {{Attr::kBig, 0, len}, {Attr::kRed, at("line"), len}},
         {{len, 0, " more"}}},
        {"typed at the text's start, under a span from 0",
         {{Attr::kRed, 0, 10}, {Attr::kBold, at("quick"), at("quick", 5)}},
         {{0, 0, "Die "}}},
        {"a language over a paragraph, its word edited",
         {{Attr::kGerman, 0, at("\nThe")}},
         {{at("schiff"), 0, "x"}}},
        {"a language from inside one paragraph into the next",
         {{Attr::kGerman, at("Kapitaens"), at("fox")}},
         {{at("Kapitaens", 3), 1, ""}, {at("quick"), 0, "x"}}},
        {"paragraphs joined inside a span",
         {{Attr::kBold, at("lazy"), at("waffles")}, {Attr::kRed, at("dog"), at("fly")}},
         {{at("\noffice"), 1, ""}}},
        {"a paragraph split inside a span",
         {{Attr::kBig, at("brown"), at("over")}, {Attr::kGerman, at("fox"), at("lazy")}},
         {{at("fox", 1), 0, "\n"}}},
        {"an empty paragraph typed into",
         {{Attr::kBold, at("fly"), at("last", 4)}},
         {{at("\nlast"), 0, "x"}}},
        {"a span across the edited paragraph's end",
         {{Attr::kBig, at("lazy"), at("waffles")}},
         {{at("quick", 2), 0, "ck"}}},
        {"a paste of paragraphs into a span",
         {{Attr::kSpaced, at("quick"), at("affinely")}},
         {{at("jumps"), 0, "one\ntwo\n\nthree "}}},
        {"edits in two paragraphs before the layout is asked",
         {{Attr::kBold, at("quick"), at("fly")}, {Attr::kRed, at("Kapitaens"), at("quick")}},
         {{at("lazy"), 0, "x"}, {at("und"), 3, ""}}},
    };
    State s;
    s.font = "DejaVu Sans 10";
    s.width = 150 * VELTO_SCALE;
    s.hyphens = VELTO_HYPHENS_AUTO;
    for (bool in_place : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (in_place ? "" : ", through set_text"));
            std::string text = kAttributedText;
            VeltoLayout *edited = velto_layout_new(context_);
            apply_settings(edited, s);
            velto_layout_set_text(edited, text.c_str(), -1);
            VeltoAttrList *list = make_list(c.spans);
            velto_layout_set_attributes(edited, list);
            velto_attr_list_unref(list);
            velto_layout_get_line_count(edited);
            LayoutImpl *impl = velto::layout_impl(edited);
            const unsigned laid_out = impl->edits_laid_out, shaped_before = shaped(edited);
            for (const Edit &e : c.edits) {
                text.replace(e.index, e.removed, e.inserted);
                if (in_place)
                    velto_layout_replace_text(edited, (int) e.index, (int) e.removed, e.inserted,
                                              -1);
            }
            if (!in_place)
                velto_layout_set_text(edited, text.c_str(), -1);
            ASSERT_STREQ(velto_layout_get_text(edited), text.c_str());
            VeltoLayout *fresh = fresh_copy(context_, edited, s);
            const std::vector<int> indexes = {(int) c.edits[0].index, (int) text.size()};
            const std::vector<int> heights = {20 * VELTO_SCALE, 200 * VELTO_SCALE};
            ASSERT_EQ(first_answers(edited, indexes, heights, 3),
                      first_answers(fresh, indexes, heights, 3));
            if (in_place) {
                EXPECT_EQ(impl->edits_laid_out, laid_out + 1) << "the whole text laid out again";
                EXPECT_LE(shaped(edited) - shaped_before, 4u);
            }
            ASSERT_EQ(answers(edited), answers(fresh));
            std::mt19937 ranges(3);
            ASSERT_EQ(log_attrs_mismatch(edited, ranges, 4), "");
            ASSERT_TRUE(picture(edited) == picture(fresh)) << "pictures differ";
            // And the next keystroke, in the list the layout moved.
            const unsigned next = impl->edits_laid_out;
            velto_layout_replace_text(edited, 1, 0, "e", 1);
            g_object_unref(fresh);
            fresh = fresh_copy(context_, edited, s);
            ASSERT_EQ(answers(edited), answers(fresh));
            EXPECT_EQ(impl->edits_laid_out, next + 1) << "the whole text laid out again";
            ASSERT_TRUE(picture(edited) == picture(fresh)) << "pictures differ";
            g_object_unref(fresh);
            g_object_unref(edited);
        }
    }
}

// A seeded walk of edits of a text with attributes of every kind: spans
// inside paragraphs, across them, over the whole text and empty ones,
// edited through replace_text (one to three edits before the layout is
// asked), the whole text set again with the list left where it is, a new
// list now and then, and the settings that place lines changed.  Edits in
// place of a list the caller did not change lay out only the paragraphs
// around them; every step answers and draws as a fresh layout.
TEST_F(LayoutReuseTest, WalkOfAttributedEditsAnswersAsAFreshLayout)
{
    const char *sanitized = g_getenv("VELTO_SANITIZED");
    const int steps = sanitized && strcmp(sanitized, "1") == 0 ? 50 : 160;
    // Walks from three seeds: the edits of some of them once went wrong.
    for (unsigned seed : {20270106u, 32u, 48u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        static const char *const pieces[] = {"a",
                                             "\n",
                                             "fi",
                                             " ",
                                             "\r\n",
                                             "word ",
                                             "one\ntwo\n\n",
                                             "\xd7\xa9\xd7\x9c",
                                             "\t",
                                             "\xf0\x9f\x98\x80"};
        std::mt19937 rnd(seed);
        auto pick = [&](int n) { return (int) (rnd() % (unsigned) n); };
        State s;
        s.font = "DejaVu Sans 9";
        s.width = 160 * VELTO_SCALE;
        s.hyphens = VELTO_HYPHENS_AUTO;
        std::vector<std::string> ps;
        for (int i = 0; i < 10; i++)
            ps.push_back(kParagraphs[i % G_N_ELEMENTS(kParagraphs)]);
        s.text = join(ps);
        auto boundary = [&] {
            int i = pick((int) s.text.size() + 1);
            while (i > 0 && i < (int) s.text.size() && (s.text[i] & 0xC0) == 0x80)
                i--;
            return i;
        };
        auto new_list = [&] {
            std::vector<Span> spans;
            for (int k = 3 + pick(8); k > 0; k--) {
                guint a = (guint) boundary(), b = (guint) boundary();
                if (a > b)
                    std::swap(a, b);
                if (pick(3) == 0)
                    b = std::min<guint>(a + (guint) pick(3), (guint) s.text.size());
                while (b < s.text.size() && (s.text[b] & 0xC0) == 0x80)
                    b++;
                spans.push_back({(Attr) pick(7), a, b});
            }
            if (pick(2))
                spans.push_back({pick(2) ? Attr::kSerif : Attr::kBig, 0,
                                 pick(2) ? VELTO_ATTR_INDEX_TO_TEXT_END : (guint) s.text.size()});
            return make_list(spans);
        };
        VeltoLayout *edited = velto_layout_new(context_);
        apply_settings(edited, s);
        velto_layout_set_text(edited, s.text.c_str(), -1);
        VeltoAttrList *list = new_list();
        velto_layout_set_attributes(edited, list);
        velto_attr_list_unref(list);
        velto_layout_get_line_count(edited);
        LayoutImpl *impl = velto::layout_impl(edited);
        int in_place = 0;
        for (int step = 0; step < steps; step++) {
            std::string name;
            bool lazy = true;
            if (pick(10) == 0) {
                switch (pick(3)) {
                case 0: s.width = (80 + pick(200)) * VELTO_SCALE; break;
                case 1: s.alignment = (VeltoAlignment) pick(3); break;
                default: s.strategy = (VeltoWrapStrategy) pick(3); break;
                }
                apply_settings(edited, s);
                name = "settings; ";
                lazy = false;
            }
            if (pick(10) == 0) {
                list = new_list();
                velto_layout_set_attributes(edited, list);
                velto_attr_list_unref(list);
                name += "new list; ";
                lazy = false;
            }
            const bool whole = pick(5) == 0;
            name += edit_randomly(edited, s.text, pick, pieces, (int) G_N_ELEMENTS(pieces), 60,
                                  whole, 100);
            SCOPED_TRACE("step " + std::to_string(step) + ": " + name);
            const unsigned laid_out = impl->edits_laid_out;
            VeltoLayout *fresh = fresh_copy(context_, edited, s);
            const std::vector<int> indexes = {boundary(), boundary(), (int) s.text.size()};
            const std::vector<int> heights = {pick(400) * VELTO_SCALE, pick(2000) * VELTO_SCALE};
            const int line = pick(100);
            ASSERT_EQ(first_answers(edited, indexes, heights, line),
                      first_answers(fresh, indexes, heights, line));
            if (lazy && !whole) {
                in_place++;
                ASSERT_EQ(impl->edits_laid_out, laid_out + 1) << "the whole text laid out again";
            }
            ASSERT_EQ(answers(edited, step % 4 == 0), answers(fresh, step % 4 == 0));
            if (step % 8 == 0) {
                std::mt19937 ranges((unsigned) step);
                ASSERT_EQ(log_attrs_mismatch(edited, ranges, 4), "");
            }
            ASSERT_TRUE(picture(edited) == picture(fresh)) << "pictures differ";
            g_object_unref(fresh);
        }
        EXPECT_GT(in_place, steps / 3);
        g_object_unref(edited);
    }
}

// Keystrokes in a text with attributes keep the table of styles as it
// is: the styles of the edited paragraph are those it had, and the table
// grows only by styles it never held.
TEST_F(LayoutReuseTest, KeystrokesKeepTheStylesOfAttributedText)
{
    VeltoLayout *layout = velto_layout_new(context_);
    velto_layout_set_width(layout, 200 * VELTO_SCALE);
    velto_layout_set_text(layout, kAttributedText, -1);
    VeltoAttrList *list = make_list({{Attr::kBold, at("quick"), at("quick", 5)},
                                     {Attr::kRed, at("brown"), at("lazy")},
                                     {Attr::kBig, at("fox"), at("office", 3)},
                                     {Attr::kSerif, 0, VELTO_ATTR_INDEX_TO_TEXT_END}});
    velto_layout_set_attributes(layout, list);
    velto_attr_list_unref(list);
    velto_layout_get_line_count(layout);
    LayoutImpl *impl = velto::layout_impl(layout);
    const size_t styles = impl->styles.size();
    const unsigned laid_out = impl->edits_laid_out;
    for (int i = 0; i < 40; i++) {
        const guint where[] = {at("quick", 2), at("jumps"), at("lazy", 1), at("waffles")};
        velto_layout_replace_text(layout, (int) where[i % 4], 0, "x", 1);
        velto_layout_get_line_count(layout);
        velto_layout_replace_text(layout, (int) where[i % 4], 1, "", 0);
        velto_layout_get_line_count(layout);
    }
    EXPECT_EQ(impl->edits_laid_out, laid_out + 80);
    EXPECT_EQ(impl->styles.size(), styles);
    g_object_unref(layout);
}

// The layout moves its own list in place, but not one a caller holds:
// one it lent and the caller took a reference to, or one the caller set.
TEST_F(LayoutReuseTest, ListsHeldByCallersAreNotMovedUnderThem)
{
    for (bool markup : {false, true}) {
        SCOPED_TRACE(markup ? "markup" : "list");
        VeltoLayout *layout = velto_layout_new(context_);
        VeltoAttrList *set = nullptr;
        if (markup) {
            velto_layout_set_markup(layout, "one <b>two</b> three", -1);
        } else {
            velto_layout_set_text(layout, "one two three", -1);
            set = make_list({{Attr::kBold, 4, 7}});
            velto_layout_set_attributes(layout, set);
        }
        velto_layout_get_line_count(layout);
        velto_layout_replace_text(layout, 0, 0, "a", 1);
        velto_layout_get_line_count(layout);
        VeltoAttrList *held = velto_attr_list_ref(velto_layout_get_attributes(layout));
        velto_layout_replace_text(layout, 0, 0, "b", 1);
        velto_layout_get_line_count(layout);
        guint n = 0;
        const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(held, &n);
        ASSERT_EQ(n, 1u);
        EXPECT_EQ(attrs[0]->start_index, 5u);
        attrs = velto_attr_list_get_attributes(velto_layout_get_attributes(layout), &n);
        ASSERT_EQ(n, 1u);
        EXPECT_EQ(attrs[0]->start_index, 6u);
        if (set) {
            attrs = velto_attr_list_get_attributes(set, &n);
            EXPECT_EQ(attrs[0]->start_index, 4u);
            velto_attr_list_unref(set);
        }
        velto_attr_list_unref(held);
        g_object_unref(layout);
    }
}

int edit_warnings = 0;
void count_edit_warning(const gchar *, GLogLevelFlags, const gchar *, gpointer)
{
    edit_warnings++;
}

// Edits in place: the text, the attributes moved with it, and bad indexes.
TEST_F(LayoutReuseTest, ReplaceTextEditsTextAndMovesAttributes)
{
    struct Case {
        const char *name;
        int index, removed;
        const char *inserted;
        int length;
        const char *text; // after the edit
        guint start, end; // of the bold range over "two" before
        int warnings;
    } cases[] = {
        {"typed before the range", 0, 0, "X", -1, "Xone two\u00e9 three", 5, 8, 0},
        {"typed at the range's end joins it", 7, 0, "s", -1, "one twos\u00e9 three", 4, 8, 0},
        {"typed at its start does not", 4, 0, "_", -1, "one _two\u00e9 three", 5, 8, 0},
        {"deleted inside", 5, 1, "", 0, "one to\u00e9 three", 4, 6, 0},
        {"pasted over its end", 6, 4, "ok", -1, "one twokthree", 4, 6, 0},
        {"the whole text", 0, 15, "new", -1, "new", 0, 0, 0},
        {"an embedded NUL with a length", 3, 1, "a\0b", 3, nullptr, 6, 9, 0},
        {"past the end", 99, 0, "!", -1, "one two\u00e9 three!", 4, 7, 1},
        {"negative", -4, 0, "!", -1, "!one two\u00e9 three", 5, 8, 1},
        {"inside \u00e9", 8, 0, "!", -1, "one two!\u00e9 three", 4, 8, 1},
        {"removing past the end", 14, 50, "", 0, "one two\u00e9 thre", 4, 7, 1},
        {"nothing", 3, 0, "", 0, "one two\u00e9 three", 4, 7, 0},
    };
    GLogFunc old = g_log_set_default_handler(count_edit_warning, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VeltoLayout *layout = velto_layout_new(context_);
        velto_layout_set_width(layout, 80 * VELTO_SCALE);
        velto_layout_set_text(layout, "one two\u00e9 three", -1);
        VeltoAttrList *list = velto_attr_list_new();
        VeltoAttribute *bold = velto_attr_weight_new(VELTO_WEIGHT_BOLD);
        bold->start_index = 4;
        bold->end_index = 7;
        velto_attr_list_insert(list, bold);
        velto_layout_set_attributes(layout, list);
        velto_layout_get_line_count(layout);
        edit_warnings = 0;
        velto_layout_replace_text(layout, c.index, c.removed, c.inserted, c.length);
        EXPECT_EQ(edit_warnings, c.warnings);
        if (c.text)
            EXPECT_STREQ(velto_layout_get_text(layout), c.text);
        else
            EXPECT_EQ(std::string(velto_layout_get_text(layout), 3), "one");
        // The caller's list is as it was; the layout's own moved.
        guint n = 0;
        velto_attr_list_get_attributes(list, &n);
        EXPECT_EQ(bold->start_index, 4u);
        VeltoAttrList *moved = velto_layout_get_attributes(layout);
        const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(moved, &n);
        if (c.start == c.end) {
            EXPECT_TRUE(n == 0 || attrs[0]->start_index == attrs[0]->end_index);
        } else {
            ASSERT_EQ(n, 1u);
            EXPECT_EQ(attrs[0]->start_index, c.start);
            EXPECT_EQ(attrs[0]->end_index, c.end);
        }
        // And it lays out as the same text and list set afresh.
        if (c.text) {
            VeltoLayout *fresh = velto_layout_new(context_);
            velto_layout_set_width(fresh, 80 * VELTO_SCALE);
            velto_layout_set_text(fresh, c.text, -1);
            velto_layout_set_attributes(fresh, moved);
            EXPECT_EQ(answers(layout), answers(fresh));
            g_object_unref(fresh);
        }
        velto_attr_list_unref(list);
        g_object_unref(layout);
    }
    g_log_set_default_handler(old, nullptr);
}

} // namespace
