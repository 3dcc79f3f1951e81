// SPDX-License-Identifier: MIT
// Paint and shaping: a colour, background, underline or strikethrough over
// part of a text changes no glyph, advance, run or caret, wherever it
// starts or ends; the draw list still paints each grapheme in its own
// paint.
#include "layout-fixture.h"

#include <velto/velto-attributes.h>

#include <string>
#include <vector>

namespace {

class LayoutPaintTest : public LayoutTest {};

// Everything shaping and positioning decide, as text: the runs (text,
// level, glyphs), the layout's size, and every index's caret rectangles.
std::string shaping_of(VeltoLayout *layout)
{
    std::string out;
    auto rect = [&out](const VeltoRectangle &r) {
        out += std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
               "," + std::to_string(r.height) + " ";
    };
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    do {
        VeltoLayoutRun *run = velto_layout_iter_get_run_readonly(iter);
        if (!run) {
            out += "| ";
            continue;
        }
        out += "[" + std::to_string(velto_layout_run_get_start_index(run)) + "+" +
               std::to_string(velto_layout_run_get_length(run)) + "@" +
               std::to_string(velto_layout_run_get_level(run));
        int n = 0;
        const VeltoGlyphInfo *glyphs = velto_layout_run_get_glyphs(run, &n);
        for (int i = 0; i < n; i++)
            out += " " + std::to_string(glyphs[i].glyph) + ":" + std::to_string(glyphs[i].width) +
                   ":" + std::to_string(glyphs[i].x_offset) + ":" +
                   std::to_string(glyphs[i].y_offset) + ":" + std::to_string(glyphs[i].cluster);
        out += "] ";
    } while (velto_layout_iter_next_run(iter));
    velto_layout_iter_free(iter);
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    out += "\nsize ";
    rect(logical);
    const char *text = velto_layout_get_text(layout);
    for (const char *c = text;; c = g_utf8_next_char(c)) {
        const int i = (int) (c - text);
        VeltoRectangle pos, strong, weak;
        velto_layout_index_to_pos(layout, i, &pos);
        velto_layout_get_cursor_pos(layout, i, &strong, &weak);
        out += "\n" + std::to_string(i) + ": ";
        rect(pos);
        rect(strong);
        rect(weak);
        if (!*c)
            break;
    }
    return out;
}

// What drawing shows: each glyph once (a ligature in parts counts its
// first part), with its font, origin and the text of its cluster, in
// drawing order; and that every cluster lies inside its run's text.
std::string drawn_of(VeltoLayout *layout)
{
    std::string out;
    const char *text = velto_layout_get_text(layout);
    for (const velto::GlyphRun &run : velto::layout_draw_list(layout).runs) {
        for (const velto::PositionedGlyph &g : run.glyphs) {
            EXPECT_TRUE(run.text.empty() || g.cluster < run.text.size());
            if (!run.first_part)
                continue;
            out += std::to_string(g.glyph) + "@" + std::to_string(g.x) + "," + std::to_string(g.y) +
                   " ";
        }
        if (run.first_part && !run.text.empty())
            out += "'" + std::to_string(run.text.data() - text) + "+" +
                   std::to_string(run.text.size()) + "' ";
    }
    return out;
}

struct PaintKind {
    const char *name;
    VeltoAttribute *(*make)();
};

const PaintKind kPaints[] = {
    {"foreground", [] { return velto_attr_foreground_new(65535, 0, 0); }},
    {"foreground alpha", [] { return velto_attr_foreground_alpha_new(20000); }},
    {"background", [] { return velto_attr_background_new(0, 0, 65535); }},
    {"underline", [] { return velto_attr_underline_new(VELTO_UNDERLINE_SINGLE); }},
    {"error underline", [] { return velto_attr_underline_new(VELTO_UNDERLINE_ERROR); }},
    {"strikethrough", [] { return velto_attr_strikethrough_new(TRUE); }},
    {"overline", [] { return velto_attr_overline_new(VELTO_OVERLINE_SINGLE); }},
};

struct PaintText {
    const char *what;
    const char *font;
    const char *text;
};

const PaintText kTexts[] = {
    {"Hebrew with points", "Sans 20px", "בְּרֵאשִׁית שָׁלוֹם"},
    {"Arabic with harakat and tanween", "Sans 20px", "كِتَابٌ مُحَمَّدٌ لا"},
    {"Devanagari conjuncts and vowel signs", "Sans 20px", "क्षत्रिय क्षि हिन्दी"},
    {"Thai", "Sans 20px", "กำลังสี่ น้ำ"},
    {"Hangul jamo", "Sans 20px", "\u1100\u1161\u11A8\u1112\u1161\u11AB"},
    {"decomposed Latin", "DejaVu Serif 20px", "e\u0301te\u0301 n\u0303o\u0308"},
    {"emoji ZWJ", "Sans 20px", "👩‍👩‍👧 👩🏽‍💻"},
    {"flags", "Sans 20px", "🇺🇸🇫🇷"},
    {"keycaps", "Sans 20px", "1️⃣#️⃣"},
    {"kerning", "DejaVu Serif 20px", "AVA"},
    {"ligature", "DejaVu Serif 20px", "fine"},
    {"ligatures", "DejaVu Serif 20px", "office"},
};

// A span of each paint from every character to the end, and over each
// single character (so that it ends inside clusters too), against the
// plain text: the same shaping, and drawing shows the same glyphs at the
// same places.
TEST_F(LayoutPaintTest, PaintChangesNoGlyphAdvanceOrCaret)
{
    for (const PaintText &t : kTexts) {
        SCOPED_TRACE(t.what);
        VeltoLayout *plain = make_layout(t.font, t.text);
        const std::string expected = shaping_of(plain);
        std::string plain_glyphs = drawn_of(plain);
        // Glyph runs split at paint changes, so only the glyphs and
        // their places must match; the texts of the runs differ.
        auto glyphs_only = [](std::string d) {
            std::string out;
            for (size_t at = 0; at < d.size();) {
                size_t end = d.find(' ', at);
                if (end == std::string::npos)
                    end = d.size();
                if (d[at] != '\'')
                    out += d.substr(at, end - at) + " ";
                at = end + 1;
            }
            return out;
        };
        plain_glyphs = glyphs_only(plain_glyphs);
        g_object_unref(plain);
        const int len = (int) strlen(t.text);
        for (const PaintKind &paint : kPaints) {
            for (const char *c = t.text; *c; c = g_utf8_next_char(c)) {
                const int start = (int) (c - t.text);
                const int next = (int) (g_utf8_next_char(c) - t.text);
                for (int end : {len, next}) {
                    SCOPED_TRACE(std::string(paint.name) + " over [" + std::to_string(start) +
                                 ", " + std::to_string(end) + ")");
                    VeltoLayout *layout = make_layout(t.font, t.text);
                    VeltoAttrList *list = velto_attr_list_new();
                    VeltoAttribute *attr = paint.make();
                    attr->start_index = (guint) start;
                    attr->end_index = (guint) end;
                    velto_attr_list_insert(list, attr);
                    velto_layout_set_attributes(layout, list);
                    velto_attr_list_unref(list);
                    EXPECT_EQ(shaping_of(layout), expected);
                    EXPECT_EQ(glyphs_only(drawn_of(layout)), plain_glyphs);
                    g_object_unref(layout);
                }
            }
        }
    }
}

// The same through markup, at the places the findings named: kerning,
// a ligature, a conjunct, lam-alef, a ZWJ family and a flag.
TEST_F(LayoutPaintTest, ColourSpansInMarkupKeepTheShaping)
{
    const struct {
        const char *font, *plain, *marked;
    } cases[] = {
        {"DejaVu Serif 20px", "AVA", "A<span foreground='red'>VA</span>"},
        {"DejaVu Serif 20px", "fine", "f<span foreground='red'>ine</span>"},
        {"DejaVu Serif 20px", "office",
         "o<span color='red'>f</span><span underline='single'>f</span>i<span "
         "background='yellow'>ce</span>"},
        {"Sans 20px", "क्ष", "क्<span foreground='red'>ष</span>"},
        {"Sans 20px", "لا", "ل<span foreground='red'>ا</span>"},
        {"Sans 20px", "👩‍👩‍👧", "👩‍<span foreground='red'>👩‍👧</span>"},
        {"Sans 20px", "🇺🇸", "🇺<span foreground='red'>🇸</span>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marked);
        VeltoLayout *plain = make_layout(c.font, c.plain);
        VeltoLayout *marked = markup_layout(c.font, c.marked);
        ASSERT_STREQ(velto_layout_get_text(marked), c.plain);
        EXPECT_EQ(shaping_of(marked), shaping_of(plain));
        g_object_unref(plain);
        g_object_unref(marked);
    }
}

// Spans that change what shaping depends on still split the text: a
// ligature or kerning pair across them is not formed.
TEST_F(LayoutPaintTest, ShapingSpansStillSplit)
{
    const char *cases[] = {
        "f<span font_features='-kern'>i</span>",
        "f<span letter_spacing='1024'>i</span>",
        "f<span size='larger'>i</span>",
        "f<span weight='bold'>i</span>",
        "f<span lang='tr'>i</span>",
        "f<span rise='1024'>i</span>",
    };
    for (const char *markup : cases) {
        SCOPED_TRACE(markup);
        VeltoLayout *layout = markup_layout("DejaVu Serif 20px", markup);
        int runs = 0;
        VeltoLayoutIter *iter = velto_layout_get_iter(layout);
        do
            runs += velto_layout_iter_get_run_readonly(iter) != nullptr;
        while (velto_layout_iter_next_run(iter));
        velto_layout_iter_free(iter);
        EXPECT_EQ(runs, 2);
        g_object_unref(layout);
    }
}

// The draw list paints by grapheme: glyph runs of one paint each, their
// texts the bytes they show; a ligature over graphemes of two paints is
// one glyph drawn in two clipped parts, the first holding its text, and
// backgrounds and lines cover only their graphemes.
TEST_F(LayoutPaintTest, DrawListPaintsEachGrapheme)
{
    VeltoLayout *plain = make_layout("DejaVu Serif 40px", "fi");
    const velto::DrawList &plain_list = velto::layout_draw_list(plain);
    ASSERT_EQ(plain_list.runs.size(), 1u);
    ASSERT_EQ(plain_list.runs[0].glyphs.size(), 1u) << "DejaVu Serif has an fi ligature";
    const uint32_t ligature = plain_list.runs[0].glyphs[0].glyph;

    VeltoLayout *layout = markup_layout("DejaVu Serif 40px",
                                        "<span foreground='#ff0000' underline='single'>f</span>"
                                        "<span foreground='#0000ff' background='#00ff00'>i</span>");
    const velto::DrawList &list = velto::layout_draw_list(layout);
    VeltoRectangle f_box, i_box;
    velto_layout_index_to_pos(layout, 0, &f_box);
    velto_layout_index_to_pos(layout, 1, &i_box);
    ASSERT_EQ(list.runs.size(), 2u);
    const velto::GlyphRun &red = list.runs[0], &blue = list.runs[1];
    for (const velto::GlyphRun *part : {&red, &blue}) {
        ASSERT_EQ(part->glyphs.size(), 1u);
        EXPECT_EQ(part->glyphs[0].glyph, ligature);
        EXPECT_TRUE(part->clipped);
    }
    EXPECT_EQ(red.paint.color.red, 65535);
    EXPECT_EQ(blue.paint.color.blue, 65535);
    EXPECT_TRUE(red.first_part);
    EXPECT_FALSE(blue.first_part);
    EXPECT_EQ(red.text, "fi");
    EXPECT_EQ(blue.text, "");
    EXPECT_EQ(red.clip_x1, f_box.x + f_box.width);
    EXPECT_EQ(blue.clip_x0, i_box.x);
    EXPECT_LE(red.clip_x0, 0);
    EXPECT_GE(blue.clip_x1, i_box.x + i_box.width);

    ASSERT_EQ(list.backgrounds.size(), 1u);
    EXPECT_EQ(list.backgrounds[0].rect.x, i_box.x);
    EXPECT_EQ(list.backgrounds[0].rect.width, i_box.width);
    int underlines = 0;
    for (const velto::Fill &f : list.decorations) {
        if (f.kind != velto::FillKind::Underline)
            continue;
        underlines++;
        EXPECT_EQ(f.rect.x, f_box.x);
        EXPECT_EQ(f.rect.width, f_box.width);
        EXPECT_EQ(f.paint.color.red, 65535);
    }
    EXPECT_EQ(underlines, 1);
    g_object_unref(layout);
    g_object_unref(plain);

    // Whole clusters in different paints make glyph runs of their own,
    // each with its own bytes; in a right-to-left run too.
    const struct {
        const char *markup;
        std::vector<std::string> texts;
    } cases[] = {
        {"A<span foreground='red'>VA</span>", {"A", "VA"}},
        {"ab<span foreground='red'>cd</span>ef", {"ab", "cd", "ef"}},
        {"אב<span foreground='red'>גד</span>", {"גד", "אב"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.markup);
        VeltoLayout *l = markup_layout("DejaVu Sans 20px", c.markup);
        std::vector<std::string> texts;
        for (const velto::GlyphRun &run : velto::layout_draw_list(l).runs) {
            texts.emplace_back(run.text);
            EXPECT_FALSE(run.clipped);
            for (const velto::PositionedGlyph &g : run.glyphs)
                EXPECT_LT(g.cluster, run.text.size());
        }
        EXPECT_EQ(texts, c.texts);
        g_object_unref(l);
    }
}

} // namespace
