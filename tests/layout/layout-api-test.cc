// SPDX-License-Identifier: MIT
// Queries on laid-out text: metrics against HarfBuzz, lines and the
// iterator, positions and hit testing, the draw list, and the invariants
// of wrapping and ellipsizing.
#include "text/emoji.hh"
#include "layout-fixture.h"
#include "text/text.hh"

#include <hb-ot.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using velto::DrawList;
using velto::layout_draw_list;

// Lays out short texts in named fonts and compares the layout's answers with a second source:
// HarfBuzz, another layout, or offsets and widths worked out by hand. Layout happens on demand, so
// helpers that read impl->lines directly ask for the line count first. A test sets the fixture's
// context_ before it makes a layout, or announces a later change with
// velto_layout_context_changed. Lines, text and draw lists belong to the layout and are read
// before its g_object_unref. The later tests put emoji through the same path and check which font
// draws which character.
class LayoutApiTest : public LayoutTest {};

TEST_F(LayoutApiTest, HelloMatchesHarfBuzzAdvancesAndFontHeight)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "Hello");
    const DrawList &list = layout_draw_list(layout);
    // An ASSERT leaves the test when it fails, which matters here because the next line reads
    // runs[0].
    ASSERT_EQ(list.runs.size(), 1u);
    velto::Font *font = list.runs[0].font;
    EXPECT_EQ(font_family(font), "DejaVu Sans");
    EXPECT_NEAR(font->size_px, 16.0, 0.01); // 12 points at 96 dpi

    // Shapes the same word directly with the hb font the layout used, so both sides are in that
    // font's scale and the advances can be compared exactly. hb_shape needs a direction on the
    // buffer, which guess_segment_properties derives from the text.
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, "Hello", -1, 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font->hb, buffer, nullptr, 0);
    unsigned n = 0;
    hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &n);
    int advances = 0;
    for (unsigned i = 0; i < n; i++)
        advances += pos[i].x_advance;
    hb_buffer_destroy(buffer);

    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    EXPECT_EQ(logical.x, 0);
    EXPECT_EQ(logical.y, 0);
    EXPECT_EQ(logical.width, advances);
    EXPECT_EQ(logical.height, font->ascent + font->descent);
    EXPECT_EQ(velto_layout_get_baseline(layout), font->ascent);
    // Glyph origins: on the baseline, each one advance after the last.
    ASSERT_EQ(list.runs[0].glyphs.size(), 5u);
    EXPECT_EQ(list.runs[0].glyphs[0].x, 0);
    EXPECT_EQ(list.runs[0].glyphs[0].y, font->ascent);
    g_object_unref(layout);
}

TEST_F(LayoutApiTest, IteratorWalksLinesTopToBottom)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "one two three four five six seven");
    velto_layout_set_width(layout, 60 * VELTO_SCALE);
    int count = velto_layout_get_line_count(layout);
    // With more than two lines the loop below meets a first, a middle and a last line, so both
    // values of is_paragraph_start and at_last_line get tested.
    ASSERT_GT(count, 2);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    // last_baseline starts at -1 so that a first baseline of zero or more passes the greater-than
    // check, and next_start carries the byte at which the following line has to begin.
    int i = 0, last_baseline = -1, next_start = 0;
    do {
        VeltoLayoutLine *line = velto_layout_iter_get_line_readonly(iter);
        EXPECT_EQ(line, velto_layout_get_line_readonly(layout, i));
        EXPECT_EQ(line->layout, layout);
        // The lines of this single paragraph tile the text without gaps. If the first line were
        // "one two ", with start 0 and length 8, the second would have to start at 8, so the space
        // at a break counts in a line's length.
        EXPECT_EQ(line->start_index, next_start);
        EXPECT_EQ((bool) line->is_paragraph_start, i == 0);
        next_start = line->start_index + line->length;
        VeltoRectangle logical, line_logical;
        velto_layout_iter_get_line_extents(iter, nullptr, &logical);
        velto_layout_line_get_extents(line, nullptr, &line_logical);
        EXPECT_EQ(logical.width, line_logical.width);
        // The iterator gives extents in layout coordinates, while the line gives them relative to
        // its own baseline, where the top is negative. Subtracting the two leaves the baseline: a
        // top at 100 that is -80 for the line means a baseline at 180.
        EXPECT_EQ(velto_layout_iter_get_baseline(iter), logical.y - line_logical.y);
        EXPECT_GT(velto_layout_iter_get_baseline(iter), last_baseline);
        last_baseline = velto_layout_iter_get_baseline(iter);
        EXPECT_EQ((bool) velto_layout_iter_at_last_line(iter), i == count - 1);
        i++;
    } while (velto_layout_iter_next_line(iter));
    EXPECT_EQ(i, count);
    // Asking again at the end has to be refused again. The iterator is still used afterwards, to
    // check that a copy stands on the same line.
    EXPECT_FALSE(velto_layout_iter_next_line(iter));
    VeltoLayoutIter *copy = velto_layout_iter_copy(iter);
    EXPECT_EQ(velto_layout_iter_get_line_readonly(copy), velto_layout_iter_get_line_readonly(iter));
    velto_layout_iter_free(copy);
    velto_layout_iter_free(iter);
    // The valid indexes run from 0 to count - 1, and one step outside at either end yields null
    // instead of a line.
    EXPECT_EQ(velto_layout_get_line_readonly(layout, count), nullptr);
    EXPECT_EQ(velto_layout_get_line_readonly(layout, -1), nullptr);
    g_object_unref(layout);
}

// Every grapheme's rectangle leads back to it through hit testing.
TEST_F(LayoutApiTest, IndexToPosAndBackAcrossLinesAndDirections)
{
    struct Case {
        const char *text;
        int width;
    } cases[] = {
        {"plain latin text", -1},
        {"שלום עולם", -1},
        {"abc שלום 123 def", -1},
        {"wrapped words عربي متصل and more words", 80},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", c.text);
        // The -1 stands for no width at all, so it is passed unscaled; only real widths are turned
        // into layout units.
        velto_layout_set_width(layout, c.width < 0 ? -1 : c.width * VELTO_SCALE);
        // The offsets are taken from the layout's own copy of the text, which is the string that
        // index_to_pos and xy_to_index count bytes in.
        const char *text = velto_layout_get_text(layout);
        for (const char *p = text; *p; p = g_utf8_next_char(p)) {
            int index = (int) (p - text);
            if (*p == ' ')
                continue; // white space at a wrap hangs
            VeltoRectangle pos;
            velto_layout_index_to_pos(layout, index, &pos);
            // A zero width would put both probes below on the same point, and the quarter test
            // could no longer tell the leading half from the trailing one.
            ASSERT_NE(pos.width, 0) << index;
            int hit = -1, trailing = -1;
            // pos.x is the leading edge and the width is negative for right-to-left text, so one
            // formula serves both directions. With x 1000 and width 800 the probe is at 1200; with
            // x 1800 and width -800 it is at 1600, again a quarter in from the leading edge.
            EXPECT_TRUE(velto_layout_xy_to_index(layout, pos.x + pos.width / 4,
                                                 pos.y + pos.height / 2, &hit, &trailing));
            EXPECT_EQ(hit, index);
            EXPECT_EQ(trailing, 0);
            // Three quarters of the way along is the trailing half, so the same index comes back
            // with trailing 1. This holds for x 1800 and width -800 too, where the probe lands at
            // 1200.
            velto_layout_xy_to_index(layout, pos.x + pos.width * 3 / 4, pos.y + pos.height / 2,
                                     &hit, &trailing);
            EXPECT_EQ(hit, index);
            EXPECT_EQ(trailing, 1);
        }
        g_object_unref(layout);
    }
}

TEST_F(LayoutApiTest, RightToLeftPositionsRunFromTheRight)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "אבג");
    VeltoRectangle first, last;
    velto_layout_index_to_pos(layout, 0, &first);
    // Each Hebrew letter takes two bytes in UTF-8, so the three letters start at 0, 2 and 4, and
    // index 4 is the last of them.
    velto_layout_index_to_pos(layout, 4, &last);
    // The rectangle starts at the letter's leading edge, which is its right side here, and
    // therefore extends leftwards with a negative width.
    EXPECT_LT(first.width, 0);
    EXPECT_GT(first.x, last.x);
    int index = -1, trailing = -1;
    // A point beside the line returns false but still fills in the nearest position. The outputs
    // start at -1, so the checks below would notice if they were left alone.
    EXPECT_FALSE(
        velto_layout_xy_to_index(layout, -5 * VELTO_SCALE, 5 * VELTO_SCALE, &index, &trailing));
    EXPECT_EQ(index, 4); // left of the line is after the last letter
    EXPECT_EQ(trailing, 1);
    EXPECT_FALSE(
        velto_layout_xy_to_index(layout, 500 * VELTO_SCALE, 5 * VELTO_SCALE, &index, &trailing));
    // To the right of the line lies the start of a right-to-left text: the first letter, on its
    // leading side.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(trailing, 0);
    g_object_unref(layout);
}

TEST_F(LayoutApiTest, DrawListCarriesColoursDecorationsAndBoxes)
{
    VeltoLayout *layout = velto_layout_new(context_);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 12");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_markup(layout,
                            "<span foreground='#ff0000' underline='single'>red</span> "
                            "<span background='#00ff00'>bg</span> \xEE\x80\x80",
                            -1);
    const DrawList &list = layout_draw_list(layout);
    ASSERT_GE(list.runs.size(), 2u);
    EXPECT_TRUE(list.runs[0].paint.has_color);
    EXPECT_EQ(list.runs[0].paint.color.red, 0xffff);
    EXPECT_EQ(list.runs[0].paint.color.green, 0);
    // The second run begins after "red", where the foreground span has closed, so it must leave
    // the colour to whoever draws the list.
    EXPECT_FALSE(list.runs[1].paint.has_color);

    int baseline = velto_layout_get_baseline(layout);
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    int underlines = 0, boxes = 0;
    for (const auto &f : list.decorations) {
        if (f.kind == velto::FillKind::Underline) {
            underlines++;
            // y grows downwards, so an underline at or below the baseline has a y that is no
            // smaller.
            EXPECT_GE(f.rect.y, baseline);
            EXPECT_TRUE(f.paint.has_color); // the run's foreground
        }
        if (f.kind == velto::FillKind::UnknownBox)
            boxes++;
        EXPECT_GE(f.rect.x, 0);
        EXPECT_LE(f.rect.x + f.rect.width, logical.width);
        EXPECT_LE(f.rect.y + f.rect.height, logical.height);
    }
    EXPECT_EQ(underlines, 1);
    EXPECT_GT(boxes, 4); // the outline and the digits of E000
    EXPECT_EQ(velto_layout_get_unknown_glyphs_count(layout), 1);
    // The background covers the full height of the line, not just the letters it stands behind,
    // which is why its rectangle starts at 0 and is as high as the logical box.
    ASSERT_EQ(list.backgrounds.size(), 1u);
    EXPECT_EQ(list.backgrounds[0].rect.y, 0);
    EXPECT_EQ(list.backgrounds[0].rect.height, logical.height);
    EXPECT_EQ(list.backgrounds[0].paint.color.green, 0xffff);
    g_object_unref(layout);
}

// The ink of a positioned glyph, turned with its run, in layout units.
VeltoRectangle turned_glyph_ink(const velto::GlyphRun &run, const velto::PositionedGlyph &g)
{
    hb_glyph_extents_t e;
    // A glyph without extents or with no width, such as a space, gives an empty rectangle. The
    // caller drops those by testing for a width above zero.
    if (!hb_font_get_glyph_extents(run.font->hb, g.glyph, &e) || e.width == 0)
        return {0, 0, 0, 0};
    double c = std::cos(run.rotation), s = std::sin(run.rotation);
    // The limits start far outside any glyph's reach and the wrong way round, so the first corner
    // replaces all four.
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    // Turns the four corners and takes the box around them, since the turned top left corner need
    // not be the new top left. HarfBuzz measures y upwards and gives a negative height, so the
    // signs flip: y_bearing 700 and height -700 span -700 to 0 here. A quarter turn then takes the
    // corner (0, -700) to (700, 0).
    for (double px : {(double) e.x_bearing, (double) (e.x_bearing + e.width)})
        for (double py : {(double) -e.y_bearing, (double) (-e.y_bearing - e.height)}) {
            double rx = px * c - py * s, ry = px * s + py * c;
            x0 = std::min(x0, rx), x1 = std::max(x1, rx);
            y0 = std::min(y0, ry), y1 = std::max(y1, ry);
        }
    return {g.x + (int) std::floor(x0), g.y + (int) std::floor(y0), (int) std::ceil(x1 - x0),
            (int) std::ceil(y1 - y0)};
}

// The slack widens the outer box on all four sides. With slack 5, an outer box from 0 to 100 still
// contains an inner one from -5 to 105; with slack 0 the edges may touch but not cross.
bool contains(const VeltoRectangle &outer, const VeltoRectangle &inner, int slack)
{
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.width <= outer.x + outer.width + slack &&
           inner.y + inner.height <= outer.y + outer.height + slack;
}

// Under east and west the Han and kana glyphs are shaped top to bottom
// and turned a quarter: each must take its own advance along the line,
// stand centred on the baseline and stay inside the logical box, and
// the layout's ink must cover all of them, whatever the matrix.
TEST_F(LayoutApiTest, TurnedGlyphsKeepToTheirCellsOnTheLine)
{
    // Seven characters of three bytes each, so the string holds 21 bytes. The seven is the least
    // number of inked glyphs that the loop below asks for.
    const char *upright = "\xe7\xb8\xa6\xe6\x9b\xb8\xe3\x81\x8d\xe3\x81\xae"
                          "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // 縦書きの日本語
    const std::string mixed = std::string(upright) + " abc";
    struct Case {
        VeltoGravity gravity;
        int degrees;
        VeltoGravityHint hint;
        bool mixed_text;
    } cases[] = {
        {VELTO_GRAVITY_EAST, 0, VELTO_GRAVITY_HINT_NATURAL, false},
        {VELTO_GRAVITY_EAST, 0, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_EAST, 90, VELTO_GRAVITY_HINT_NATURAL, false},
        {VELTO_GRAVITY_EAST, 90, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_EAST, 180, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_EAST, 270, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_EAST, 0, VELTO_GRAVITY_HINT_STRONG, true},
        {VELTO_GRAVITY_WEST, 0, VELTO_GRAVITY_HINT_NATURAL, false},
        {VELTO_GRAVITY_WEST, 0, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_WEST, 90, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_WEST, 270, VELTO_GRAVITY_HINT_NATURAL, false},
        {VELTO_GRAVITY_WEST, 270, VELTO_GRAVITY_HINT_LINE, true},
        {VELTO_GRAVITY_NORTH, 0, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_NORTH, 180, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_AUTO, 90, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_AUTO, 180, VELTO_GRAVITY_HINT_NATURAL, true},
        {VELTO_GRAVITY_AUTO, 270, VELTO_GRAVITY_HINT_NATURAL, false},
        {VELTO_GRAVITY_AUTO, 270, VELTO_GRAVITY_HINT_NATURAL, true},
    };
    const int px = VELTO_SCALE;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "gravity " << c.gravity << " rotate " << c.degrees
                                        << " hint " << c.hint << (c.mixed_text ? " mixed" : ""));
        // The matrix, gravity and hint are all set again for each case, since the context outlives
        // the loop body and would otherwise carry the previous case's values over. They are set
        // before make_layout, so the new layout sees them from the start.
        VeltoMatrix m = VELTO_MATRIX_INIT;
        velto_matrix_rotate(&m, c.degrees);
        velto_context_set_matrix(context_, &m);
        velto_context_set_base_gravity(context_, c.gravity);
        velto_context_set_gravity_hint(context_, c.hint);
        VeltoLayout *layout = make_layout("DejaVu Sans 24", c.mixed_text ? mixed.c_str() : upright);
        VeltoRectangle ink, logical;
        velto_layout_get_extents(layout, &ink, &logical);
        const int baseline = velto_layout_get_baseline(layout);
        // The context's answer can differ from c.gravity: for the AUTO cases it follows from the
        // rotation. The check on vertical glyphs therefore goes by the resolved value.
        const VeltoGravity resolved = velto_context_get_gravity(context_);

        struct Placed {
            VeltoRectangle ink;
            bool vertical;
        };
        // Gathers the inked glyphs of all runs into one list, because neighbours on the line may
        // come from different runs and fonts.
        std::vector<Placed> glyphs;
        for (const auto &run : layout_draw_list(layout).runs)
            for (const auto &g : run.glyphs) {
                VeltoRectangle r = turned_glyph_ink(run, g);
                if (r.width > 0)
                    glyphs.push_back({r, run.font->vertical});
            }
        // Without this floor a draw list that came back empty would pass the loops below, as there
        // would be nothing to check.
        ASSERT_GE(glyphs.size(), 7u);

        int vertical = 0;
        for (const auto &g : glyphs) {
            EXPECT_TRUE(contains(ink, g.ink, 0))
                << "glyph ink " << g.ink.x << "," << g.ink.y << " " << g.ink.width << "x"
                << g.ink.height << " outside the layout's ink";
            // The logical box gets one pixel of slack, unlike the ink box above, which has to
            // cover the glyphs exactly.
            EXPECT_TRUE(contains(logical, g.ink, px))
                << "glyph ink " << g.ink.x << "," << g.ink.y << " " << g.ink.width << "x"
                << g.ink.height << " outside the logical box";
            if (!g.vertical)
                continue;
            vertical++;
            // The centre is the top plus half the height: ink from y 10 with height 40 has its
            // middle at 30. Glyphs from a horizontal font skip this check, as they stand on the
            // baseline.
            int middle = g.ink.y + g.ink.height / 2;
            EXPECT_NEAR(middle, baseline, 2 * px) << "turned glyph not centred on the baseline";
        }
        // Vertical fonts must turn up exactly when the gravity is a vertical one, so the check
        // fails both when they are absent under east or west and when they are used under north.
        EXPECT_EQ(vertical > 0, VELTO_GRAVITY_IS_VERTICAL(resolved));
        // Ordered by left edge, it is enough to compare neighbours. The order of the runs in the
        // draw list then does not matter.
        std::sort(glyphs.begin(), glyphs.end(),
                  [](const Placed &a, const Placed &b) { return a.ink.x < b.ink.x; });
        // A right edge may touch the next left edge but not pass it. Were the turned glyphs
        // advanced by the wrong measure, they would run into one another here.
        for (size_t i = 1; i < glyphs.size(); i++)
            EXPECT_LE(glyphs[i - 1].ink.x + glyphs[i - 1].ink.width, glyphs[i].ink.x)
                << "glyphs " << i - 1 << " and " << i << " overlap along the line";
        g_object_unref(layout);
    }
}

TEST_F(LayoutApiTest, EllipsizedLinesNeverExceedTheWidth)
{
    const char *text = "Ellipsize مرحبا بالعالم this rather long 中文 line of text";
    for (int mode : {VELTO_ELLIPSIZE_START, VELTO_ELLIPSIZE_MIDDLE, VELTO_ELLIPSIZE_END}) {
        // The widths go from a single pixel, where a 16 pixel font has no room for any letter, up
        // to 140, which the whole text still overruns. So each combination has to be ellipsized.
        for (int width : {1, 10, 30, 75, 140}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " width " << width);
            VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
            velto_layout_set_width(layout, width * VELTO_SCALE);
            velto_layout_set_ellipsize(layout, (VeltoEllipsizeMode) mode);
            // No height is set, and the text still has to stay on one line at this width:
            // ellipsizing takes the place of wrapping.
            ASSERT_EQ(velto_layout_get_line_count(layout), 1);
            EXPECT_TRUE(velto_layout_is_ellipsized(layout));
            VeltoRectangle logical;
            velto_layout_get_extents(layout, nullptr, &logical);
            EXPECT_LE(logical.width, width * VELTO_SCALE);
            g_object_unref(layout);
        }
    }
}

TEST_F(LayoutApiTest, WrappedLinesFitUnlessOneWordIsTooLong)
{
    std::string text;
    // One word in seven is Arabic, beginning with the first, so lines mix directions throughout.
    // The Arabic word and its space take 11 bytes and "word " takes 5; 286 of the one and 1714 of
    // the other make 11716 bytes.
    for (int i = 0; i < 2000; i++)
        text += i % 7 ? "word " : "مرحبا ";
    VeltoLayout *layout = make_layout("DejaVu Sans 12", text.c_str());
    velto_layout_set_width(layout, 100 * VELTO_SCALE);
    int count = velto_layout_get_line_count(layout);
    EXPECT_GT(count, 200);
    int covered = 0;
    for (int i = 0; i < count; i++) {
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, i);
        // covered is the sum of the lengths so far, so this fails on a gap as well as on an
        // overlap between lines.
        EXPECT_EQ(line->start_index, covered);
        covered += line->length;
        VeltoRectangle logical;
        velto_layout_line_get_extents(line, nullptr, &logical);
        // Only the trailing space may hang past the width.
        EXPECT_LE(logical.width, 110 * VELTO_SCALE);
    }
    // The loop proves that the lines join up; this proves that they also reach the end of the
    // text.
    EXPECT_EQ(covered, (int) text.size());
    g_object_unref(layout);
}

// Cutting shaped items into lines keeps each glyph once, in its place:
// the lines' glyphs, read in logical order, are the unwrapped line's.
TEST_F(LayoutApiTest, WrappingCutsTheShapedItemsWithoutLosingGlyphs)
{
    struct Case {
        const char *text;
        bool rtl_base;
    } cases[] = {
        {"one two three four five six seven eight nine ten eleven twelve", false},
        {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9"
         "\xd8\xa7\xd9\x84\xd9\x85 \xd9\x83\xd9\x8a\xd9\x81 \xd8\xa7\xd9\x84\xd8\xad"
         "\xd8\xa7\xd9\x84 \xd8\xa7\xd9\x84\xd9\x8a\xd9\x88\xd9\x85 \xd9\x85\xd8\xb1"
         "\xd8\xad\xd8\xa8\xd8\xa7",
         true},
        {"mixed \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d text "
         "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97 and more words at the end",
         false},
    };
    // (cluster, glyph) pairs of every line, sorted into logical order.
    auto glyphs_of = [](VeltoLayout *layout) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // Reading impl->lines does not start a layout by itself, so the count is asked for first
        // and its result is dropped.
        velto_layout_get_line_count(layout); // lays it out
        for (const auto &line : layout->impl->lines)
            for (const auto &run : line->runs)
                for (const auto &g : run.glyphs)
                    out.push_back({g.cluster, g.glyph});
        // The sort has to be stable: glyphs that share a cluster compare equal, and they must keep
        // the order in which the shaper put them. Across clusters it undoes the visual order of
        // right-to-left runs, so that lines and whole text can be compared entry by entry.
        std::stable_sort(out.begin(), out.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        return out;
    };
    for (const auto &c : cases) {
        // The base direction decides the order of runs on a line. It is set before both the whole
        // and the wrapped layout are made, so the two are built under the same one.
        velto_context_set_base_dir(context_,
                                   c.rtl_base ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);
        VeltoLayout *whole = make_layout("DejaVu Sans 12", c.text);
        const auto expected = glyphs_of(whole);
        for (int width : {30, 60, 90, 150}) {
            SCOPED_TRACE(testing::Message() << c.text << " width " << width);
            VeltoLayout *wrapped = make_layout("DejaVu Sans 12", c.text);
            velto_layout_set_width(wrapped, width * VELTO_SCALE);
            // If the text still fitted on one line, the comparison below would hold without a
            // single cut having been made.
            ASSERT_GT(velto_layout_get_line_count(wrapped), 1);
            auto got = glyphs_of(wrapped);
            // The sizes have to agree before the loop, which indexes expected by positions in got.
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); i++) {
                EXPECT_EQ(got[i].first, expected[i].first) << i;
                EXPECT_EQ(got[i].second, expected[i].second) << i;
            }
            g_object_unref(wrapped);
        }
        g_object_unref(whole);
    }
}

// A break inside a ligature (a cluster HarfBuzz would have to undo)
// reshapes both pieces: each line then has the glyphs its text has alone.
TEST_F(LayoutApiTest, BreaksInsideLigaturesReshapeThePieces)
{
    const char *text = "office affine waffle";
    // The glyphs of the line's text before byte end, in visual order.
    auto glyph_ids = [](VeltoLayout *layout, int line_index, int end) {
        std::vector<uint32_t> ids;
        // Makes sure the lines exist before line_index is used on them.
        velto_layout_get_line_count(layout); // lays it out
        for (const auto &run : layout->impl->lines[line_index]->runs)
            for (const auto &g : run.glyphs)
                if ((int) g.cluster < end)
                    ids.push_back(g.glyph);
        return ids;
    };
    VeltoLayout *whole = make_layout("DejaVu Sans 12", text);
    // Less the two spaces, which hang at the breaks.
    const size_t unwrapped = glyph_ids(whole, 0, (int) strlen(text)).size() - 2;
    g_object_unref(whole);
    for (int width : {8, 12}) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
        // Hyphens at the breaks would add glyphs of their own.
        VeltoAttrList *attrs = velto_attr_list_new();
        // FALSE turns inserted hyphens off for the whole text.
        velto_attr_list_insert(attrs, velto_attr_insert_hyphens_new(FALSE));
        velto_layout_set_attributes(layout, attrs);
        velto_attr_list_unref(attrs);
        // Eight and twelve pixels are narrower than an ffi ligature in this 16 pixel font, and
        // wrapping by character permits a break within it. Whole, "office" is the four glyphs o,
        // ffi, c and e; cut between the letters of the ligature, it needs more.
        velto_layout_set_width(layout, width * VELTO_SCALE);
        velto_layout_set_wrap(layout, VELTO_WRAP_CHAR);
        size_t total = 0;
        for (int i = 0; i < velto_layout_get_line_count(layout); i++) {
            VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, i);
            // Takes the line's bytes out of the original text, so that the same piece can be laid
            // out with nothing around it to influence its shaping.
            std::string piece(text + line->start_index, line->length);
            // The space at a break stays in the line's length, but the lone piece should hold only
            // the word part. A line of nothing but spaces leaves an empty piece, for which both
            // glyph lists are empty.
            while (!piece.empty() && piece.back() == ' ')
                piece.pop_back();
            VeltoLayout *alone = make_layout("DejaVu Sans 12", piece.c_str());
            // Clusters in impl->lines count from the start of the whole text, so the limit for
            // this line is its start plus the piece's size. In the lone layout the same text
            // starts at 0.
            auto got = glyph_ids(layout, i, line->start_index + (int) piece.size());
            EXPECT_EQ(got, glyph_ids(alone, 0, (int) piece.size()))
                << "line " << i << " \"" << piece << "\"";
            total += got.size();
            g_object_unref(alone);
        }
        // A break fell inside a ligature: the pieces have more glyphs.
        EXPECT_GT(total, unwrapped);
        g_object_unref(layout);
    }
}

// Settings at the ends of their ranges lay out without overflow (the
// sanitizer build checks the arithmetic) and keep their meaning.
TEST_F(LayoutApiTest, ExtremeSettingsLayOut)
{
    // Lines of this font and text are longer than an int can count.
    const char *huge = "DejaVu Sans 90000px";
    // INT_MIN has no positive counterpart in int, so changing its sign overflows; as a height or
    // an indent it exposes arithmetic that does so. INT_MAX does the same for sums, where adding 1
    // is already too much.
    struct Case {
        const char *font;
        int width, height, indent;
        VeltoEllipsizeMode ellipsize;
        int lines; // expected line count, -1: any
    } cases[] = {
        {"DejaVu Sans 12", 100 * VELTO_SCALE, INT_MIN, 0, VELTO_ELLIPSIZE_END, -1},
        {"DejaVu Sans 12", 100 * VELTO_SCALE, -1, INT_MIN, VELTO_ELLIPSIZE_NONE, -1},
        {"DejaVu Sans 12", 100 * VELTO_SCALE, -1, INT_MAX, VELTO_ELLIPSIZE_NONE, -1},
        {"DejaVu Sans 12", 100 * VELTO_SCALE, INT_MAX, INT_MIN, VELTO_ELLIPSIZE_MIDDLE, -1},
        {"DejaVu Sans 12", INT_MAX, INT_MIN, INT_MIN, VELTO_ELLIPSIZE_START, 1},
        {"DejaVu Sans 12", 0, 0, 0, VELTO_ELLIPSIZE_END, 1},
        {huge, -1, -1, INT_MAX, VELTO_ELLIPSIZE_NONE, 1},
        {huge, INT_MAX, -1, INT_MIN, VELTO_ELLIPSIZE_NONE, -1},
        {huge, INT_MAX, INT_MAX, 0, VELTO_ELLIPSIZE_END, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.font << " " << c.width << " " << c.height << " " << c.indent);
        VeltoLayout *layout = make_layout(c.font, "one two three four five six seven");
        // Justifying is switched on so that the distribution of leftover space also runs with
        // these widths and indents.
        velto_layout_set_justify(layout, TRUE);
        velto_layout_set_width(layout, c.width);
        velto_layout_set_height(layout, c.height);
        velto_layout_set_indent(layout, c.indent);
        velto_layout_set_ellipsize(layout, c.ellipsize);
        int count = velto_layout_get_line_count(layout);
        EXPECT_GE(count, 1);
        if (c.lines >= 0) {
            EXPECT_EQ(count, c.lines);
        }
        VeltoRectangle ink, logical;
        velto_layout_get_extents(layout, &ink, &logical);
        EXPECT_GE(logical.width, 0);
        EXPECT_GT(logical.height, 0);
        int index = -1, trailing = -1;
        // A point at the far corner of the int range still has to map to a position in the text.
        // The return value is not looked at, since the point may lie outside.
        velto_layout_xy_to_index(layout, INT_MIN, INT_MAX, &index, &trailing);
        EXPECT_GE(index, 0);
        VeltoRectangle pos;
        // Byte 30 is the "v" of "seven", near the far end of the text, where the position is
        // largest. This call and the draw list are made for their arithmetic; their results are
        // not compared.
        velto_layout_index_to_pos(layout, 30, &pos);
        layout_draw_list(layout);
        g_object_unref(layout);
    }
}

TEST_F(LayoutApiTest, ChangesLayOutAgain)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "abc");
    int w1, h1, w2, h2;
    velto_layout_get_size(layout, &w1, &h1);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 24");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_get_size(layout, &w2, &h2);
    // Twice the point size gives twice the width, up to one pixel for rounding of the advances. A
    // stale layout would still return w1.
    EXPECT_NEAR(w2, 2 * w1, VELTO_SCALE);
    EXPECT_GT(h2, h1 * 3 / 2);

    velto_layout_set_text(layout, "\xd7\x90 (1)", -1); // neutral-heavy, first strong is Hebrew
    // The line is fetched anew after each change, since a pointer taken earlier would belong to
    // the previous layout.
    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0)->resolved_dir, VELTO_DIRECTION_RTL);
    // With automatic direction off, the Hebrew letter no longer decides, and the context's base
    // direction does, which is left to right at this point.
    velto_layout_set_auto_dir(layout, FALSE);
    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0)->resolved_dir, VELTO_DIRECTION_LTR);
    velto_context_set_base_dir(context_, VELTO_DIRECTION_RTL);
    // Changing the context leaves the layout unaware of it; this call tells the layout that what
    // it computed is out of date.
    velto_layout_context_changed(layout);
    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0)->resolved_dir, VELTO_DIRECTION_RTL);
    g_object_unref(layout);
}

// Given a length, a NUL is a control character: a hex box like U+0001's,
// one byte of the text, and what follows it is laid out too.
TEST_F(LayoutApiTest, NulWithinTheLengthIsAHexBox)
{
    VeltoLayout *nul = make_layout("DejaVu Sans 12", "");
    // The length of 5 takes in a, b, the NUL, c and d, so the text goes on past the point where a
    // C string would stop.
    velto_layout_set_text(nul, "ab\0cd", 5);
    // The literal is split because a hex escape takes as many hex digits as follow it: written in
    // one piece, "\x01cd" would swallow the c and the d.
    VeltoLayout *control = make_layout("DejaVu Sans 12", "ab\x01"
                                                         "cd");
    VeltoLayout *cut = make_layout("DejaVu Sans 12", "ab");

    EXPECT_EQ(velto_layout_get_line_readonly(nul, 0)->length, 5);
    EXPECT_EQ(velto_layout_get_unknown_glyphs_count(nul), 1);
    int nul_width, control_width, cut_width;
    velto_layout_get_size(nul, &nul_width, nullptr);
    velto_layout_get_size(control, &control_width, nullptr);
    velto_layout_get_size(cut, &cut_width, nullptr);
    EXPECT_EQ(nul_width, control_width);
    VeltoRectangle d;
    // Index 4 is the d, after two letters, the one-byte NUL and the c. Its position must lie
    // beyond the width of "ab" alone, which shows that the box and the c take up room before it.
    velto_layout_index_to_pos(nul, 4, &d);
    EXPECT_GT(d.x, cut_width);

    // Without a length the text ends at the NUL.
    velto_layout_set_text(nul, "ab\0cd", -1);
    velto_layout_get_size(nul, &nul_width, nullptr);
    EXPECT_EQ(nul_width, cut_width);
    g_object_unref(nul);
    g_object_unref(control);
    g_object_unref(cut);
}

// A GLib log handler that counts messages through its user data and drops their text. It ignores
// the level, so whatever reaches the default handler meanwhile is counted.
void count_warning(const gchar *, GLogLevelFlags, const gchar *, gpointer data)
{
    ++*(int *) data;
}

TEST_F(LayoutApiTest, InvalidMarkupGivesEmptyTextAndAWarning)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "old text");
    int warnings = 0;
    // The default handler is shared by the whole process, so it is swapped just for the one call
    // and put back before the expectations run. The pointer to the local counter is thereby gone
    // from GLib before the function returns.
    GLogFunc old = g_log_set_default_handler(count_warning, &warnings);
    velto_layout_set_markup(layout, "<b>unclosed", -1);
    g_log_set_default_handler(old, nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_STREQ(velto_layout_get_text(layout), "");
    // Text that has become empty still makes one line, with no width but with the height of the
    // font, so a caller can place a cursor in it.
    EXPECT_EQ(velto_layout_get_line_count(layout), 1);
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    EXPECT_EQ(logical.width, 0);
    EXPECT_GT(logical.height, 0);
    g_object_unref(layout);
}

// Each byte that is not part of valid UTF-8 becomes U+FFFD, wherever it
// falls among runs of ASCII; NUL within an explicit length stays.
TEST_F(LayoutApiTest, TextIsCleanedByteByByte)
{
    // U+FFFD in UTF-8, three bytes long, so cleaning makes the text grow: the two stray bytes of a
    // truncated sequence become six.
    const std::string R = "\xEF\xBF\xBD";
    // The \xff stands once as the eighth byte and once as the ninth, to try both sides of an
    // eight-byte boundary. The overlong, surrogate and too high sequences are rejected as a whole,
    // which leaves one replacement per byte: two, three and four. The 30 in the last row includes
    // the literal's own closing NUL, so that text ends in a NUL that counts.
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain ascii text, longer than a word", "plain ascii text, longer than a word"},
        {"abcdefg\xff", "abcdefg" + R},
        {"abcdefgh\xff"
         "abcdefgh",
         "abcdefgh" + R + "abcdefgh"},
        {"\xc3\xa9t\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x98\x80",
         "\xc3\xa9t\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x98\x80"},
        {"truncated \xe2\x80", "truncated " + R + R},
        {"\xc0\xaf overlong", R + R + " overlong"},
        {"\xed\xa0\x80 surrogate", R + R + R + " surrogate"},
        {"\xf4\x90\x80\x80 too high", R + R + R + R + " too high"},
        {"lone \x80\xbf continuation", "lone " + R + R + " continuation"},
        {std::string("nul\0inside, and more after it", 30),
         std::string("nul\0inside, and more after it", 30)},
    };
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "");
    for (const auto &c : cases) {
        velto_layout_set_text(layout, c.in.data(), (int) c.in.size());
        const char *text = velto_layout_get_text(layout);
        // The string is built with an explicit length, since comparing C strings would stop at the
        // NUL in the last case. The line after it checks that the text ends there and nothing is
        // left over from a longer one.
        EXPECT_EQ(std::string(text, c.out.size()), c.out) << c.in;
        EXPECT_EQ(text[c.out.size()], '\0') << c.in;
    }
    g_object_unref(layout);
}

TEST_F(LayoutApiTest, SettersReadBack)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "x");
    EXPECT_EQ(velto_layout_get_width(layout), -1);
    EXPECT_EQ(velto_layout_get_height(layout), -1);
    EXPECT_TRUE(velto_layout_get_auto_dir(layout));
    // 5000 and -13652 are not whole pixels, so a setter that rounded would be noticed, and the
    // height of -3 has to come back with its sign.
    velto_layout_set_width(layout, 5000);
    velto_layout_set_height(layout, -3);
    velto_layout_set_indent(layout, -13652);
    velto_layout_set_alignment(layout, VELTO_ALIGN_RIGHT);
    velto_layout_set_wrap(layout, VELTO_WRAP_WORD_CHAR);
    velto_layout_set_ellipsize(layout, VELTO_ELLIPSIZE_MIDDLE);
    velto_layout_set_justify(layout, TRUE);
    velto_layout_set_single_paragraph_mode(layout, TRUE);
    EXPECT_EQ(velto_layout_get_width(layout), 5000);
    EXPECT_EQ(velto_layout_get_height(layout), -3);
    EXPECT_EQ(velto_layout_get_indent(layout), -13652);
    EXPECT_EQ(velto_layout_get_alignment(layout), VELTO_ALIGN_RIGHT);
    EXPECT_EQ(velto_layout_get_wrap(layout), VELTO_WRAP_WORD_CHAR);
    EXPECT_EQ(velto_layout_get_ellipsize(layout), VELTO_ELLIPSIZE_MIDDLE);
    EXPECT_TRUE(velto_layout_get_justify(layout));
    EXPECT_TRUE(velto_layout_get_single_paragraph_mode(layout));
    EXPECT_EQ(velto_layout_get_context(layout), context_);
    g_object_unref(layout);
}

// A layout breaks each paragraph by itself; joined, its log attrs are
// those of the whole text at once, every field (what ends a paragraph,
// a sentence or a grapheme included).
TEST_F(LayoutApiTest, LayoutLogAttrsAreThoseOfTheWholeText)
{
    const char *texts[] = {
        "Hi. You\nNext one.\r\nLast e\u0301 \U0001F1EB\U0001F1F7\u2029x",
        "\U0001F469\u200D\U0001F4BB\n\n \u0915\u093F.\rab\vcd",
        "\n",
        "",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
        int n = 0;
        const VeltoLogAttr *got = velto_layout_get_log_attrs_readonly(layout, &n);
        // The attributes describe the positions between characters and at both ends, one more than
        // there are characters. The text "\n" has two entries and the empty text has one.
        std::vector<VeltoLogAttr> whole(size_t(g_utf8_strlen(text, -1)) + 1);
        velto_get_log_attrs(text, -1, 0, velto_context_get_language(context_), whole.data(),
                            (int) whole.size());
        ASSERT_EQ(n, (int) whole.size());
        // Comparing the raw bytes covers all the flags at once, and the failure message gives the
        // position whose flags differ.
        for (int i = 0; i < n; i++)
            EXPECT_EQ(memcmp(&got[i], &whole[size_t(i)], sizeof(VeltoLogAttr)), 0) << "entry " << i;
        g_object_unref(layout);
    }
}

// set_text replaces what markup set, text and attributes alike, even when
// the text stays the same; a list the caller set with set_attributes stays.
// Each row runs its steps on one layout and says whether "bold" ends up
// bold (the layout as wide as with the bold list) and whether the layout
// still has attributes.
TEST_F(LayoutApiTest, SetTextDropsTheAttributesOfMarkupOnly)
{
    enum Step {
        Markup,
        BoldList,
        Text,
        SameList
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        bool bold, has_attrs;
    } cases[] = {
        {"markup, then its text", {Markup, Text}, false, false},
        {"markup alone", {Markup}, true, true},
        {"a list, then text", {BoldList, Text}, true, true},
        {"markup, a list, then text", {Markup, BoldList, Text}, true, true},
        {"a list, markup, then text", {BoldList, Markup, Text}, false, false},
        {"markup, text, then a list", {Markup, Text, BoldList}, true, true},
        {"markup, its own list set again, then text", {Markup, SameList, Text}, true, true},
    };
    const char *text = "bold plain";
    auto width_of = [&](VeltoLayout *l) {
        int w = 0;
        velto_layout_get_size(l, &w, nullptr);
        return w;
    };
    VeltoLayout *plain = make_layout("DejaVu Sans 12", text);
    VeltoLayout *bold = markup_layout("DejaVu Sans 12", "<b>bold</b> plain");
    const int plain_width = width_of(plain), bold_width = width_of(bold);
    // The widths stand in for the weight from here on, which works only if bold really comes out
    // wider.
    ASSERT_GT(bold_width, plain_width);
    for (const Case &c : cases) {
        VeltoLayout *layout = make_layout("DejaVu Sans 12", "");
        for (Step step : c.steps) {
            if (step == Markup) {
                velto_layout_set_markup(layout, "<b>bold</b> plain", -1);
            } else if (step == Text) {
                velto_layout_set_text(layout, text, -1);
            } else if (step == SameList) {
                // The test takes a reference of its own, so the list stays alive while the layout
                // exchanges it for itself. Setting it by hand turns the list that came from markup
                // into the caller's, which is why a later set_text keeps it.
                VeltoAttrList *own = velto_attr_list_ref(velto_layout_get_attributes(layout));
                velto_layout_set_attributes(layout, own);
                velto_attr_list_unref(own);
            } else {
                VeltoAttrList *list = velto_attr_list_new();
                VeltoAttribute *a = velto_attr_weight_new(VELTO_WEIGHT_BOLD);
                // The range is in bytes with the end left out, so 0 to 4 covers "bold" just as the
                // markup's b element does, and the widths can match exactly.
                a->start_index = 0;
                a->end_index = 4;
                velto_attr_list_insert(list, a);
                velto_layout_set_attributes(layout, list);
                velto_attr_list_unref(list);
            }
        }
        EXPECT_STREQ(velto_layout_get_text(layout), text) << c.name;
        EXPECT_EQ(width_of(layout), c.bold ? bold_width : plain_width) << c.name;
        EXPECT_EQ(velto_layout_get_attributes(layout) != nullptr, c.has_attrs) << c.name;
        g_object_unref(layout);
    }
    g_object_unref(plain);
    g_object_unref(bold);
}

} // namespace

// ------------------------------------------------------------------ emoji

struct EmojiCase {
    const char *text;
    int clusters;      // grapheme clusters (cursor positions between the ends)
    // Counts glyphs, not characters: a flag is two characters but one glyph, and a space drawn
    // from the colour font counts too.
    int colour_glyphs; // glyphs from the colour emoji font
    const char *fonts; // the families of the runs, in order
};

class EmojiLayoutTest : public LayoutTest {
protected:
    // Families of the runs joined by ",", and the glyphs of colour fonts.
    std::string fonts_of(VeltoLayout *layout, int *colour)
    {
        std::string out;
        *colour = 0;
        for (const velto::GlyphRun &run : layout_draw_list(layout).runs) {
            std::string family = font_family(run.font);
            // Takes the last family in the list and adds the new one only if it differs, so
            // neighbouring runs of one font appear once. With no comma in out, rfind gives npos,
            // and adding 1 wraps it to 0, which makes the substring the whole of out.
            if (out.empty() || out.substr(out.rfind(',') + 1) != family)
                out += (out.empty() ? "" : ",") + family;
            if (run.font->color)
                *colour += (int) run.glyphs.size();
        }
        return out;
    }
};

// Segmentation alone: each sequence as "start-end" in characters, E for
// emoji presentation and T for text.
TEST(EmojiSequences, SegmentationFindsEveryKind)
{
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"abc", ""},
        {"a1#*", "1-2T 2-3T 3-4T"},
        {"\u00A9 \u00A9\uFE0F \u2194\uFE0E \u2194", "0-1T 2-4E 5-7T 8-9T"},
        {"\U0001F600\uFE0E\U0001F600", "0-2T 2-3E"},
        {"1\uFE0F\u20E3#\u20E3", "0-3E 3-5E"},           // keycaps
        {"\U0001F1EB\U0001F1F7\U0001F1EB", "0-2E 2-3E"}, // a flag, a lone indicator
        {"\U0001F44D\U0001F3FD\U0001F3FD", "0-2E 2-3E"}, // modifier, lone modifier
        {"a\U0001F3FD", "1-2E"},                         // no base: alone
        {"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", "0-7E"},
        {"\U0001F3F4\U000E0067x", "0-1E"},                      // unterminated tags
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "0-5E"}, // ZWJ chain
        {"\u2764\u200D\U0001F525", "0-3E"},                     // text base in a chain
        {"\U0001F468\u200D", "0-1E"},                           // dangling joiner
        {"\U0001F469\U0001F3FD\u200D\U0001F4BB x", "0-4E"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<gunichar> chars;
        // Decodes to whole characters first, so the ranges in the table count characters and not
        // bytes.
        velto::utf8_decode(c.text, -1, chars, nullptr);
        std::vector<velto::EmojiSequence> seqs;
        velto::emoji_sequences(chars.data(), (int) chars.size(), seqs);
        std::string got;
        // Writes the ranges as in the table, with the end left out. A thumb with two skin tones
        // gives "0-2E 2-3E": the first tone belongs to the thumb and the second stands alone.
        for (const auto &q : seqs)
            got += (got.empty() ? "" : " ") + std::to_string(q.start) + "-" +
                   std::to_string(q.end) +
                   (q.presentation == velto::EmojiPresentation::Emoji ? "E" : "T");
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(EmojiLayoutTest, SequencesAreOneClusterInOneFont)
{
    const EmojiCase cases[] = {
        {"😀", 1, 1, "Noto Color Emoji"},
        {"👍🏽", 1, 1, "Noto Color Emoji"},                     // modifier sequence
        {"🇫🇷", 1, 1, "Noto Color Emoji"},                           // flag
        {"👨‍👩‍👧", 1, 1, "Noto Color Emoji"},           // ZWJ chain
        {"❤️", 1, 1, "Noto Color Emoji"},                       // text default + U+FE0F
        {"1️⃣", 1, 1, "Noto Color Emoji"},                      // keycap
        {"🏴󠁧󠁢󠁳󠁣󠁴󠁿", 1, 1, "Noto Color Emoji"}, // tag sequence
        {"©", 1, 0, "DejaVu Sans"},                                 // text default
        {"©️", 1, 1, "Noto Color Emoji"},
        {"↔︎", 1, 0, "DejaVu Sans"}, // U+FE0E
        {"a1#", 3, 0, "DejaVu Sans"},
        {"😀1", 2, 1, "Noto Color Emoji,DejaVu Sans"}, // the digit leaves the colour font
        {"Emoji: 😀👍🏽🇫🇷👨‍👩‍👧 ❤️ text", 18, 5,
         "DejaVu Sans,Noto Color Emoji,DejaVu Sans,Noto Color Emoji,DejaVu Sans"},
    };
    for (const EmojiCase &c : cases) {
        SCOPED_TRACE(c.text);
        VeltoLayout *layout = make_layout("Sans 24", c.text);
        int colour = 0;
        EXPECT_EQ(fonts_of(layout, &colour), c.fonts);
        EXPECT_EQ(colour, c.colour_glyphs);
        EXPECT_EQ(velto_layout_get_unknown_glyphs_count(layout), 0);
        int n = g_utf8_strlen(c.text, -1);
        // One entry more than there are characters, for the position after the last one.
        std::vector<VeltoLogAttr> attrs(n + 1);
        velto_get_log_attrs(c.text, -1, 0, nullptr, attrs.data(), n + 1);
        int clusters = 0;
        // Starts at 1 because position 0 lies before the first cluster; each later cursor position
        // closes one. The family has five characters, of which only position 5 is a cursor
        // position, so it counts as one cluster. "a1#" has three.
        for (int i = 1; i <= n; i++)
            clusters += attrs[i].is_cursor_position;
        EXPECT_EQ(clusters, c.clusters);
        g_object_unref(layout);
    }
}

// Emoji texts in three text fonts, each named alone and with the emoji
// font after it: the characters between sequences (spaces, digits,
// punctuation) keep the text font's advances whichever list names them,
// and every emoji presentation sequence (keycaps, flags, modifier, tag and
// ZWJ sequences) is one colour glyph.
TEST_F(EmojiLayoutTest, TextAroundSequencesKeepsTheTextFont)
{
    const char *texts[] = {
        "😀 x",
        "a 😀 b, 1️⃣ 2 #️⃣ 3 *️⃣ 4 😀.",
        "👍🏽 5 🇫🇷 6 👨‍👩‍👧 7 🏴󠁧󠁢󠁳󠁣󠁴󠁿 8",
        "❤️ 9 😀😀 (10) 👩🏽‍💻!",
    };
    // The advance of the character at byte of layout.
    auto advance = [](VeltoLayout *layout, int byte) {
        VeltoRectangle pos;
        velto_layout_index_to_pos(layout, byte, &pos);
        return pos.width;
    };
    for (const char *family : {"DejaVu Sans", "Noto Sans", "Inter"}) {
        for (const char *text : texts) {
            SCOPED_TRACE(std::string(family) + ": " + text);
            std::vector<gunichar> chars;
            std::vector<int> bytes;
            for (const char *c = text; *c; c = g_utf8_next_char(c)) {
                chars.push_back(g_utf8_get_char(c));
                bytes.push_back((int) (c - text));
            }
            // The end of the text is added as a last offset, so that bytes[i + 1] is the end of
            // character i even for the final one.
            bytes.push_back((int) strlen(text));
            std::vector<velto::EmojiSequence> seqs;
            velto::emoji_sequences(chars.data(), (int) chars.size(), seqs, false);
            // Maps a character to the number of its sequence, with -1 for those outside, so the
            // glyph loop can look it up directly.
            std::vector<int> in_sequence(chars.size(), -1);
            for (size_t q = 0; q < seqs.size(); q++)
                for (int i = seqs[q].start; i < seqs[q].end; i++)
                    in_sequence[i] = (int) q;

            VeltoLayout *alone = make_layout((std::string(family) + " 24px").c_str(), text);
            VeltoLayout *listed =
                make_layout((std::string(family) + ", Noto Color Emoji 24px").c_str(), text);
            for (VeltoLayout *layout : {alone, listed}) {
                SCOPED_TRACE(layout == alone ? "alone" : "with the emoji font");
                EXPECT_EQ(velto_layout_get_unknown_glyphs_count(layout), 0);
                // Glyphs per sequence, and whether all are colour pictures.
                std::vector<int> glyphs(seqs.size(), 0);
                std::vector<bool> colour(seqs.size(), true);
                const char *base = velto_layout_get_text(layout);
                for (const velto::GlyphRun &run : layout_draw_list(layout).runs) {
                    for (const velto::PositionedGlyph &g : run.glyphs) {
                        // A cluster in the draw list counts from the start of its run's text,
                        // unlike those in impl->lines. The run's text points into the layout's
                        // text, so the pointer difference adds the run's own offset.
                        int byte = (int) (run.text.data() - base) + (int) g.cluster;
                        // Finds the character that holds the byte: the last offset not greater
                        // than it. For "😀 x" the offsets are 0, 4, 5 and 6; byte 4 has its upper
                        // bound at entry 2, and one less gives character 1, the space.
                        int i = (int) (std::upper_bound(bytes.begin(), bytes.end(), byte) -
                                       bytes.begin()) -
                                1;
                        if (in_sequence[i] < 0)
                            continue;
                        // HarfBuzz hands back an empty blob when the glyph has no picture, so its
                        // length tells a colour picture from an ordinary outline. The reference
                        // has to be released in either case.
                        hb_blob_t *png = hb_ot_color_glyph_reference_png(run.font->hb, g.glyph);
                        glyphs[in_sequence[i]]++;
                        // One glyph without a picture spoils the whole sequence. A sequence with
                        // no glyphs would stay true, which is why the glyph count is checked
                        // separately.
                        colour[in_sequence[i]] =
                            colour[in_sequence[i]] && run.font->color && hb_blob_get_length(png);
                        hb_blob_destroy(png);
                    }
                }
                for (size_t q = 0; q < seqs.size(); q++) {
                    if (seqs[q].presentation != velto::EmojiPresentation::Emoji)
                        continue;
                    SCOPED_TRACE("sequence at character " + std::to_string(seqs[q].start));
                    EXPECT_EQ(glyphs[q], 1);
                    EXPECT_TRUE(colour[q]);
                }
                for (size_t i = 0; i < chars.size(); i++) {
                    // Only sequences shown as emoji are left out. A bare digit is a sequence with
                    // text presentation, so it stays in and is measured like the text around it.
                    if (in_sequence[i] >= 0 &&
                        seqs[in_sequence[i]].presentation == velto::EmojiPresentation::Emoji)
                        continue;
                    SCOPED_TRACE("character " + std::to_string(i));
                    // Every character between sequences as wide as with
                    // the text font alone; spaces and digits as wide as
                    // the text font's own glyph.
                    EXPECT_EQ(advance(layout, bytes[i]), advance(alone, bytes[i]));
                    if (chars[i] != ' ' && !g_unichar_isdigit(chars[i]))
                        continue;
                    // Lays out the character by itself in the text font. For the "alone" layout
                    // the comparison above is with itself, so this one is what checks its spaces
                    // and digits.
                    std::string one(text + bytes[i], text + bytes[i + 1]);
                    VeltoLayout *single =
                        make_layout((std::string(family) + " 24px").c_str(), one.c_str());
                    int own = 0;
                    EXPECT_EQ(fonts_of(single, &own), family);
                    EXPECT_EQ(advance(layout, bytes[i]), advance(single, 0));
                    g_object_unref(single);
                }
            }
            g_object_unref(alone);
            g_object_unref(listed);
        }
    }
}

// Lines without glyphs (an empty paragraph, a text of spaces) take the
// text font's height, named alone or with the emoji font after it.
TEST_F(EmojiLayoutTest, EmptyLinesKeepTheTextFont)
{
    for (const char *family : {"DejaVu Sans", "Noto Sans"}) {
        for (const char *text : {"x\n\nx", "\xF0\x9F\x98\x80\n\n", " "}) {
            SCOPED_TRACE(std::string(family) + ": " + text);
            VeltoLayout *alone = make_layout((std::string(family) + " 24px").c_str(), text);
            VeltoLayout *listed =
                make_layout((std::string(family) + ", Noto Color Emoji 24px").c_str(), text);
            // The loop takes lines of both layouts by the same index, so the counts must agree
            // first.
            ASSERT_EQ(velto_layout_get_line_count(listed), velto_layout_get_line_count(alone));
            for (int i = 0; i < velto_layout_get_line_count(alone); i++) {
                VeltoRectangle a, l;
                velto_layout_line_get_extents(velto_layout_get_line_readonly(alone, i), nullptr,
                                              &a);
                velto_layout_line_get_extents(velto_layout_get_line_readonly(listed, i), nullptr,
                                              &l);
                // A line's y is measured from its baseline, so equal y and equal height mean that
                // ascent and descent both match, not just their sum.
                EXPECT_EQ(l.y, a.y) << "line " << i;
                EXPECT_EQ(l.height, a.height) << "line " << i;
            }
            g_object_unref(alone);
            g_object_unref(listed);
        }
    }
}

TEST_F(EmojiLayoutTest, BitmapFontIsScaledToTheSize)
{
    VeltoLayout *layout = make_layout("Sans 24", "😀😀");
    const DrawList &list = layout_draw_list(layout);
    ASSERT_EQ(list.runs.size(), 1u);
    velto::Font *font = list.runs[0].font;
    // 24 points at 96 dpi are 24 * 96 / 72 = 32 pixels, the size on which the bounds below are
    // based.
    EXPECT_NEAR(font->size_px, 32.0, 0.01);
    // A scale below 1 means that the font's pictures are larger than 32 pixels and have to be
    // shrunk.
    EXPECT_LT(font->strike_scale, 1.0);
    // HarfBuzz's advance for the font at 32 pixels: 2550 / 2048 em.
    VeltoRectangle ink, logical;
    velto_layout_get_extents(layout, &ink, &logical);
    // Two glyphs of 32 * 2550 / 2048 = 39.84 pixels make 79.69, with one pixel allowed for
    // rounding. Unscaled pictures would be wider than that.
    EXPECT_NEAR(logical.width / 1024.0, 2 * 32 * 2550 / 2048.0, 1.0);
    EXPECT_LT(logical.height / 1024.0, 1.5 * 32);
    // The ink has to lie between 25.6 and 41.6 pixels, which fails both for pictures left unscaled
    // and for pictures scaled down twice.
    EXPECT_GT(ink.height / 1024.0, 0.8 * 32);
    EXPECT_LT(ink.height / 1024.0, 1.3 * 32);
    g_object_unref(layout);
}

TEST_F(EmojiLayoutTest, LinesBreakOnlyBetweenSequences)
{
    const char *text = "👨‍👩‍👧👍🏽🇫🇷1️⃣";
    for (VeltoWrapMode wrap : {VELTO_WRAP_WORD, VELTO_WRAP_CHAR, VELTO_WRAP_WORD_CHAR}) {
        VeltoLayout *layout = make_layout("Sans 24", text);
        // One layout unit is narrower than any glyph, so a break is taken wherever one is allowed.
        velto_layout_set_width(layout, 1);
        velto_layout_set_wrap(layout, wrap);
        std::vector<int> starts;
        for (int i = 0; i < velto_layout_get_line_count(layout); i++)
            starts.push_back(velto_layout_get_line_readonly(layout, i)->start_index);
        // The starts are byte offsets. The family takes 4 + 3 + 4 + 3 + 4 = 18 bytes, the thumb
        // with its tone 8 and the flag 8, which gives 18, 26 and 34. The keycap fills the fourth
        // line. A start in between would mean a sequence was cut.
        EXPECT_EQ(starts, (std::vector<int>{0, 18, 26, 34})) << "wrap " << wrap;
        g_object_unref(layout);
    }
}

TEST_F(EmojiLayoutTest, NamedFamilyWinsAndTextPresentationAvoidsColour)
{
    VeltoLayout *layout = make_layout("Sans 24", "");
    // Three cases in a row: characters with text presentation in a named text font, a © turned
    // into emoji by U+FE0F, and a plain © for which the span names the colour font.
    const char *markup = "<span font_family=\"DejaVu Sans\">©↔</span>©\xEF\xB8\x8F"
                         "<span font_family=\"Noto Color Emoji\">©</span>";
    velto_layout_set_markup(layout, markup, -1);
    int colour = 0;
    EXPECT_EQ(fonts_of(layout, &colour), "DejaVu Sans,Noto Color Emoji");
    // The last two © signs are in colour, though they show up as one family above because fonts_of
    // merges neighbouring runs.
    EXPECT_EQ(colour, 2);
    g_object_unref(layout);
}

// A named font wins for an emoji presentation sequence only when it has
// the whole sequence in colour: DejaVu Sans has ❤, 😀, the digits and the
// enclosing keycap, all without colour.
TEST_F(EmojiLayoutTest, NamedFontWinsOnlyInColour)
{
    const EmojiCase cases[] = {
        // text, clusters (unused), colour glyphs, fonts
        {"❤❤️❤︎😀", 0, 2, "DejaVu Sans,Noto Color Emoji,DejaVu Sans,Noto Color Emoji"},
        {"1️⃣1#️⃣#", 0, 2, "Noto Color Emoji,DejaVu Sans,Noto Color Emoji,DejaVu Sans"},
        {"1⃣ ☺ ☺️", 0, 2, "Noto Color Emoji,DejaVu Sans,Noto Color Emoji"},
    };
    for (const char *list : {"DejaVu Sans 24px", "DejaVu Sans, Noto Color Emoji 24px"}) {
        for (const EmojiCase &c : cases) {
            SCOPED_TRACE(std::string(list) + ": " + c.text);
            VeltoLayout *layout = make_layout(list, c.text);
            int colour = 0;
            EXPECT_EQ(fonts_of(layout, &colour), c.fonts);
            EXPECT_EQ(colour, c.colour_glyphs);
            g_object_unref(layout);
        }
    }
    // A colour font named first is the text font too: the space is its own.
    VeltoLayout *layout = make_layout("Noto Color Emoji, DejaVu Sans 24px", "😀 ❤️a");
    int colour = 0;
    EXPECT_EQ(fonts_of(layout, &colour), "Noto Color Emoji,DejaVu Sans");
    // The two emoji and the space between them, which is a glyph of the colour font as well; the
    // "a" comes from DejaVu Sans.
    EXPECT_EQ(colour, 3);
    g_object_unref(layout);
}

TEST_F(EmojiLayoutTest, GlyphRunsCarryTheirTextAndClusters)
{
    // Each pair gives the bytes and the glyphs of one cluster. In "office" the ffi is one glyph
    // for three bytes, while the single character U+FB01 at the end also takes three bytes, so the
    // same pair {3, 1} arises in two ways.
    struct Case {
        const char *text;
        std::vector<std::vector<velto::TextCluster>> clusters; // per run
        std::vector<bool> backward;
    } cases[] = {
        {"office \xEF\xAC\x81", {{{1, 1}, {3, 1}, {1, 1}, {1, 1}, {1, 1}, {3, 1}}}, {false}},
        {"שלום", {{{2, 1}, {2, 1}, {2, 1}, {2, 1}}}, {true}},
        {"a\tb", {{{2, 1}, {1, 1}}}, {false}}, // the tab draws nothing and joins the a
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        VeltoLayout *layout = make_layout("DejaVu Sans 12", c.text);
        const DrawList &list = layout_draw_list(layout);
        ASSERT_EQ(list.runs.size(), c.clusters.size());
        std::string all;
        for (size_t r = 0; r < list.runs.size(); r++) {
            std::vector<velto::TextCluster> map;
            // backward reports a run whose glyphs go against the order of its text, as in the
            // Hebrew case, where each letter is two bytes and one glyph.
            bool backward = false;
            velto::glyph_run_clusters(list.runs[r], map, &backward);
            ASSERT_EQ(map.size(), c.clusters[r].size());
            for (size_t i = 0; i < map.size(); i++) {
                EXPECT_EQ(map[i].num_bytes, c.clusters[r][i].num_bytes) << i;
                EXPECT_EQ(map[i].num_glyphs, c.clusters[r][i].num_glyphs) << i;
            }
            EXPECT_EQ(backward, c.backward[r]);
            all += std::string(list.runs[r].text);
        }
        // Joined together, the runs' texts give back the input, so no byte is lost or doubled
        // between runs, not even the tab, which has no glyph of its own.
        EXPECT_EQ(all, c.text);
        g_object_unref(layout);
    }
}
