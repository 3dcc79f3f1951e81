// SPDX-License-Identifier: MIT
// Shared helpers of the rendering tests: fonts from a font map of a given
// kind, hand-made draw lists of shaped text, and grey images with their
// ink boxes.
#pragma once

#include "fonts/fonts.hh"
#include "velto-internal.hh"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace render_test {

// A font of the test's font map, by description text ("DejaVu Sans 20px").
// The map's cache keeps the font alive: a test asks for a handful only.
inline velto::Font *load_font(VeltoFontMap *map, const char *desc_text,
                              const VeltoMatrix *ctm = nullptr)
{
    VeltoFontDescription *desc = velto_font_description_from_string(desc_text);
    auto set = velto::font_map_load_fontset(map, desc, velto_language_from_string("en"), ctm,
                                            VELTO_GRAVITY_SOUTH);
    velto_font_description_free(desc);
    return velto::fontset_font_for_char(set.get(), 'H');
}

// One line of text shaped in font, the baseline at the font's ascent:
// the logical box is (0, 0, advance, ascent + descent) in layout units.
struct TextLine {
    velto::DrawList list;
    VeltoRectangle logical{0, 0, 0, 0};
};

inline TextLine shaped_line(velto::Font *font, const std::string &text, velto::Paint paint = {})
{
    std::vector<velto::Glyph> glyphs;
    velto::shape(font, text.data(), (int) text.size(), 0, (int) text.size(), HB_SCRIPT_LATIN,
                 HB_DIRECTION_LTR, hb_language_from_string("en", -1), glyphs);
    TextLine line;
    velto::GlyphRun run;
    run.font = font;
    run.paint = paint;
    int x = 0;
    for (const velto::Glyph &g : glyphs) {
        run.glyphs.push_back({g.glyph, x + g.x_offset, font->ascent - g.y_offset});
        x += g.advance;
    }
    line.list.runs.push_back(run);
    line.logical = {0, 0, x, font->ascent + font->descent};
    return line;
}

// A rectangle of whole pixels: [x0, x1) x [y0, y1); empty when x1 <= x0.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

inline Box pixel_box(const VeltoRectangle &r, double dx = 0, double dy = 0)
{
    return Box{(int) std::floor(dx + r.x / 1024.0), (int) std::floor(dy + r.y / 1024.0),
               (int) std::ceil(dx + (r.x + r.width) / 1024.0),
               (int) std::ceil(dy + (r.y + r.height) / 1024.0)};
}

// An 8-bit image of ink coverage, 0 none, 255 full.
struct Gray {
    int width = 0, height = 0;
    std::vector<uint8_t> px;

    Gray() = default;
    Gray(int w, int h, uint8_t fill = 0) : width(w), height(h), px((size_t) w * h, fill) {}
    uint8_t at(int x, int y) const { return px[(size_t) y * width + x]; }
    uint8_t &at(int x, int y) { return px[(size_t) y * width + x]; }

    // The box of pixels above threshold.
    Box ink_box(int threshold = 0) const
    {
        Box b{width, height, 0, 0};
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (at(x, y) > threshold) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x + 1);
                    b.y1 = std::max(b.y1, y + 1);
                }
        return b;
    }
    long sum() const
    {
        long s = 0;
        for (uint8_t v : px)
            s += v;
        return s;
    }
    int count(int threshold) const
    {
        return (int) std::count_if(px.begin(), px.end(), [&](uint8_t v) { return v > threshold; });
    }
    long ink_outside(const Box &b) const
    {
        long s = 0;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (x < b.x0 || x >= b.x1 || y < b.y0 || y >= b.y1)
                    s += at(x, y);
        return s;
    }
    // Mean absolute difference per pixel to another image of the same size.
    double mean_difference(const Gray &o) const
    {
        long d = 0;
        for (size_t i = 0; i < px.size(); i++)
            d += std::abs((int) px[i] - (int) o.px[i]);
        return px.empty() ? 0 : (double) d / (double) px.size();
    }
};

inline bool contains(const Box &outer, const Box &inner)
{
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
           inner.y1 <= outer.y1;
}

inline std::string describe(const Box &b)
{
    return "[" + std::to_string(b.x0) + "," + std::to_string(b.y0) + " - " + std::to_string(b.x1) +
           "," + std::to_string(b.y1) + ")";
}

// Writes img as a binary PGM (ink dark on white) for a person to look at,
// into the build's test directory; failures to write are not errors.
inline void save_for_review(const Gray &img, const std::string &name)
{
    std::string path = name + ".pgm";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "P5\n%d %d\n255\n", img.width, img.height);
    for (uint8_t v : img.px)
        fputc(255 - v, f);
    fclose(f);
}

// "Hello" in DejaVu Sans 20px on a new context of map, under matrix
// (NULL: none); the layout holds the context.
inline VeltoLayout *hello_layout(VeltoFontMap *map, const VeltoMatrix *matrix = nullptr)
{
    VeltoContext *context = velto_font_map_create_context(map);
    if (matrix)
        velto_context_set_matrix(context, matrix);
    VeltoLayout *layout = velto_layout_new(context);
    g_object_unref(context);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 20px");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_text(layout, "Hello", -1);
    return layout;
}

// text (emoji) in "Sans 32px" on a new context of map; the layout holds
// the context.
inline VeltoLayout *emoji_layout(VeltoFontMap *map, const char *text = "\xF0\x9F\x98\x80")
{
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoLayout *layout = velto_layout_new(context);
    g_object_unref(context);
    VeltoFontDescription *desc = velto_font_description_from_string("Sans 32px");
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    velto_layout_set_markup(layout, text, -1);
    return layout;
}

// The ink of a 32-pixel emoji: about as tall as the size, inside the
// layout's logical box drawn at (x, y).
inline void expect_emoji_ink(const Gray &img, VeltoLayout *layout, int x, int y)
{
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    Box ink = img.ink_box(), box = pixel_box(logical, x, y);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.y1 - ink.y0, 26) << describe(ink);
    EXPECT_LE(ink.y1 - ink.y0, 38) << describe(ink);
    EXPECT_TRUE(contains(box, ink)) << describe(ink) << " not in " << describe(box);
}

// A colour of its own for a run or fill.
inline velto::Paint colour(guint16 r, guint16 g, guint16 b, guint16 alpha = 65535)
{
    velto::Paint p;
    p.has_color = true;
    p.color = {r, g, b};
    p.alpha = alpha;
    return p;
}

// The ink of line drawn at pixel (x, y) lies inside its logical box,
// spans most of its width and has solid stems.
inline void expect_ink_inside_logical(const Gray &img, const TextLine &line, int x, int y)
{
    Box logical = pixel_box(line.logical, x, y);
    Box ink = img.ink_box();
    ASSERT_FALSE(ink.empty());
    EXPECT_TRUE(contains(logical, ink)) << describe(ink) << " not in " << describe(logical);
    EXPECT_EQ(img.ink_outside(logical), 0);
    EXPECT_GT(ink.width(), logical.width() * 3 / 4);
    EXPECT_GT(img.count(250), 30);
}

// One rendering binding as the tables that run over every binding see it:
// its font map, and a draw list or a layout drawn in black at the whole
// pixel (x, y) on a clear w x h ground, read back as ink coverage.
class Binding {
public:
    virtual ~Binding() = default;
    virtual VeltoFontMap *font_map() = 0;
    virtual Gray draw(const velto::DrawList &list, int w, int h, int x, int y) = 0;
    virtual Gray draw_layout(VeltoLayout *layout, int w, int h, int x, int y) = 0;
    // Whether the binding draws 1-bit ink: every pixel none or full.
    virtual bool crisp() const { return false; }
};

// The pixels that are neither clear nor full.
inline int partial_pixels(const Gray &img)
{
    return (int) std::count_if(img.px.begin(), img.px.end(),
                               [](uint8_t v) { return v != 0 && v != 255; });
}

} // namespace render_test
