// SPDX-License-Identifier: MIT
// Tab stops: where the text after each tab lands, read back through the
// layout's positions, for every alignment in both directions; the stops
// past the last; the array's own API; and markup that reports its error.
#include "layout-fixture.h"

#include <velto/velto-markup.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Stop {
    VeltoTabAlign alignment;
    int px;
    gunichar point = 0;
};

VeltoTabArray *tab_array(const std::vector<Stop> &stops, bool pixels = true)
{
    VeltoTabArray *tabs = velto_tab_array_new((int) stops.size(), pixels);
    for (size_t i = 0; i < stops.size(); i++) {
        velto_tab_array_set_tab(tabs, (int) i, stops[i].alignment,
                                pixels ? stops[i].px : stops[i].px * VELTO_SCALE);
        if (stops[i].point)
            velto_tab_array_set_decimal_point(tabs, (int) i, stops[i].point);
    }
    return tabs;
}

// The left and right edge, in layout units, of the bytes [a, b).
struct Span {
    int left = 0, right = 0;
};

Span span_of(VeltoLayout *layout, int a, int b)
{
    Span s{INT32_MAX, INT32_MIN};
    const char *text = velto_layout_get_text(layout);
    for (int i = a; i < b; i = (int) (g_utf8_next_char(text + i) - text)) {
        VeltoRectangle pos;
        velto_layout_index_to_pos(layout, i, &pos);
        int x0 = std::min(pos.x, pos.x + pos.width), x1 = std::max(pos.x, pos.x + pos.width);
        s.left = std::min(s.left, x0);
        s.right = std::max(s.right, x1);
    }
    return s;
}

// The byte ranges of the columns of one line of text: what follows each tab.
struct Column {
    int start, end;
};

std::vector<Column> columns(const std::string &text, int line_start, int line_end)
{
    std::vector<Column> out;
    for (int i = line_start; i < line_end; i++)
        if (text[i] == '\t') {
            int e = i + 1;
            while (e < line_end && text[e] != '\t')
                e++;
            out.push_back({i + 1, e});
        }
    return out;
}

using TabsTest = LayoutTest;

// Lines of numbers in four columns, one stop of each kind, in paragraphs
// of both directions: each column's text stands where its stop says,
// measured from the left edge, or from the right one in right-to-left
// paragraphs (the stop kinds mirrored).
TEST_F(TabsTest, EveryAlignmentInBothDirections)
{
    const std::vector<Stop> stops = {{VELTO_TAB_LEFT, 70},
                                     {VELTO_TAB_DECIMAL, 190},
                                     {VELTO_TAB_RIGHT, 300},
                                     {VELTO_TAB_CENTER, 380},
                                     {VELTO_TAB_DECIMAL, 500, ','}};
    const char *rows[] = {"%s\t1\t1.5\t10\t7.25\t3,5", "%s%s\t100\t12.75\t2000\t33.5\t1234,25",
                          "%s%s%s\t23\t345.125\t4\t0.5\t7"};
    struct Case {
        const char *name, *word;
        bool rtl, pixels;
    } cases[] = {
        {"left-to-right", "a", false, true},
        {"left-to-right in units", "a", false, false},
        {"right-to-left", "\u05d0", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (int r = 0; r < 3; r++) {
            char *row = g_strdup_printf(rows[r], c.word, c.word, c.word);
            text += (r ? "\n" : "") + std::string(row);
            g_free(row);
        }
        VeltoLayout *layout = make_layout("DejaVu Sans 20px", text.c_str());
        VeltoTabArray *tabs = tab_array(stops, c.pixels);
        velto_layout_set_tabs(layout, tabs);
        velto_tab_array_free(tabs);
        ASSERT_EQ(velto_layout_get_line_count(layout), 3);
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        const int right_edge = logical.x + logical.width;
        for (int l = 0; l < 3; l++) {
            VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, l);
            ASSERT_EQ(line->resolved_dir, c.rtl ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);
            auto cols = columns(text, line->start_index, line->start_index + line->length);
            ASSERT_EQ(cols.size(), stops.size());
            for (size_t k = 0; k < cols.size(); k++) {
                SCOPED_TRACE("line " + std::to_string(l) + " column " + std::to_string(k) + " '" +
                             text.substr(cols[k].start, cols[k].end - cols[k].start) + "'");
                // From the paragraph's start side.
                auto from_start = [&](int x) { return c.rtl ? right_edge - x : x; };
                Span s = span_of(layout, cols[k].start, cols[k].end);
                int near = from_start(c.rtl ? s.right : s.left);
                int far = from_start(c.rtl ? s.left : s.right);
                int stop = stops[k].px * VELTO_SCALE;
                switch (stops[k].alignment) {
                case VELTO_TAB_LEFT: EXPECT_EQ(near, stop); break;
                case VELTO_TAB_RIGHT: EXPECT_EQ(far, stop); break;
                case VELTO_TAB_CENTER: EXPECT_NEAR((near + far) / 2, stop, 1); break;
                case VELTO_TAB_DECIMAL: {
                    gunichar point = stops[k].point ? stops[k].point : '.';
                    std::string col = text.substr(cols[k].start, cols[k].end - cols[k].start);
                    size_t at = col.find((char) point);
                    if (at == std::string::npos) {
                        // No decimal point: the number ends at the stop.
                        EXPECT_EQ(c.rtl ? from_start(s.left) : from_start(s.right), stop);
                        break;
                    }
                    Span dot =
                        span_of(layout, cols[k].start + (int) at, cols[k].start + (int) at + 1);
                    // The edge of the point that faces the paragraph's start.
                    EXPECT_EQ(from_start(c.rtl ? dot.right : dot.left), stop);
                    break;
                }
                }
            }
        }
        g_object_unref(layout);
    }
}

// Past the last stop, stops follow at the distance between the last two,
// or at multiples of a single stop; with no stops, every 8 spaces.
TEST_F(TabsTest, StopsPastTheLast)
{
    VeltoLayout *space = make_layout("DejaVu Sans 20px", " ");
    int space_width;
    velto_layout_get_size(space, &space_width, nullptr);
    g_object_unref(space);
    const int px = VELTO_SCALE, eight = 8 * space_width;
    struct Case {
        const char *name;
        std::vector<Stop> stops;
        bool set; // false: no array at all
        std::vector<int> expected;
    } cases[] = {
        {"two stops",
         {{VELTO_TAB_LEFT, 50}, {VELTO_TAB_LEFT, 80}},
         true,
         {50 * px, 80 * px, 110 * px, 140 * px}},
        {"one stop", {{VELTO_TAB_LEFT, 40}}, true, {40 * px, 80 * px, 120 * px, 160 * px}},
        {"right stops repeat right",
         {{VELTO_TAB_LEFT, 50}, {VELTO_TAB_RIGHT, 120}},
         true,
         {50 * px, -120 * px, -190 * px, -260 * px}},
        // Stops out of order: the first of them in the array's order past
        // the pen, then the last two's distance.
        {"out of order",
         {{VELTO_TAB_LEFT, 80}, {VELTO_TAB_LEFT, 50}, {VELTO_TAB_LEFT, 120}},
         true,
         {80 * px, 120 * px, 190 * px, 260 * px}},
        {"a far stop first",
         {{VELTO_TAB_LEFT, 100}, {VELTO_TAB_LEFT, 30}, {VELTO_TAB_LEFT, 60}},
         true,
         {100 * px, 120 * px, 150 * px, 180 * px}},
        {"no stops", {}, true, {eight, 2 * eight, 3 * eight, 4 * eight}},
        {"no array", {}, false, {eight, 2 * eight, 3 * eight, 4 * eight}},
    };
    const std::string text = "a\tb\tc\td\te";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VeltoLayout *layout = make_layout("DejaVu Sans 20px", text.c_str());
        if (c.set) {
            VeltoTabArray *tabs = tab_array(c.stops);
            velto_layout_set_tabs(layout, tabs);
            velto_tab_array_free(tabs);
        }
        auto cols = columns(text, 0, (int) text.size());
        ASSERT_EQ(cols.size(), c.expected.size());
        for (size_t k = 0; k < cols.size(); k++) {
            Span s = span_of(layout, cols[k].start, cols[k].end);
            // Negative: the column's right edge is at the stop.
            if (c.expected[k] < 0)
                EXPECT_EQ(s.right, -c.expected[k]) << "column " << k;
            else
                EXPECT_EQ(s.left, c.expected[k]) << "column " << k;
        }
        g_object_unref(layout);
    }
}

// Line breaking knows where right-aligned text after a tab ends: a line
// that fits with it is not wrapped, and one that does not is.
TEST_F(TabsTest, BreakingMeasuresAlignedColumns)
{
    struct Case {
        const char *text;
        int width_px;
        bool wrapped;
    } cases[] = {
        {"x\t12345 678", 300, false},
        {"x\t12345 678 9012 3456 7890 1234", 300, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        VeltoLayout *layout = make_layout("DejaVu Sans 20px", c.text);
        VeltoTabArray *tabs = tab_array({{VELTO_TAB_RIGHT, 280}});
        velto_layout_set_tabs(layout, tabs);
        velto_tab_array_free(tabs);
        velto_layout_set_width(layout, c.width_px * VELTO_SCALE);
        EXPECT_EQ(velto_layout_is_wrapped(layout), c.wrapped);
        int width;
        velto_layout_get_size(layout, &width, nullptr);
        EXPECT_LE(width, c.width_px * VELTO_SCALE);
        g_object_unref(layout);
    }
}

TEST(TabArray, SetGetCopyAndTheLayoutsCopy)
{
    VeltoTabArray *tabs = velto_tab_array_new(1, FALSE);
    EXPECT_EQ(velto_tab_array_get_size(tabs), 1);
    EXPECT_FALSE(velto_tab_array_get_positions_in_pixels(tabs));
    velto_tab_array_set_tab(tabs, 3, VELTO_TAB_DECIMAL, 4096); // grows
    velto_tab_array_set_decimal_point(tabs, 3, ',');
    EXPECT_EQ(velto_tab_array_get_size(tabs), 4);
    VeltoTabAlign a;
    int loc;
    velto_tab_array_get_tab(tabs, 3, &a, &loc);
    EXPECT_EQ(a, VELTO_TAB_DECIMAL);
    EXPECT_EQ(loc, 4096);
    velto_tab_array_get_tab(tabs, 1, &a, &loc);
    EXPECT_EQ(a, VELTO_TAB_LEFT);
    EXPECT_EQ(loc, 0);
    EXPECT_EQ(velto_tab_array_get_decimal_point(tabs, 3), (gunichar) ',');
    EXPECT_EQ(velto_tab_array_get_decimal_point(tabs, 0), 0u);

    VeltoTabArray *copy = velto_tab_array_copy(tabs);
    velto_tab_array_set_tab(tabs, 3, VELTO_TAB_LEFT, 1);
    velto_tab_array_get_tab(copy, 3, &a, &loc);
    EXPECT_EQ(a, VELTO_TAB_DECIMAL);
    EXPECT_EQ(loc, 4096);
    velto_tab_array_resize(copy, 2);
    EXPECT_EQ(velto_tab_array_get_size(copy), 2);

    VeltoFontMap *map = velto_ft2_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoLayout *layout = velto_layout_new(context);
    EXPECT_EQ(velto_layout_get_tabs(layout), nullptr);
    velto_layout_set_tabs(layout, tabs);
    velto_tab_array_free(tabs); // the layout keeps its own
    VeltoTabArray *got = velto_layout_get_tabs(layout);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(velto_tab_array_get_size(got), 4);
    velto_tab_array_get_tab(got, 3, &a, &loc);
    EXPECT_EQ(loc, 1);
    velto_layout_set_tabs(layout, nullptr);
    EXPECT_EQ(velto_layout_get_tabs(layout), nullptr);
    GEnumClass *klass = (GEnumClass *) g_type_class_ref(VELTO_TYPE_TAB_ALIGN);
    EXPECT_STREQ(g_enum_get_value(klass, VELTO_TAB_DECIMAL)->value_nick, "decimal");
    g_type_class_unref(klass);
    velto_tab_array_free(got);
    velto_tab_array_free(copy);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
}

// Setting stops that place every tab alike (the same positions in other
// units, an empty array for none) keeps the laid-out lines; other stops
// lay the text out again.
TEST_F(TabsTest, EqualStopsKeepTheLines)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 20px", "a\tb\tc");
    struct Step {
        std::vector<Stop> stops;
        bool pixels, set, kept;
    } steps[] = {
        {{}, true, false, true},                                            // none, as at first
        {{}, true, true, true},                                             // an empty array
        {{{VELTO_TAB_LEFT, 50}}, true, true, false},                        // a stop
        {{{VELTO_TAB_LEFT, 50}}, false, true, true},                        // the same in units
        {{{VELTO_TAB_RIGHT, 50}}, true, true, false},                       // another alignment
        {{{VELTO_TAB_RIGHT, 50}, {VELTO_TAB_LEFT, 90}}, true, true, false}, // one more
        {{}, true, false, false},                                           // none again
    };
    for (const Step &step : steps) {
        velto_layout_get_line_count(layout); // laid out
        VeltoTabArray *tabs = step.set ? tab_array(step.stops, step.pixels) : nullptr;
        velto_layout_set_tabs(layout, tabs);
        velto_tab_array_free(tabs);
        EXPECT_EQ(velto::layout_impl(layout)->valid, step.kept) << step.stops.size() << " stops";
    }
    g_object_unref(layout);
}

// Markup that does not parse: FALSE, velto_parse_markup's own error, and
// the layout as velto_layout_set_markup leaves it (empty, no attributes);
// good markup after it sets text and attributes again.
TEST_F(TabsTest, SetMarkupWithErrorReportsTheParseError)
{
    struct Case {
        const char *markup;
        bool ok;
        const char *text;
    } cases[] = {
        {"<b>bold</b> text", true, "bold text"},
        {"<b>unclosed", false, ""},
        {"<span foo=\"1\">x</span>", false, ""},
        {"<span weight=\"heavyish\">x</span>", false, ""},
        {"a &bogus; b", false, ""},
        {"plain", true, "plain"},
    };
    VeltoLayout *layout = make_layout("DejaVu Sans 20px", "before");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        GError *expected = nullptr;
        gboolean parsed = velto_parse_markup(c.markup, -1, 0, nullptr, nullptr, nullptr, &expected);
        EXPECT_EQ(parsed, c.ok);
        GError *error = nullptr;
        EXPECT_EQ(velto_layout_set_markup_with_error(layout, c.markup, -1, &error), c.ok);
        EXPECT_STREQ(velto_layout_get_text(layout), c.text);
        if (c.ok) {
            EXPECT_EQ(error, nullptr);
            EXPECT_EQ(velto_layout_get_attributes(layout) != nullptr, true);
        } else {
            ASSERT_NE(error, nullptr);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(error->domain, expected->domain);
            EXPECT_EQ(error->code, expected->code);
            EXPECT_STREQ(error->message, expected->message);
            EXPECT_EQ(velto_layout_get_attributes(layout), nullptr);
            // The same failure without a place for the error.
            EXPECT_FALSE(velto_layout_set_markup_with_error(layout, c.markup, -1, nullptr));
        }
        g_clear_error(&error);
        g_clear_error(&expected);
    }
    g_object_unref(layout);
}

} // namespace
