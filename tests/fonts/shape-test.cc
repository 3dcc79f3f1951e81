// SPDX-License-Identifier: MIT
// Shaping: kerning, ligatures, Arabic joining, vertical Han, clusters,
// the unsafe-to-break flag, and long items shaped in chunks.
#include "font-fixture.h"

#include <cstring>
#include <string>

using namespace velto;

namespace {

class ShapeTest : public FontMapTest {
protected:
    // Offset and length count bytes, and a length of -1 reaches to the end of the text. The whole
    // text is passed on, not just the item, so the shaper can see the letters on both sides of it.
    std::vector<Glyph> run(Font *font, const char *text, hb_script_t script,
                           hb_direction_t dir = HB_DIRECTION_LTR, int offset = 0, int length = -1)
    {
        const int n = int(strlen(text));
        std::vector<Glyph> out;
        shape(font, text, n, offset, length < 0 ? n - offset : length, script, dir,
              hb_language_from_string("en", -1), out);
        return out;
    }

    static int width(const std::vector<Glyph> &glyphs)
    {
        int w = 0;
        for (const Glyph &g : glyphs)
            w += g.advance;
        return w;
    }

    // The glyph the font maps the character to by itself, before any joining or ligature, or 0 if
    // it has none. Tests compare shaped glyphs with it to see whether a substitution took place.
    static uint32_t glyph_of(Font *font, gunichar ch)
    {
        hb_codepoint_t g = 0;
        hb_font_get_nominal_glyph(font->hb, ch, &g);
        return g;
    }
};

TEST_F(ShapeTest, KerningNarrowsAV)
{
    Font *font = font_for('A');
    ASSERT_NE(font, nullptr);
    auto av = run(font, "AV", HB_SCRIPT_LATIN);
    ASSERT_EQ(av.size(), 2u);
    // Shaped one at a time the letters have no neighbour to kern with, so the sum is the width
    // without kerning.
    const int apart =
        width(run(font, "A", HB_SCRIPT_LATIN)) + width(run(font, "V", HB_SCRIPT_LATIN));
    EXPECT_LT(width(av), apart);
    // A break between a kerned pair changes the advances: HarfBuzz says so.
    EXPECT_TRUE(av[1].unsafe_to_break);
    EXPECT_FALSE(av[0].unsafe_to_break);
}

TEST_F(ShapeTest, AdvancesAreInLayoutUnits)
{
    Font *font = font_for('x');
    ASSERT_NE(font, nullptr);
    // DejaVu Sans's space is 651 of 2048 font units; 16 px is 8 layout units per font unit.
    auto space = run(font, " ", HB_SCRIPT_LATIN);
    ASSERT_EQ(space.size(), 1u);
    // 5208 layout units are about 5.09 px, so the advance must not be rounded to whole pixels.
    EXPECT_EQ(space[0].advance, 651 * 8);
}

TEST_F(ShapeTest, FiLigatureWhenTheFontHasIt)
{
    Font *font = font_for('f');
    ASSERT_NE(font, nullptr);
    if (!font_has_char(font, 0xFB01))
        GTEST_SKIP() << "no fi ligature in " << font->file;
    auto fi = run(font, "fi", HB_SCRIPT_LATIN);
    ASSERT_EQ(fi.size(), 1u);
    // The font's substitution for f and i should lead to the same glyph as the ready-made ligature
    // character. It stands for both letters and takes the cluster of the first.
    EXPECT_EQ(fi[0].glyph, glyph_of(font, 0xFB01));
    EXPECT_EQ(fi[0].cluster, 0u);
}

TEST_F(ShapeTest, ArabicJoiningFormsInVisualOrder)
{
    const char *beh3 = "\u0628\u0628\u0628";
    Font *font = font_for(0x0628);
    ASSERT_NE(font, nullptr);
    auto glyphs = run(font, beh3, HB_SCRIPT_ARABIC, HB_DIRECTION_RTL);
    ASSERT_EQ(glyphs.size(), 3u);
    // Visual order: the last (final) letter comes first.
    EXPECT_EQ(glyphs[0].cluster, 4u);
    EXPECT_EQ(glyphs[1].cluster, 2u);
    EXPECT_EQ(glyphs[2].cluster, 0u);
    const uint32_t isolated = glyph_of(font, 0x0628);
    const uint32_t final_form = glyphs[0].glyph, medial = glyphs[1].glyph,
                   initial = glyphs[2].glyph;
    EXPECT_NE(final_form, medial);
    EXPECT_NE(medial, initial);
    EXPECT_NE(initial, final_form);
    for (uint32_t g : {final_form, medial, initial})
        EXPECT_NE(g, isolated);
}

TEST_F(ShapeTest, ContextOutsideTheItemStillJoins)
{
    // Shaping only the middle letter with its neighbours as context gives
    // the medial form, not the isolated one.
    const char *beh3 = "\u0628\u0628\u0628";
    Font *font = font_for(0x0628);
    ASSERT_NE(font, nullptr);
    auto whole = run(font, beh3, HB_SCRIPT_ARABIC, HB_DIRECTION_RTL);
    // Bytes 2 and 3 are the second letter. Its cluster is still 2, not 0, because clusters count
    // from the start of the text and not of the item.
    auto middle = run(font, beh3, HB_SCRIPT_ARABIC, HB_DIRECTION_RTL, 2, 2);
    ASSERT_EQ(whole.size(), 3u);
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_EQ(middle[0].glyph, whole[1].glyph);
    EXPECT_EQ(middle[0].cluster, 2u);
}

TEST_F(ShapeTest, VerticalHanRunsTopToBottom)
{
    Font *font = font_for(0x4E2D, nullptr, "zh-cn", VELTO_GRAVITY_EAST);
    ASSERT_NE(font, nullptr);
    ASSERT_TRUE(font->vertical);
    // run() passes its default left-to-right direction here; the vertical layout follows from the
    // font's own flag. The advances expected below are positive, while HarfBuzz reports downward
    // ones as negative.
    auto glyphs = run(font, "\u4E2D\u6587", HB_SCRIPT_HAN);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].cluster, 0u);
    // Each of these characters takes three bytes in UTF-8.
    EXPECT_EQ(glyphs[1].cluster, 3u);
    // Without a vmtx table HarfBuzz advances by one em (16 px) downwards.
    for (const Glyph &g : glyphs)
        EXPECT_EQ(g.advance, 16 * VELTO_SCALE);

    Font *upright = font_for(0x4E2D, nullptr, "zh-cn");
    ASSERT_NE(upright, nullptr);
    auto horizontal = run(upright, "\u4E2D", HB_SCRIPT_HAN);
    ASSERT_EQ(horizontal.size(), 1u);
    // Turning the line does not change the shape of this character, only where it is placed
    // against the origin.
    EXPECT_EQ(horizontal[0].glyph, glyphs[0].glyph);
    EXPECT_NE(horizontal[0].x_offset, glyphs[0].x_offset); // centred on the vertical origin
}

TEST_F(ShapeTest, ClustersAreByteOffsetsIntoTheWholeText)
{
    Font *font = font_for('a');
    ASSERT_NE(font, nullptr);
    // x takes one byte and the accented letter two, so the item starts at byte 3 and holds the
    // last two letters.
    auto glyphs = run(font, "x\u00e9ab", HB_SCRIPT_LATIN, HB_DIRECTION_LTR, 3, 2);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].cluster, 3u);
    EXPECT_EQ(glyphs[1].cluster, 4u);
}

TEST_F(ShapeTest, BadRangesAndInvalidTextShapeSafely)
{
    Font *font = font_for('a');
    ASSERT_NE(font, nullptr);
    const char text[] = "abc";
    std::vector<Glyph> out;
    // In order: a start before the text, an end past it (2 + 5 > 3), a start past it, an empty
    // item and a negative length. None may add a glyph.
    const struct {
        int offset, length;
    } bad[] = {{-1, 2}, {2, 5}, {4, 0}, {0, 0}, {1, -3}};
    for (const auto &r : bad)
        shape(font, text, 3, r.offset, r.length, HB_SCRIPT_LATIN, HB_DIRECTION_LTR,
              HB_LANGUAGE_INVALID, out);
    shape(nullptr, text, 3, 0, 3, HB_SCRIPT_LATIN, HB_DIRECTION_LTR, HB_LANGUAGE_INVALID, out);
    EXPECT_TRUE(out.empty());

    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one.
    auto glyphs = run(font,
                      "a\xff\xfe"
                      "b",
                      HB_SCRIPT_LATIN);
    // Each of the two invalid bytes gives one glyph of its own, between those of a and b.
    EXPECT_EQ(glyphs.size(), 4u);
}

// Glyph-for-glyph equality, naming the first glyph that differs.
::testing::AssertionResult same_glyphs(const std::vector<Glyph> &a, const std::vector<Glyph> &b)
{
    // The common part is compared before the lengths, so a lost or extra glyph is reported where
    // the runs first part. A glyph reads as number+advance@cluster, with a u if breaking before it
    // is unsafe.
    for (size_t i = 0; i < std::min(a.size(), b.size()); i++) {
        const Glyph &x = a[i], &y = b[i];
        if (x.glyph != y.glyph || x.advance != y.advance || x.x_offset != y.x_offset ||
            x.y_offset != y.y_offset || x.cluster != y.cluster ||
            x.unsafe_to_break != y.unsafe_to_break)
            return ::testing::AssertionFailure()
                   << "glyph " << i << ": " << x.glyph << "+" << x.advance << "@" << x.cluster
                   << (x.unsafe_to_break ? "u" : "") << " against " << y.glyph << "+" << y.advance
                   << "@" << y.cluster << (y.unsafe_to_break ? "u" : "");
    }
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " glyphs against " << b.size();
    return ::testing::AssertionSuccess();
}

// Long items are shaped in chunks cut where HarfBuzz allows; the glyphs
// must be exactly those of shaping the item whole, whatever the chunk
// size, for scripts that join, reorder, kern and form ligatures and
// sequences, and for texts with few places to cut or none at all.
TEST_F(ShapeTest, ChunkedShapingEqualsShapingWhole)
{
    // The probe character picks the font through the fallback list, and the piece is repeated to
    // make an item much longer than the smaller chunks.
    const struct {
        const char *name, *desc;
        gunichar probe;
        const char *piece;
        int repeat;
        hb_script_t script;
        hb_direction_t dir;
    } cases[] = {
        {"latin", "DejaVu Sans", 'A', "AVATAR office, Wave To Yo; fi ffl. ", 60, HB_SCRIPT_LATIN,
         HB_DIRECTION_LTR},
        {"latin ligatures", "Inter Variable", 'A', "Affine offices fly; AV Ty \u2014 T.V. 1/2 ", 60,
         HB_SCRIPT_LATIN, HB_DIRECTION_LTR},
        {"latin marks", "DejaVu Sans", 'a',
         "a\u0301q\u0307\u0323o\u0308\u0304x\u0361ye\u0301\u0302", 80, HB_SCRIPT_LATIN,
         HB_DIRECTION_LTR},
        {"arabic", nullptr, 0x0628,
         "\u0643\u0627\u0646 \u0627\u0644\u062c\u0648 \u062c\u0645\u064a\u0644\u0627\u060c "
         "\u0644\u0644\u0651\u064e\u0647 \u0628\u0650\u0633\u0652\u0645\u0650 ",
         60, HB_SCRIPT_ARABIC, HB_DIRECTION_RTL},
        {"arabic without spaces", nullptr, 0x0628, "\u0628\u0646\u062a\u0647\u0640", 200,
         HB_SCRIPT_ARABIC, HB_DIRECTION_RTL},
        {"devanagari", nullptr, 0x0915,
         "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u0939\u093f\u0928\u094d\u0926\u0940 "
         "\u0930\u094d\u0915\u093f \u0926\u094d\u0927 ",
         60, HB_SCRIPT_DEVANAGARI, HB_DIRECTION_LTR},
        {"emoji zwj", "Noto Color Emoji", 0x1F469,
         "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 "
         "\U0001F468\U0001F3FD\u200D\U0001F680\U0001F3F3\uFE0F\u200D\U0001F308"
         "\U0001F1EB\U0001F1F7 ",
         40, HB_SCRIPT_COMMON, HB_DIRECTION_LTR},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Font *font = font_for(c.probe, c.desc);
        ASSERT_NE(font, nullptr);
        // Without coverage both ways of shaping could give the same row of missing glyphs and the
        // comparison would prove nothing.
        ASSERT_TRUE(font_has_char(font, c.probe)) << font->file;
        // The item leaves out one piece at each end. For the Arabic case without spaces, 10 bytes
        // repeated 200 times make 2000 bytes, with an item of 1980 bytes starting at 10.
        std::string text;
        for (int i = 0; i < c.repeat; i++)
            text += c.piece;
        // The first and last pieces are context only.
        const int offset = int(strlen(c.piece)), length = int(text.size()) - 2 * offset;
        auto shaped = [&](int chunk) {
            set_shape_chunk_bytes(chunk);
            std::vector<Glyph> out;
            shape(font, text.data(), int(text.size()), offset, length, c.script, c.dir,
                  hb_language_get_default(), out);
            // The chunk size is a setting outside the call, so it is put back before anything else
            // shapes text.
            set_shape_chunk_bytes(0);
            return out;
        };
        // A chunk of 1048576 bytes is larger than any text of the table, so this run is never cut
        // and serves as the reference.
        const std::vector<Glyph> whole = shaped(1 << 20);
        ASSERT_GT(whole.size(), 100u);
        // The smallest size ends inside a cluster for some scripts: the first emoji family is 25
        // bytes long, so a cut after 7 bytes would split it and another place has to be found. The
        // largest leaves only a few chunks.
        for (int chunk : {7, 16, 40, 100, 333, 1000})
            EXPECT_TRUE(same_glyphs(shaped(chunk), whole)) << "chunks of " << chunk << " bytes";
    }
}

} // namespace
