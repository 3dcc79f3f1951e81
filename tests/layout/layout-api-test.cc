// Queries on laid-out text: metrics against HarfBuzz, lines and the
// iterator, positions and hit testing, the draw list, and the invariants
// of wrapping and ellipsizing.
#include "layout-fixture.h"

#include <string>
#include <vector>

namespace {

using velto::DrawList;
using velto::layout_draw_list;

class LayoutApiTest : public LayoutTest {};

TEST_F(LayoutApiTest, HelloMatchesHarfBuzzAdvancesAndFontHeight)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "Hello");
    const DrawList &list = layout_draw_list(layout);
    ASSERT_EQ(list.runs.size(), 1u);
    velto::Font *font = list.runs[0].font;
    EXPECT_EQ(font_family(font), "DejaVu Sans");
    EXPECT_NEAR(font->size_px, 16.0, 0.01);  // 12 points at 96 dpi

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
    ASSERT_GT(count, 2);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    int i = 0, last_baseline = -1, next_start = 0;
    do {
        VeltoLayoutLine *line = velto_layout_iter_get_line_readonly(iter);
        EXPECT_EQ(line, velto_layout_get_line_readonly(layout, i));
        EXPECT_EQ(line->layout, layout);
        EXPECT_EQ(line->start_index, next_start);
        EXPECT_EQ((bool) line->is_paragraph_start, i == 0);
        next_start = line->start_index + line->length;
        VeltoRectangle logical, line_logical;
        velto_layout_iter_get_line_extents(iter, nullptr, &logical);
        velto_layout_line_get_extents(line, nullptr, &line_logical);
        EXPECT_EQ(logical.width, line_logical.width);
        EXPECT_EQ(velto_layout_iter_get_baseline(iter), logical.y - line_logical.y);
        EXPECT_GT(velto_layout_iter_get_baseline(iter), last_baseline);
        last_baseline = velto_layout_iter_get_baseline(iter);
        EXPECT_EQ((bool) velto_layout_iter_at_last_line(iter), i == count - 1);
        i++;
    } while (velto_layout_iter_next_line(iter));
    EXPECT_EQ(i, count);
    EXPECT_FALSE(velto_layout_iter_next_line(iter));
    VeltoLayoutIter *copy = velto_layout_iter_copy(iter);
    EXPECT_EQ(velto_layout_iter_get_line_readonly(copy), velto_layout_iter_get_line_readonly(iter));
    velto_layout_iter_free(copy);
    velto_layout_iter_free(iter);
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
        velto_layout_set_width(layout, c.width < 0 ? -1 : c.width * VELTO_SCALE);
        const char *text = velto_layout_get_text(layout);
        for (const char *p = text; *p; p = g_utf8_next_char(p)) {
            int index = (int) (p - text);
            if (*p == ' ')
                continue;  // white space at a wrap hangs
            VeltoRectangle pos;
            velto_layout_index_to_pos(layout, index, &pos);
            ASSERT_NE(pos.width, 0) << index;
            int hit = -1, trailing = -1;
            EXPECT_TRUE(velto_layout_xy_to_index(layout, pos.x + pos.width / 4,
                                                 pos.y + pos.height / 2, &hit, &trailing));
            EXPECT_EQ(hit, index);
            EXPECT_EQ(trailing, 0);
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
    velto_layout_index_to_pos(layout, 4, &last);
    EXPECT_LT(first.width, 0);
    EXPECT_GT(first.x, last.x);
    int index = -1, trailing = -1;
    EXPECT_FALSE(velto_layout_xy_to_index(layout, -5 * VELTO_SCALE, 5 * VELTO_SCALE, &index,
                                          &trailing));
    EXPECT_EQ(index, 4);  // left of the line is after the last letter
    EXPECT_EQ(trailing, 1);
    EXPECT_FALSE(velto_layout_xy_to_index(layout, 500 * VELTO_SCALE, 5 * VELTO_SCALE, &index,
                                          &trailing));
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
    EXPECT_FALSE(list.runs[1].paint.has_color);

    int baseline = velto_layout_get_baseline(layout);
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    int underlines = 0, boxes = 0;
    for (const auto &f : list.decorations) {
        if (f.kind == velto::FillKind::Underline) {
            underlines++;
            EXPECT_GE(f.rect.y, baseline);
            EXPECT_TRUE(f.paint.has_color);  // the run's foreground
        }
        if (f.kind == velto::FillKind::UnknownBox)
            boxes++;
        EXPECT_GE(f.rect.x, 0);
        EXPECT_LE(f.rect.x + f.rect.width, logical.width);
        EXPECT_LE(f.rect.y + f.rect.height, logical.height);
    }
    EXPECT_EQ(underlines, 1);
    EXPECT_GT(boxes, 4);  // the outline and the digits of E000
    EXPECT_EQ(velto_layout_get_unknown_glyphs_count(layout), 1);
    ASSERT_EQ(list.backgrounds.size(), 1u);
    EXPECT_EQ(list.backgrounds[0].rect.y, 0);
    EXPECT_EQ(list.backgrounds[0].rect.height, logical.height);
    EXPECT_EQ(list.backgrounds[0].paint.color.green, 0xffff);
    g_object_unref(layout);
}

TEST_F(LayoutApiTest, EllipsizedLinesNeverExceedTheWidth)
{
    const char *text = "Ellipsize مرحبا بالعالم this rather long 中文 line of text";
    for (int mode : {VELTO_ELLIPSIZE_START, VELTO_ELLIPSIZE_MIDDLE, VELTO_ELLIPSIZE_END}) {
        for (int width : {1, 10, 30, 75, 140}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " width " << width);
            VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
            velto_layout_set_width(layout, width * VELTO_SCALE);
            velto_layout_set_ellipsize(layout, (VeltoEllipsizeMode) mode);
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
    for (int i = 0; i < 2000; i++)
        text += i % 7 ? "word " : "مرحبا ";
    VeltoLayout *layout = make_layout("DejaVu Sans 12", text.c_str());
    velto_layout_set_width(layout, 100 * VELTO_SCALE);
    int count = velto_layout_get_line_count(layout);
    EXPECT_GT(count, 200);
    int covered = 0;
    for (int i = 0; i < count; i++) {
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, i);
        EXPECT_EQ(line->start_index, covered);
        covered += line->length;
        VeltoRectangle logical;
        velto_layout_line_get_extents(line, nullptr, &logical);
        // Only the trailing space may hang past the width.
        EXPECT_LE(logical.width, 110 * VELTO_SCALE);
    }
    EXPECT_EQ(covered, (int) text.size());
    g_object_unref(layout);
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
    EXPECT_NEAR(w2, 2 * w1, VELTO_SCALE);
    EXPECT_GT(h2, h1 * 3 / 2);

    velto_layout_set_text(layout, "\xd7\x90 (1)", -1);  // neutral-heavy, first strong is Hebrew
    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0)->resolved_dir, VELTO_DIRECTION_RTL);
    velto_layout_set_auto_dir(layout, FALSE);
    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0)->resolved_dir, VELTO_DIRECTION_LTR);
    velto_context_set_base_dir(context_, VELTO_DIRECTION_RTL);
    velto_layout_context_changed(layout);
    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0)->resolved_dir, VELTO_DIRECTION_RTL);
    g_object_unref(layout);
}

void count_warning(const gchar *, GLogLevelFlags, const gchar *, gpointer data)
{
    ++*(int *) data;
}

TEST_F(LayoutApiTest, InvalidMarkupGivesEmptyTextAndAWarning)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "old text");
    int warnings = 0;
    GLogFunc old = g_log_set_default_handler(count_warning, &warnings);
    velto_layout_set_markup(layout, "<b>unclosed", -1);
    g_log_set_default_handler(old, nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_STREQ(velto_layout_get_text(layout), "");
    EXPECT_EQ(velto_layout_get_line_count(layout), 1);
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    EXPECT_EQ(logical.width, 0);
    EXPECT_GT(logical.height, 0);
    g_object_unref(layout);
}

TEST_F(LayoutApiTest, SettersReadBack)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "x");
    EXPECT_EQ(velto_layout_get_width(layout), -1);
    EXPECT_EQ(velto_layout_get_height(layout), -1);
    EXPECT_TRUE(velto_layout_get_auto_dir(layout));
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

}  // namespace
