// SPDX-License-Identifier: MIT
// Hyphens, trailing spaces, line spacing and the markup attributes that
// change how lines are drawn: what the engine puts in the lines and the
// draw list.
#include "layout-fixture.h"

#include <algorithm>
#include <cstring>

namespace {

using velto::DrawList;
using velto::FillKind;

// Lays out short texts through the public calls, then checks the results against the engine's own
// lines, runs and glyphs and against the draw list. The two helpers reach into the first line's
// first font and into the hyphen flags of a line's runs, so the tests can tell what was inserted
// from what was in the text. Lines are built on demand: a test must ask for a size, a line count
// or the draw list before it reads impl->lines. References into a layout's lines or draw list are
// used before that layout is unreferenced.
class TypographyTest : public LayoutTest {
protected:
    // The glyph of ch in the layout's first font.
    static uint32_t glyph_of(VeltoLayout *layout, gunichar ch)
    {
        // Asking for the count makes the layout build its lines; without it lines[0] might not
        // exist yet. The text must be non-empty, so that the first line has a run to take the font
        // from.
        velto_layout_get_line_count(layout);
        const velto::Font *font = layout->impl->lines[0]->runs[0].font;
        hb_codepoint_t g = 0;
        // An ASSERT cannot stand in a function that returns a value, so a missing glyph is
        // recorded as a failure and 0 is returned.
        EXPECT_TRUE(hb_font_get_nominal_glyph(font->hb, ch, &g)) << ch;
        return g;
    }
    // True if a run anywhere in the line carries the hyphen flag; its place in the line is not
    // checked. It does not trigger layout itself, so callers ask for the size or the line count
    // first.
    static bool ends_with_hyphen(VeltoLayout *layout, int line)
    {
        for (const auto &run : layout->impl->lines[line]->runs)
            if (run.hyphen)
                return true;
        return false;
    }
};

// The word of the plain layout below, with five soft hyphens. Each takes two bytes in UTF-8: the
// first sits at bytes 5 and 6, and "dampf" starts at byte 7. The escape takes exactly four hex
// digits, so the letters d, f and a after it are not swallowed.
const char kSoftHyphens[] =
    "Donau\u00ADdampf\u00ADschiff\u00ADfahrts\u00ADgesellschaft\u00ADkapit\u00E4n";

// A soft hyphen has no width unless a line breaks after it; then the line
// ends with U+2010, whose width counts when the line is fitted.
TEST_F(TypographyTest, SoftHyphensShowOnlyAtBreaks)
{
    VeltoLayout *plain =
        make_layout("DejaVu Sans 12", "Donaudampfschifffahrtsgesellschaftkapit\u00E4n");
    VeltoLayout *soft = make_layout("DejaVu Sans 12", kSoftHyphens);
    int plain_w, soft_w;
    velto_layout_get_size(plain, &plain_w, nullptr);
    velto_layout_get_size(soft, &soft_w, nullptr);
    EXPECT_EQ(soft_w, plain_w);
    EXPECT_FALSE(ends_with_hyphen(soft, 0));

    // The glyph comes from the first run's font, so the count in the draw list below relies on the
    // inserted hyphens being drawn with that font.
    const uint32_t hyphen = glyph_of(soft, 0x2010);
    for (int width : {120, 150, 200}) {
        SCOPED_TRACE(width);
        // The same layout is used for all three widths, so a new width must also discard the
        // hyphens of the previous one.
        velto_layout_set_width(soft, width * VELTO_SCALE);
        int n = velto_layout_get_line_count(soft);
        ASSERT_GT(n, 1);
        for (int i = 0; i < n; i++) {
            auto *line = velto_layout_get_line_readonly(soft, i);
            // The last line ends the text, not at a break, so it is ruled out first. For the
            // others the line's last two bytes are compared: a line starting at 0 with length 7 is
            // checked at byte 5. The line's length thus includes the soft hyphen it breaks at.
            bool at_soft_hyphen =
                i + 1 < n &&
                strncmp(kSoftHyphens + line->start_index + line->length - 2, "\u00AD", 2) == 0;
            EXPECT_EQ(ends_with_hyphen(soft, i), at_soft_hyphen) << "line " << i;
            VeltoRectangle logical;
            velto_layout_line_get_extents(line, nullptr, &logical);
            EXPECT_LE(logical.width, width * VELTO_SCALE) << "line " << i;
            // Right of the hyphen is the end of the line's own text.
            int index = -1, trailing = 0;
            VeltoLayoutIter *iter = velto_layout_get_iter(soft);
            // A new iterator stands on the first line, so i steps bring it to line i.
            for (int k = 0; k < i; k++)
                velto_layout_iter_next_line(iter);
            int baseline = velto_layout_iter_get_baseline(iter);
            velto_layout_iter_free(iter);
            // 1000 pixels is far to the right of the widest line tried, so the hit falls past the
            // inserted hyphen, and the baseline picks the line.
            velto_layout_xy_to_index(soft, 1000 * VELTO_SCALE, baseline, &index, &trailing);
            // trailing counts characters, not bytes, so it cannot simply be added to index. From
            // index 5, one trailing character steps over the two-byte soft hyphen to byte 7.
            const char *end = g_utf8_offset_to_pointer(kSoftHyphens + index, trailing);
            EXPECT_EQ(end - kSoftHyphens, line->start_index + line->length) << "line " << i;
        }
        // The text holds no U+2010 of its own, so a hyphen glyph in the draw list must have been
        // inserted. Comparing the total with the flagged lines shows that the flag and what is
        // drawn agree.
        int hyphens = 0;
        for (const auto &run : velto::layout_draw_list(soft).runs)
            hyphens += (int) std::count_if(run.glyphs.begin(), run.glyphs.end(),
                                           [&](const auto &g) { return g.glyph == hyphen; });
        int breaks = 0;
        for (int i = 0; i + 1 < n; i++)
            breaks += ends_with_hyphen(soft, i);
        EXPECT_EQ(hyphens, breaks);
    }
    g_object_unref(plain);
    g_object_unref(soft);
}

// Breaks between letters of hyphenating scripts end with a hyphen; other
// scripts, and spans with insert_hyphens false, get none.
TEST_F(TypographyTest, HyphensBetweenLetters)
{
    const struct {
        const char *markup;
        bool hyphens;
    } cases[] = {
        {"Supercalifragilistic", true},
        {"\u0391\u03BB\u03C6\u03AC\u03B2\u03B7\u03C4\u03BF\u03B1\u03BB\u03C6", true},
        {"\u041A\u0438\u0440\u0438\u043B\u043B\u0438\u0446\u0430\u043A\u0438", true},
        {"<span insert_hyphens='false'>Supercalifragilistic</span>", false},
        {"\u4E2D\u6587\u5B57\u4F53\u56DE\u9000\u6D4B\u8BD5\u4E2D\u6587", false},
        {"1234567890123456789", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.markup);
        VeltoLayout *layout = markup_layout("DejaVu Sans 12", c.markup);
        // 40 pixels is too narrow for these texts, and character wrapping allows breaks inside a
        // word, so the lines split between letters without soft hyphens.
        velto_layout_set_width(layout, 40 * VELTO_SCALE);
        velto_layout_set_wrap(layout, VELTO_WRAP_CHAR);
        int n = velto_layout_get_line_count(layout);
        ASSERT_GT(n, 1);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(ends_with_hyphen(layout, i), c.hyphens && i + 1 < n) << "line " << i;
        g_object_unref(layout);
    }
}

// Wrapped lines hang their trailing spaces past the width: the logical
// extents stop at the last ink, the spaces keep their cursor positions.
TEST_F(TypographyTest, TrailingSpacesTakeNoWidth)
{
    const char *text = "one two three four five six seven eight nine ten";
    for (bool rtl : {false, true}) {
        // The words are Latin, so automatic direction would make the paragraph left-to-right in
        // both rounds. Setting the context's direction and turning auto_dir off below makes the
        // right-to-left round real.
        velto_context_set_base_dir(context_, rtl ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);
        for (int width : {70, 100, 150}) {
            SCOPED_TRACE(testing::Message() << "width " << width << (rtl ? " rtl" : ""));
            VeltoLayout *layout = make_layout("DejaVu Sans 12", text);
            velto_layout_set_auto_dir(layout, FALSE);
            velto_layout_set_width(layout, width * VELTO_SCALE);
            velto_layout_set_justify(layout, TRUE);
            VeltoRectangle logical;
            velto_layout_get_extents(layout, nullptr, &logical);
            EXPECT_GE(logical.x, 0);
            EXPECT_LE(logical.x + logical.width, width * VELTO_SCALE);
            // Justified lines fill the width exactly.
            EXPECT_EQ(logical.width, width * VELTO_SCALE);
            auto *first = velto_layout_get_line_readonly(layout, 0);
            // The space where the first line wrapped is still that line's last byte; subtracting 1
            // finds it because a space is a single byte.
            int space = first->start_index + first->length - 1;
            ASSERT_EQ(text[space], ' ');
            VeltoRectangle pos;
            velto_layout_index_to_pos(layout, space, &pos);
            // A position in right-to-left text has a negative width, measured leftwards from x.
            // The trailing space follows the paragraph's direction even after Latin words, so the
            // sign is flipped for that round.
            EXPECT_GT(pos.width * (rtl ? -1 : 1), 0);
            g_object_unref(layout);
        }
    }
}

// Spacing, line spacing and line_height move the next baseline only; the
// lines keep the height of their fonts.
TEST_F(TypographyTest, SpacingMovesBaselinesOnly)
{
    VeltoLayout *layout = make_layout("DejaVu Sans 12", "one\ntwo\nthree");
    EXPECT_EQ(velto_layout_get_spacing(layout), 0);
    EXPECT_EQ(velto_layout_get_line_spacing(layout), 0.0f);
    // Captures the layout by reference, so each call reads the baselines under the settings then
    // in force. The iterator starts on the first line, hence the do-while: stepping first would
    // lose that baseline.
    auto baselines = [&] {
        std::vector<int> b;
        VeltoLayoutIter *iter = velto_layout_get_iter(layout);
        do
            b.push_back(velto_layout_iter_get_baseline(iter));
        while (velto_layout_iter_next_line(iter));
        velto_layout_iter_free(iter);
        return b;
    };
    auto base = baselines();
    VeltoRectangle line0;
    velto_layout_line_get_extents(velto_layout_get_line_readonly(layout, 0), nullptr, &line0);
    const int height = line0.height;
    // The expectations below are built on this height, so the test stops here if the default
    // distance differs from it.
    ASSERT_EQ(base[1] - base[0], height);

    velto_layout_set_spacing(layout, -3 * VELTO_SCALE);
    EXPECT_EQ(velto_layout_get_spacing(layout), -3 * VELTO_SCALE);
    auto b = baselines();
    EXPECT_EQ(b[1] - b[0], height - 3 * VELTO_SCALE);
    EXPECT_EQ(b[2] - b[1], height - 3 * VELTO_SCALE);

    // Spacing goes back to 0 so that the line spacing is measured alone.
    velto_layout_set_spacing(layout, 0);
    velto_layout_set_line_spacing(layout, 2.0f);
    EXPECT_EQ(velto_layout_get_line_spacing(layout), 2.0f);
    b = baselines();
    EXPECT_EQ(b[1] - b[0], 2 * height);
    int w, h;
    velto_layout_get_size(layout, &w, &h);
    EXPECT_EQ(h, 5 * height); // two gaps of two heights, then the last line
    // A negative line spacing is stored as 0, which also clears the factor of 2 before line_height
    // is tested.
    velto_layout_set_line_spacing(layout, -1.0f);
    EXPECT_EQ(velto_layout_get_line_spacing(layout), 0.0f);

    velto_layout_set_markup(layout, "one\n<span line_height='3'>two</span>\nthree", -1);
    b = baselines();
    EXPECT_EQ(b[1] - b[0], height);
    // The factor on the second line widens the distance from its baseline to the third; the
    // distance before it stays at one height.
    EXPECT_EQ(b[2] - b[1], 3 * height);
    VeltoRectangle line1;
    velto_layout_line_get_extents(velto_layout_get_line_readonly(layout, 1), nullptr, &line1);
    EXPECT_EQ(line1.height, height);
    g_object_unref(layout);
}

// Overlines are fills at the font's ascent, in the ink rectangle; baseline
// shifts raise or lower the glyphs and add up when nested.
TEST_F(TypographyTest, OverlinesAndBaselineShifts)
{
    VeltoLayout *layout =
        markup_layout("DejaVu Sans 12", "<span overline='single' overline_color='red'>over</span>");
    // Building the draw list also lays out the text, so it comes before lines[0] is read.
    const DrawList &list = velto::layout_draw_list(layout);
    const velto::Line &line = *layout->impl->lines[0];
    int overlines = 0;
    for (const auto &f : list.decorations) {
        if (f.kind != FillKind::Overline)
            continue;
        overlines++;
        EXPECT_EQ(f.rect.y, line.y); // the ascent above the baseline
        EXPECT_EQ(f.rect.width, line.width);
        EXPECT_TRUE(f.paint.has_color);
        EXPECT_EQ(f.paint.color.red, 0xffff);
    }
    EXPECT_EQ(overlines, 1);
    VeltoRectangle ink;
    velto_layout_get_extents(layout, &ink, nullptr);
    EXPECT_LE(ink.y, line.y);
    g_object_unref(layout);

    // Synthetic small capitals are runs of a smaller font: their lines stay
    // at the heights of the letters around them.
    VeltoLayout *caps =
        markup_layout("DejaVu Sans 24", "<span variant='small-caps' overline='single' "
                                        "strikethrough='true' underline='single'>Hello</span>");
    // The capital H and the smaller "ello" are separate runs, so each kind gives two fills. Equal
    // y values show that the smaller font does not move its part of the line. The size check stops
    // the test before ys[1] could be read out of range.
    for (FillKind kind : {FillKind::Overline, FillKind::Strikethrough, FillKind::Underline}) {
        std::vector<int> ys;
        for (const auto &f : velto::layout_draw_list(caps).decorations)
            if (f.kind == kind)
                ys.push_back(f.rect.y);
        ASSERT_EQ(ys.size(), 2u) << (int) kind;
        EXPECT_EQ(ys[0], ys[1]) << (int) kind;
    }
    g_object_unref(caps);

    auto glyph_y = [&](const char *markup) {
        VeltoLayout *l = markup_layout("DejaVu Sans 12", markup);
        const DrawList &d = velto::layout_draw_list(l);
        // The last glyph's y relative to the baseline, which is the line's top plus its ascent. y
        // grows downwards, so raised text gives a negative result. The value is computed before
        // the layout that owns the list is released.
        int y = d.runs.back().glyphs.back().y - (l->impl->lines[0]->y + l->impl->lines[0]->ascent);
        g_object_unref(l);
        return y;
    };
    int up = glyph_y("x<span baseline_shift='superscript'>2</span>");
    int up2 = glyph_y(
        "x<span baseline_shift='superscript'><span baseline_shift='superscript'>2</span></span>");
    int down = glyph_y("x<span baseline_shift='subscript'>2</span>");
    EXPECT_LT(up, 0);
    EXPECT_EQ(up2, 2 * up);
    EXPECT_GT(down, 0);
    EXPECT_EQ(glyph_y("x<span baseline_shift='2pt'>2</span>"), -2 * VELTO_SCALE);
    // A bare number is in layout units, where VELTO_SCALE is 1024: 2048 up and 1024 down leave
    // 1024 up.
    EXPECT_EQ(glyph_y("x<span baseline_shift='2pt'><span baseline_shift='-1024'>2</span></span>"),
              -VELTO_SCALE);
}

// Case changes are shaped, the clusters stay in the text's bytes.
TEST_F(TypographyTest, TextTransformKeepsIndices)
{
    const struct {
        const char *markup;
        const char *shaped;
    } cases[] = {
        {"<span text_transform='uppercase'>stra\u00DFe</span>", "STRASSE"},
        {"<span text_transform='lowercase'>HeLLo</span>", "hello"},
        {"<span text_transform='capitalize'>hello woRLD</span>", "Hello WoRLD"},
        {"<span text_transform='uppercase' lang='tr'>i</span>", "\u0130"},
        // A span inside a word is no word start, nor its end.
        {"<span text_transform='capitalize'>ab<span foreground='red'>cd</span> ef</span>",
         "Abcd Ef"},
        {"<span text_transform='lowercase'>\u039F\u0394\u039F<span "
         "foreground='red'>\u03A3</span></span>",
         "\u03BF\u03B4\u03BF\u03C2"},
        {"<span text_transform='lowercase'>\u0391\u03A3<span foreground='red'>\u0391</span></span>",
         "\u03B1\u03C3\u03B1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.markup);
        VeltoLayout *layout = markup_layout("DejaVu Sans 12", c.markup);
        VeltoLayout *expected = make_layout("DejaVu Sans 12", c.shaped);
        std::vector<uint32_t> got, want;
        velto_layout_get_line_count(layout);
        velto_layout_get_line_count(expected);
        const std::string &text = layout->impl->text;
        // Glyphs are gathered across runs because an inner span may split the text where the
        // expected layout has one run; just the sequence has to match.
        for (const auto &run : layout->impl->lines[0]->runs)
            for (const auto &g : run.glyphs) {
                got.push_back(g.glyph);
                // Clusters must refer to the source, not the changed text. The Turkish i is one
                // byte but becomes a two-byte letter, so its cluster can only be 0.
                EXPECT_LT(g.cluster, text.size());
            }
        for (const auto &run : expected->impl->lines[0]->runs)
            for (const auto &g : run.glyphs)
                want.push_back(g.glyph);
        EXPECT_EQ(got, want);
        VeltoRectangle pos;
        // The last byte must map to something with width. In the Greek cases it is the second byte
        // of a two-byte letter.
        velto_layout_index_to_pos(layout, (int) text.size() - 1, &pos);
        EXPECT_GT(pos.width, 0);
        g_object_unref(layout);
        g_object_unref(expected);
    }
}

// Shown spaces are middle dots centred in the space's advance; shown
// ignorables are hex boxes that do not count as unknown glyphs.
TEST_F(TypographyTest, ShowMakesInvisibleCharactersVisible)
{
    VeltoLayout *plain = make_layout("DejaVu Sans 12", "a b");
    VeltoLayout *shown = markup_layout("DejaVu Sans 12", "<span show='spaces'>a b</span>");
    int plain_w, shown_w;
    velto_layout_get_size(plain, &plain_w, nullptr);
    velto_layout_get_size(shown, &shown_w, nullptr);
    EXPECT_EQ(shown_w, plain_w);
    const auto &glyphs = shown->impl->lines[0]->runs[0].glyphs;
    ASSERT_EQ(glyphs.size(), 3u);
    const uint32_t dot = glyph_of(shown, 0x00B7);
    EXPECT_EQ(glyphs[1].glyph, dot);
    int dot_advance = hb_font_get_glyph_h_advance(shown->impl->lines[0]->runs[0].font->hb, dot);
    // Centring means offset = (advance - dot) / 2, so twice the offset plus the dot gives back the
    // advance. Integer halving can lose one unit: an advance of 9 and a dot of 4 give offset 2,
    // and 2 * 2 + 4 = 8.
    EXPECT_NEAR(2 * glyphs[1].x_offset + dot_advance, glyphs[1].advance, 1);
    g_object_unref(plain);
    g_object_unref(shown);

    VeltoLayout *hidden = make_layout("DejaVu Sans 12", "a\u200Db\u00ADc");
    VeltoLayout *boxes =
        markup_layout("DejaVu Sans 12", "<span show='ignorables'>a\u200Db\u00ADc</span>");
    int hidden_w, boxes_w;
    velto_layout_get_size(hidden, &hidden_w, nullptr);
    velto_layout_get_size(boxes, &boxes_w, nullptr);
    EXPECT_GT(boxes_w, hidden_w);
    EXPECT_EQ(velto_layout_get_unknown_glyphs_count(boxes), 0);
    int box_fills = 0;
    // The boxes use the same fill kind as unknown glyphs, while the count checked above stays at
    // 0.
    for (const auto &f : velto::layout_draw_list(boxes).decorations)
        box_fills += f.kind == FillKind::UnknownBox;
    EXPECT_GT(box_fills, 0);
    g_object_unref(hidden);
    g_object_unref(boxes);

    VeltoLayout *breaks = markup_layout("DejaVu Sans 12", "<span show='line-breaks'>a\nb</span>");
    const uint32_t mark = glyph_of(breaks, 0x23CE);
    int marks = 0;
    // All runs are searched, since the mark need not share a run with the letters; one newline
    // must give one mark.
    for (const auto &run : velto::layout_draw_list(breaks).runs)
        for (const auto &g : run.glyphs)
            marks += g.glyph == mark;
    EXPECT_EQ(marks, 1);
    g_object_unref(breaks);
}

} // namespace
