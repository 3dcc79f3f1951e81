// SPDX-License-Identifier: MIT
// Long paragraphs: shaping in chunks changes nothing a layout shows.
#include "layout-fixture.h"

#include <string>

using velto::Glyph;
using velto::layout_impl;

namespace {

class LongParagraphTest : public LayoutTest {
protected:
    void TearDown() override
    {
        velto::set_shape_chunk_bytes(0);
        LayoutTest::TearDown();
    }

    // Every line, run and glyph of the laid-out layout, one line of text
    // per line of the layout.
    static std::string dump(VeltoLayout *layout)
    {
        velto_layout_get_line_count(layout);
        std::string out;
        for (const auto &line : layout_impl(layout)->lines) {
            out += std::to_string(line->start_index) + "+" + std::to_string(line->length) + " x" +
                   std::to_string(line->x) + " y" + std::to_string(line->y) + ":";
            for (const velto::Run &run : line->runs) {
                out += " [" + std::to_string(run.offset) + "+" + std::to_string(run.length) + " x" +
                       std::to_string(run.x) + " w" + std::to_string(run.width) + " l" +
                       std::to_string(run.level);
                for (const Glyph &g : run.glyphs)
                    out += " " + std::to_string(g.glyph) + "," + std::to_string(g.advance) + "," +
                           std::to_string(g.x_offset) + "," + std::to_string(g.y_offset) + "@" +
                           std::to_string(g.cluster) + (g.unsafe_to_break ? "u" : "");
                out += "]";
            }
            out += "\n";
        }
        return out;
    }
};

// One paragraph of several scripts, fonts and directions, laid out with
// chunks far smaller than its items and with each item shaped whole:
// glyphs, positions and line breaks come out the same, wrapped or not.
TEST_F(LongParagraphTest, SmallChunksLayOutAsShapingWhole)
{
    const char *pieces[] = {
        "AVATAR office, Wave To Yo; fi ffl. ",
        "\u0643\u0627\u0646 \u0627\u0644\u062c\u0648 \u062c\u0645\u064a\u0644\u0627\u060c ",
        "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u0939\u093f\u0928\u094d\u0926\u0940 ",
        "\U0001F469\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466 \U0001F1EB\U0001F1F7 ",
    };
    std::string text;
    // Stretches of one script of a kilobyte or more make items longer
    // than a chunk and the text each chunk sees past the part it keeps.
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 40; k++)
            text += pieces[i % 4];
    ASSERT_GT(text.size(), 10000u);
    for (int width : {-1, 300 * VELTO_SCALE}) {
        SCOPED_TRACE(width);
        auto laid_out = [&](int chunk) {
            velto::set_shape_chunk_bytes(chunk);
            VeltoLayout *layout = make_layout("DejaVu Sans 12", text.c_str());
            velto_layout_set_width(layout, width);
            std::string d = dump(layout);
            g_object_unref(layout);
            velto::set_shape_chunk_bytes(0);
            return d;
        };
        const std::string whole = laid_out(1 << 20);
        for (int chunk : {7, 16, 100})
            EXPECT_EQ(laid_out(chunk), whole) << "chunks of " << chunk << " bytes";
    }
}

} // namespace
