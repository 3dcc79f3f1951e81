// SPDX-License-Identifier: MIT
// The checks every rendering binding owes alike, each one table of cases
// run over every binding it applies to: FT2 into grey bitmaps, cairo into
// A8 surfaces, Xft and core X on the suite's X server, and core X once more
// on a server of its own without the RENDER extension.
// GoogleTest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <velto/velto-cairo.h>
#include <velto/velto-ft2.h>
#include <velto/velto-x.h>
#include <velto/velto-xft.h>

#include "render/render-cairo.hh"
#include "render/render-ft2.hh"
#include "render/render-x.hh"
#include "render/render-xft.hh"
#include "x-fixture.h"

#include <memory>

using namespace render_test;

namespace {

const VeltoMatrix kIdentity = VELTO_MATRIX_INIT;

// ------------------------------------------------------------ bindings

class Ft2Binding : public Binding {
public:
    Ft2Binding() : map_(velto_ft2_font_map_new()) {}
    ~Ft2Binding() override { g_object_unref(map_); }
    VeltoFontMap *font_map() override { return map_; }
    Gray draw(const velto::DrawList &list, int w, int h, int x, int y) override
    {
        Gray img(w, h);
        FT_Bitmap bm = bitmap(img);
        velto::ft2_render_draw_list(&bm, list, kIdentity, x, y);
        return img;
    }
    Gray draw_layout(VeltoLayout *layout, int w, int h, int x, int y) override
    {
        Gray img(w, h);
        FT_Bitmap bm = bitmap(img);
        velto_ft2_render_layout(&bm, layout, x, y);
        return img;
    }

private:
    static FT_Bitmap bitmap(Gray &img)
    {
        FT_Bitmap bm = {};
        bm.width = (unsigned) img.width;
        bm.rows = (unsigned) img.height;
        bm.pitch = img.width;
        bm.buffer = img.px.data();
        bm.num_grays = 256;
        bm.pixel_mode = FT_PIXEL_MODE_GRAY;
        return bm;
    }

    VeltoFontMap *map_;
};

// An A8 surface, the current point at (x, y): its alpha is the coverage.
class CairoBinding : public Binding {
public:
    CairoBinding() : map_(velto_cairo_font_map_new()) {}
    ~CairoBinding() override { g_object_unref(map_); }
    VeltoFontMap *font_map() override { return map_; }
    Gray draw(const velto::DrawList &list, int w, int h, int x, int y) override
    {
        return paint(w, h, x, y,
                     [&](cairo_t *cr) { velto::cairo_render_draw_list(cr, list, nullptr); });
    }
    Gray draw_layout(VeltoLayout *layout, int w, int h, int x, int y) override
    {
        return paint(w, h, x, y, [&](cairo_t *cr) { velto_cairo_show_layout(cr, layout); });
    }

private:
    template <typename Show>
    static Gray paint(int w, int h, int x, int y, Show show)
    {
        cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
        cairo_t *cr = cairo_create(s);
        cairo_move_to(cr, x, y);
        show(cr);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        Gray img(w, h);
        const unsigned char *data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int r = 0; r < h; r++)
            for (int c = 0; c < w; c++)
                img.at(c, r) = data[r * stride + c];
        cairo_surface_destroy(s);
        return img;
    }

    VeltoFontMap *map_;
};

// Black through an XftDraw on a white pixmap of the suite's X server.
class XftBinding : public Binding {
public:
    explicit XftBinding(Display *dpy)
        : dpy_(dpy), screen_(DefaultScreen(dpy)), map_(velto_xft_get_font_map(dpy, screen_))
    {}
    ~XftBinding() override
    {
        velto_xft_shutdown_display(dpy_, screen_);
        XCloseDisplay(dpy_);
    }
    VeltoFontMap *font_map() override { return map_; }
    Gray draw(const velto::DrawList &list, int w, int h, int x, int y) override
    {
        return paint(w, h, [&](XftDraw *d, XftColor *c) {
            velto::xft_render_draw_list(d, c, list, kIdentity, x * 1024, y * 1024);
        });
    }
    Gray draw_layout(VeltoLayout *layout, int w, int h, int x, int y) override
    {
        return paint(w, h, [&](XftDraw *d, XftColor *c) {
            velto_xft_render_layout(d, c, layout, x * 1024, y * 1024);
        });
    }

private:
    template <typename Show>
    Gray paint(int w, int h, Show show)
    {
        Pixmap p = white_pixmap(dpy_, w, h);
        XftDraw *d =
            XftDrawCreate(dpy_, p, DefaultVisual(dpy_, screen_), DefaultColormap(dpy_, screen_));
        XftColor black = {};
        black.color = {0, 0, 0, 65535};
        show(d, &black);
        XftDrawDestroy(d);
        Gray img = read_pixels(dpy_, p, w, h).ink();
        XFreePixmap(dpy_, p);
        return img;
    }

    Display *dpy_;
    int screen_;
    VeltoFontMap *map_;
};

// The GC's black foreground on a white pixmap; with a server of its own
// when given one.
class XBinding : public Binding {
public:
    XBinding(Display *dpy, std::unique_ptr<PrivateXServer> server)
        : server_(std::move(server)), dpy_(dpy), map_(velto_x_font_map_for_display(dpy))
    {}
    ~XBinding() override
    {
        velto_x_shutdown_display(dpy_);
        XCloseDisplay(dpy_);
    }
    VeltoFontMap *font_map() override { return map_; }
    bool crisp() const override { return true; }
    Gray draw(const velto::DrawList &list, int w, int h, int x, int y) override
    {
        return paint(w, h,
                     [&](Pixmap p, GC gc) { velto::x_render_draw_list(dpy_, p, gc, list, x, y); });
    }
    Gray draw_layout(VeltoLayout *layout, int w, int h, int x, int y) override
    {
        return paint(w, h,
                     [&](Pixmap p, GC gc) { velto_x_render_layout(dpy_, p, gc, layout, x, y); });
    }

private:
    template <typename Show>
    Gray paint(int w, int h, Show show)
    {
        Pixmap p = white_pixmap(dpy_, w, h);
        GC gc = XCreateGC(dpy_, p, 0, nullptr);
        XSetForeground(dpy_, gc, BlackPixel(dpy_, DefaultScreen(dpy_)));
        show(p, gc);
        XFreeGC(dpy_, gc);
        Gray img = read_pixels(dpy_, p, w, h).ink();
        XFreePixmap(dpy_, p);
        return img;
    }

    std::unique_ptr<PrivateXServer> server_; // outlives the display
    Display *dpy_;
    VeltoFontMap *map_;
};

// A binding the tables can name; make() reports in why what it lacks.
struct BindingKind {
    const char *name;
    std::unique_ptr<Binding> (*make)(std::string &why);
};

std::unique_ptr<Binding> make_ft2(std::string &)
{
    return std::make_unique<Ft2Binding>();
}

std::unique_ptr<Binding> make_cairo(std::string &)
{
    return std::make_unique<CairoBinding>();
}

std::unique_ptr<Binding> make_xft(std::string &why)
{
    Display *dpy = open_display(nullptr);
    if (!dpy) {
        why = "no X server at DISPLAY";
        return nullptr;
    }
    return std::make_unique<XftBinding>(dpy);
}

std::unique_ptr<Binding> make_x(std::string &why)
{
    Display *dpy = open_display(nullptr);
    if (!dpy) {
        why = "no X server at DISPLAY";
        return nullptr;
    }
    return std::make_unique<XBinding>(dpy, nullptr);
}

// Core X needs nothing of RENDER: the same checks on a server without it.
std::unique_ptr<Binding> make_x_without_render(std::string &why)
{
    auto server =
        std::make_unique<PrivateXServer>(std::vector<std::string>{"-extension", "RENDER"});
    Display *dpy = server->running() ? open_display(server->name().c_str()) : nullptr;
    if (!dpy) {
        why = "could not start a private Xvfb";
        return nullptr;
    }
    int op, event, error;
    if (XQueryExtension(dpy, "RENDER", &op, &event, &error)) {
        XCloseDisplay(dpy);
        why = "the private Xvfb has RENDER";
        return nullptr;
    }
    return std::make_unique<XBinding>(dpy, std::move(server));
}

const BindingKind kFt2{"ft2", make_ft2}, kCairo{"cairo", make_cairo}, kXft{"xft", make_xft},
    kX{"x", make_x}, kXWithoutRender{"x_without_render", make_x_without_render};

const BindingKind kEveryBinding[] = {kFt2, kCairo, kXft, kX, kXWithoutRender};

void PrintTo(const BindingKind &kind, std::ostream *out)
{
    *out << kind.name;
}

std::string binding_name(const ::testing::TestParamInfo<BindingKind> &info)
{
    return info.param.name;
}

// A table's test: the binding of its parameter, made afresh for each test.
class Table : public ::testing::TestWithParam<BindingKind> {
protected:
    void SetUp() override
    {
        std::string why;
        binding = GetParam().make(why);
        ASSERT_NE(binding, nullptr) << why;
        map = binding->font_map();
    }
    void TearDown() override { binding.reset(); }

    std::string review_name(const std::string &what) const
    {
        return std::string(GetParam().name) + "-" + what;
    }

    std::unique_ptr<Binding> binding;
    VeltoFontMap *map = nullptr;
};

// --------------------------------------------------------------- "Hello"

class Hello : public Table {};

// Shaped "Hello" drawn as a draw list, and the same text as a layout
// through the binding's public entry point.
TEST_P(Hello, DrawListInkInsideTheLogicalBox)
{
    velto::Font *font = load_font(map, "DejaVu Sans 20px");
    ASSERT_NE(font, nullptr);
    TextLine line = shaped_line(font, "Hello");
    Gray img = binding->draw(line.list, 120, 40, 10, 5);
    save_for_review(img, review_name("hello"));

    expect_ink_inside_logical(img, line, 10, 5);
    Box logical = pixel_box(line.logical, 10, 5);
    // Stems are solid; most of the box is not inked.
    EXPECT_GT(img.count(128), 80);
    EXPECT_LT(img.count(0), logical.width() * logical.height() / 2);
    if (binding->crisp()) {
        EXPECT_EQ(partial_pixels(img), 0) << "1-bit glyphs leave only foreground and background";
    }
}

TEST_P(Hello, LayoutInkInsideItsExtents)
{
    VeltoLayout *layout = hello_layout(map);
    VeltoRectangle ink, logical;
    velto_layout_get_extents(layout, &ink, &logical);
    ASSERT_GT(logical.width, 0);
    Gray img = binding->draw_layout(layout, 120, 40, 10, 5);
    save_for_review(img, review_name("layout-hello"));
    Box box = pixel_box(logical, 10, 5), got = img.ink_box();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(contains(box, got)) << describe(got) << " not in " << describe(box);
    Box ink_extents = pixel_box(ink, 10, 5);
    EXPECT_TRUE(contains(Box{got.x0 - 1, got.y0 - 1, got.x1 + 1, got.y1 + 1}, ink_extents))
        << "ink extents " << describe(ink_extents) << " vs drawn " << describe(got);
    EXPECT_GT(img.count(250), 30);
    g_object_unref(layout);
}

INSTANTIATE_TEST_SUITE_P(Every, Hello, ::testing::ValuesIn(kEveryBinding), binding_name);

// Antialiased bindings draw FreeType's own picture of the glyphs: each
// comes within a pixel and a little grey of the FT2 binding's.
class LikeFt2 : public Table {};

TEST_P(LikeFt2, HelloMatchesTheFt2Picture)
{
    velto::Font *font = load_font(map, "DejaVu Sans 20px");
    ASSERT_NE(font, nullptr);
    Gray img = binding->draw(shaped_line(font, "Hello").list, 120, 40, 10, 5);
    Ft2Binding ft2_binding;
    velto::Font *ft2_font = load_font(ft2_binding.font_map(), "DejaVu Sans 20px");
    ASSERT_NE(ft2_font, nullptr);
    Gray ft2 = ft2_binding.draw(shaped_line(ft2_font, "Hello").list, 120, 40, 10, 5);

    Box ink = img.ink_box(), other = ft2.ink_box();
    EXPECT_NEAR(ink.x0, other.x0, 1);
    EXPECT_NEAR(ink.x1, other.x1, 1);
    EXPECT_NEAR(ink.y0, other.y0, 1);
    EXPECT_NEAR(ink.y1, other.y1, 1);
    EXPECT_LT(img.mean_difference(ft2), 8.0);
    EXPECT_NEAR((double) img.sum(), (double) ft2.sum(), ft2.sum() * 0.1);
}

const BindingKind kAntialiasedBindings[] = {kCairo, kXft};

INSTANTIATE_TEST_SUITE_P(Antialiased, LikeFt2, ::testing::ValuesIn(kAntialiasedBindings),
                         binding_name);

// ------------------------------------------------------- variable fonts

class VariableFont : public Table {};

// A variable font draws at the coordinates its description asks for.
TEST_P(VariableFont, WeightAxisChangesTheInk)
{
    long ink[2] = {};
    int i = 0;
    for (const char *desc : {"Inter 20px @wght=100", "Inter 20px @wght=900"}) {
        SCOPED_TRACE(desc);
        velto::Font *inter = load_font(map, desc);
        ASSERT_NE(inter, nullptr);
        TextLine line = shaped_line(inter, "Hamburg");
        Gray img = binding->draw(line.list, 160, 40, 5, 5);
        save_for_review(img, review_name(i ? "black" : "thin"));
        // Thin strokes are faint: only where the ink lies is checked.
        EXPECT_EQ(img.ink_outside(pixel_box(line.logical, 5, 5)), 0);
        EXPECT_FALSE(img.ink_box().empty());
        ink[i++] = img.sum();
    }
    EXPECT_GT(ink[1], 3 * ink[0]);
}

INSTANTIATE_TEST_SUITE_P(Every, VariableFont, ::testing::ValuesIn(kEveryBinding), binding_name);

// ------------------------------------------------------ emoji silhouettes

class EmojiSilhouette : public Table {};

// Colour glyphs of a bitmap font drawn as coverage (by the bindings that
// draw nothing else, and by cairo into an A8 surface): their alpha, solid
// inside (not an outline), at the size asked for, not the strike's.
TEST_P(EmojiSilhouette, SolidAtTheSize)
{
    struct Case {
        const char *name, *text;
        int width, solid, glyphs;
    } cases[] = {
        {"face", "\xF0\x9F\x98\x80", 80, 500, 1},
        {"face-flag", "\xF0\x9F\x98\x80\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 120, 800, 2},
        // Sequences in text fonts that have their first character (or
        // all of them, without colour): one colour glyph each.
        {"keycap-1", "<span font_family='DejaVu Sans'>1\uFE0F\u20E3</span>", 80, 500, 1},
        {"keycap-hash", "<span font_family='Noto Sans, Noto Color Emoji'>#\uFE0F\u20E3</span>", 80,
         500, 1},
        {"heart", "<span font_family='DejaVu Sans'>\u2764\uFE0F</span>", 80, 400, 1},
        {"modifier", "<span font_family='Inter'>\U0001F44D\U0001F3FD</span>", 80, 400, 1},
        {"family",
         "<span font_family='DejaVu Sans, Noto Color Emoji'>"
         "\U0001F468\u200D\U0001F469\u200D\U0001F467</span>",
         80, 400, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VeltoLayout *layout = emoji_layout(map, c.text);
        Gray img = binding->draw_layout(layout, c.width, 60, 10, 5);
        save_for_review(img, review_name("emoji-" + std::string(c.name)));
        expect_emoji_ink(img, layout, 10, 5);
        Box ink = img.ink_box();
        EXPECT_LE(ink.x1 - ink.x0, 40 * c.glyphs) << describe(ink);
        EXPECT_GT(img.count(250), c.solid);
        if (binding->crisp()) {
            EXPECT_EQ(partial_pixels(img), 0);
        }
        g_object_unref(layout);
    }
}

const BindingKind kCoverageBindings[] = {kFt2, kCairo, kX, kXWithoutRender};

INSTANTIATE_TEST_SUITE_P(Coverage, EmojiSilhouette, ::testing::ValuesIn(kCoverageBindings),
                         binding_name);

// ------------------------------------------------------------ tab stops

class TabStops : public Table {};

// Lines of numbers in columns at a left, a right, a decimal and a centre
// stop, in a left-to-right and a right-to-left paragraph: each binding
// draws the ink of a column where the layout put it, and the column's
// aligned edge (the same digit ends and starts it on every line) at the
// same pixel on every line, at its stop (from the right edge when the
// paragraph runs right to left, the stops mirrored).
TEST_P(TabStops, ColumnsAlignInTheInk)
{
    const int stops[] = {60, 170, 260, 350};
    const VeltoTabAlign kinds[] = {VELTO_TAB_LEFT, VELTO_TAB_RIGHT, VELTO_TAB_DECIMAL,
                                   VELTO_TAB_CENTER};
    const char *rows = "%s\t1\t10\t1.5\t8\n%s\t101\t1000\t12.5\t888\n%s\t11\t100\t345.5\t88";
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        const char *word = rtl ? "\u05d0" : "a";
        char *text = g_strdup_printf(rows, word, word, word);
        VeltoContext *context = velto_font_map_create_context(map);
        VeltoLayout *layout = velto_layout_new(context);
        g_object_unref(context);
        VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 20px");
        velto_layout_set_font_description(layout, desc);
        velto_font_description_free(desc);
        velto_layout_set_text(layout, text, -1);
        VeltoTabArray *tabs = velto_tab_array_new(4, TRUE);
        for (int k = 0; k < 4; k++)
            velto_tab_array_set_tab(tabs, k, kinds[k], stops[k]);
        velto_layout_set_tabs(layout, tabs);
        velto_tab_array_free(tabs);

        const int ox = 10, oy = 5;
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        Gray img = binding->draw_layout(layout, 420, 90, ox, oy);
        save_for_review(img, review_name(rtl ? "tabs-rtl" : "tabs-ltr"));
        const double right_edge = ox + (logical.x + logical.width) / 1024.0;
        ASSERT_EQ(velto_layout_get_line_count(layout), 3);
        int edges[4][3];
        for (int l = 0; l < 3; l++) {
            VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, l);
            VeltoRectangle line_box;
            velto_layout_index_to_pos(layout, line->start_index, &line_box);
            int col = 0;
            for (int i = line->start_index; i < line->start_index + line->length; i++) {
                if (text[i] != '\t')
                    continue;
                int end = i + 1;
                while (end < line->start_index + line->length && text[end] != '\t')
                    end++;
                // The column's logical box, widened by a few pixels.
                int x0 = INT32_MAX, x1 = INT32_MIN;
                for (int b = i + 1; b < end; b++) {
                    VeltoRectangle pos;
                    velto_layout_index_to_pos(layout, b, &pos);
                    x0 = std::min({x0, pos.x, pos.x + pos.width});
                    x1 = std::max({x1, pos.x, pos.x + pos.width});
                }
                Box band = pixel_box({x0, line_box.y, x1 - x0, line_box.height}, ox, oy);
                Box wide{band.x0 - 4, band.y0, band.x1 + 4, band.y1};
                Box ink{img.width, img.height, 0, 0};
                for (int y = wide.y0; y < wide.y1; y++)
                    for (int x = std::max(0, wide.x0); x < std::min(img.width, wide.x1); x++)
                        if (img.at(x, y) > 64) {
                            ink.x0 = std::min(ink.x0, x);
                            ink.x1 = std::max(ink.x1, x + 1);
                            ink.y0 = std::min(ink.y0, y);
                            ink.y1 = std::max(ink.y1, y + 1);
                        }
                SCOPED_TRACE("line " + std::to_string(l) + " column " + std::to_string(col));
                ASSERT_FALSE(ink.empty());
                EXPECT_TRUE(contains(Box{band.x0 - 1, band.y0, band.x1 + 1, band.y1}, ink))
                    << describe(ink) << " not in " << describe(band);
                VeltoTabAlign kind = kinds[col];
                bool start_edge = kind == VELTO_TAB_LEFT, end_edge = kind == VELTO_TAB_RIGHT;
                if (kind == VELTO_TAB_CENTER)
                    edges[col][l] = (ink.x0 + ink.x1) / 2;
                else if (kind == VELTO_TAB_DECIMAL)
                    edges[col][l] = ink.x1; // every number ends in ".5"
                else
                    edges[col][l] = (start_edge != rtl) ? ink.x0 : ink.x1;
                double stop = rtl ? right_edge - stops[col] : ox + stops[col];
                if (start_edge || end_edge || kind == VELTO_TAB_CENTER) {
                    EXPECT_NEAR(edges[col][l], stop, 4);
                }
                col++;
            }
            ASSERT_EQ(col, 4);
        }
        for (int k = 0; k < 4; k++)
            for (int l = 1; l < 3; l++)
                EXPECT_NEAR(edges[k][l], edges[k][0], 1) << "column " << k << " line " << l;
        g_object_unref(layout);
        g_free(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Every, TabStops, ::testing::ValuesIn(kEveryBinding), binding_name);

// ---------------------------------------------------------------- paint

class PaintPerCluster : public Table {
protected:
    VeltoLayout *office(const char *markup)
    {
        VeltoContext *context = velto_font_map_create_context(map);
        VeltoLayout *layout = velto_layout_new(context);
        g_object_unref(context);
        VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Serif 40px");
        velto_layout_set_font_description(layout, desc);
        velto_font_description_free(desc);
        velto_layout_set_markup(layout, markup, -1);
        return layout;
    }
};

// "office" (an ffi ligature) with a colour from every character on, and
// over each character alone, draws the same ink as in one colour: a
// ligature in parts of two paints is drawn once where a binding has one
// colour, and its clipped parts meet without a seam where it has more.
TEST_P(PaintPerCluster, ColourSpansDrawTheSameInk)
{
    const int w = 150, h = 60;
    VeltoLayout *plain = office("office");
    Gray expected = binding->draw_layout(plain, w, h, 5, 5);
    g_object_unref(plain);
    ASSERT_FALSE(expected.ink_box().empty());
    const char *spans[] = {
        "<span color='black'>office</span>", "o<span color='black'>ffice</span>",
        "of<span color='black'>fice</span>", "off<span color='black'>ice</span>",
        "o<span color='black'>f</span>fice", "of<span color='black'>f</span>ice",
        "off<span color='black'>i</span>ce", "offi<span color='black'>c</span>e",
        "<span alpha='100%'>o</span>ffice",
    };
    for (const char *markup : spans) {
        SCOPED_TRACE(markup);
        VeltoLayout *layout = office(markup);
        Gray got = binding->draw_layout(layout, w, h, 5, 5);
        int worst = 0;
        for (size_t i = 0; i < got.px.size(); i++)
            worst = std::max(worst, std::abs(got.px[i] - expected.px[i]));
        EXPECT_LE(worst, 2);
        g_object_unref(layout);
    }
}

// An underline over the middle f of the ffi ligature lies under that f's
// share of the ligature only.
TEST_P(PaintPerCluster, UnderlineFollowsTheGraphemes)
{
    const int w = 150, h = 60, ox = 5, oy = 5;
    VeltoLayout *plain = office("office");
    Gray without = binding->draw_layout(plain, w, h, ox, oy);
    g_object_unref(plain);
    VeltoLayout *layout = office("of<span underline='single'>f</span>ice");
    Gray with = binding->draw_layout(layout, w, h, ox, oy);
    save_for_review(with, review_name("office-underline"));
    VeltoRectangle f;
    velto_layout_index_to_pos(layout, 2, &f);
    Box added{w, h, 0, 0};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (with.at(x, y) > without.at(x, y) + 64) {
                added.x0 = std::min(added.x0, x);
                added.x1 = std::max(added.x1, x + 1);
                added.y0 = std::min(added.y0, y);
                added.y1 = std::max(added.y1, y + 1);
            }
    ASSERT_FALSE(added.empty());
    Box share = pixel_box(f, ox, oy);
    EXPECT_GE(added.x0, share.x0 - 1) << describe(added) << " against " << describe(share);
    EXPECT_LE(added.x1, share.x1 + 1) << describe(added) << " against " << describe(share);
    EXPECT_GE(added.width(), share.width() - 2);
    g_object_unref(layout);
}

INSTANTIATE_TEST_SUITE_P(Every, PaintPerCluster, ::testing::ValuesIn(kEveryBinding), binding_name);

} // namespace
