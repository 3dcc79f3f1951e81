// SPDX-License-Identifier: MIT
// Walking a layout by runs, clusters and characters: the runs' glyphs are
// what drawing shows (a layout redrawn from them with cairo gives the same
// picture), and cluster and character extents tile every line.
#include <velto/velto-cairo.h>
#include <velto/velto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives each test a font map and context of its own, so a test that changes the context, such as
// one that sets its base gravity, leaves the others as they were. The layouts and iterators a test
// makes are not tracked here; the test releases them itself.
class InspectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map_ = velto_cairo_font_map_new();
        context_ = velto_font_map_create_context(map_);
    }
    void TearDown() override
    {
        // The context was made from the map, so it is released first.
        g_object_unref(context_);
        g_object_unref(map_);
    }
    // Makes a layout the caller must unref. The text goes through the markup parser, so a bare '<'
    // or '&' in it is syntax and not text. The width is in Velto units, hence the callers' factor
    // VELTO_SCALE, and -1 leaves the lines unwrapped.
    VeltoLayout *layout(const char *font, const char *markup, int width = -1)
    {
        VeltoLayout *l = velto_layout_new(context_);
        VeltoFontDescription *desc = velto_font_description_from_string(font);
        velto_layout_set_font_description(l, desc);
        velto_font_description_free(desc);
        velto_layout_set_markup(l, markup, -1);
        velto_layout_set_width(l, width);
        return l;
    }

    VeltoFontMap *map_ = nullptr;
    VeltoContext *context_ = nullptr;
};

// Holds one alpha byte per pixel, row after row with no padding, so two pictures of the same size
// compare byte by byte.
struct Picture {
    int width, height;
    std::vector<unsigned char> alpha;
};

// An A8 picture of what draw paints with the layout's top-left at (4, 4).
template <typename Draw>
Picture paint(VeltoLayout *l, Draw draw)
{
    // The picture is sized from the logical box plus 4 pixels on every side, which leaves room for
    // ink that overhangs the box. Since the size depends on the layout alone, two paintings of one
    // layout have equal sizes.
    VeltoRectangle logical;
    velto_layout_get_pixel_extents(l, nullptr, &logical);
    Picture p{logical.width + 8, logical.height + 8, {}};
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_A8, p.width, p.height);
    cairo_t *cr = cairo_create(s);
    cairo_translate(cr, 4, 4);
    cairo_move_to(cr, 0, 0);
    draw(cr);
    cairo_destroy(cr);
    // Cairo requires a flush before the pixels are read directly, or pending drawing may be absent
    // from them.
    cairo_surface_flush(s);
    const unsigned char *data = cairo_image_surface_get_data(s);
    // Rows in the surface may be longer than the picture is wide: a width of 101 can have a stride
    // of 104. Copying p.width bytes from each row start drops that padding.
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < p.height; y++)
        p.alpha.insert(p.alpha.end(), data + y * stride, data + y * stride + p.width);
    cairo_surface_destroy(s);
    return p;
}

// Draws every run the iterator walks with cairo_show_glyphs, from the
// run's glyphs alone.
void redraw_from_runs(cairo_t *cr, VeltoLayout *l, int *n_runs)
{
    *n_runs = 0;
    // The iterator stops at each run and also at each line's end, where there is no run. The
    // continue below jumps to the loop's condition, so such a stop still moves on to the next
    // line.
    VeltoLayoutIter *iter = velto_layout_get_iter(l);
    do {
        VeltoLayoutRun *run = velto_layout_iter_get_run_readonly(iter);
        if (!run)
            continue;
        ++*n_runs;
        VeltoRectangle logical;
        // The run's logical x is where its pen starts, in Velto units from the layout's origin
        // like the baseline. Nothing is carried over from the previous run, so the order in which
        // runs are walked does not matter to their positions.
        velto_layout_iter_get_run_extents(iter, nullptr, &logical);
        int baseline = velto_layout_iter_get_baseline(iter);
        int n = 0;
        const VeltoGlyphInfo *glyphs = velto_layout_run_get_glyphs(run, &n);
        // This reference is given back after drawing; cairo_set_scaled_font takes one of its own
        // for the context.
        cairo_scaled_font_t *font =
            velto_cairo_font_get_scaled_font(velto_layout_run_get_font(run));
        ASSERT_NE(font, nullptr);
        std::vector<cairo_glyph_t> shown;
        int pen = logical.x;
        for (int i = 0; i < n; i++) {
            const VeltoGlyphInfo &g = glyphs[i];
            // Empty and unknown glyphs have no outline to show, but the pen below still moves by
            // their width, or the glyphs after them would shift. The offsets move just the glyph
            // drawn and never the pen.
            if (g.glyph != VELTO_GLYPH_EMPTY && !(g.glyph & VELTO_GLYPH_UNKNOWN_FLAG))
                shown.push_back({g.glyph, (pen + g.x_offset) / double(VELTO_SCALE),
                                 (baseline + g.y_offset) / double(VELTO_SCALE)});
            pen += g.width;
        }
        EXPECT_EQ(pen, logical.x + logical.width) << "the advances fill the run";
        cairo_set_scaled_font(cr, font);
        // A run with nothing to show passes a count of 0, which cairo accepts and draws nothing
        // for.
        cairo_show_glyphs(cr, shown.data(), int(shown.size()));
        cairo_scaled_font_destroy(font);
    } while (velto_layout_iter_next_run(iter));
    velto_layout_iter_free(iter);
}

// Paints each case twice, once with the library's own drawing and once from the runs, and compares
// the two pictures pixel by pixel.
TEST_F(InspectTest, RunsRedrawnWithCairoGiveTheLayoutsPicture)
{
    // Several lines, both directions, fallback fonts, sizes, styles and a
    // raised span: each moves glyphs in its own way.
    const char *cases[] = {
        "Velto lays out <b>bold</b> and <i>italic</i> words, "
        "<span size='x-large'>large</span> ones and <span rise='4096'>raised</span> ones.",
        "English \xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa \xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8"
        "\xd9\x8a\xd8\xa9 \xe4\xb8\xad\xe6\x96\x87 123 mixed text",
        "o\xcc\x88 e\xcc\x81 \xef\xac\x81 office affluent <span font='DejaVu Serif 20'>fi ffl "
        "waffle</span> final fjord",
    };
    for (const char *markup : cases) {
        // The width is narrow enough to wrap each case, so that baselines of later lines are
        // tested too; the assertion below keeps this true if fonts change.
        VeltoLayout *l = layout("DejaVu Sans 15", markup, 200 * VELTO_SCALE);
        ASSERT_GT(velto_layout_get_line_count(l), 1) << markup;
        Picture drawn = paint(l, [&](cairo_t *cr) { velto_cairo_show_layout(cr, l); });
        int n_runs = 0;
        Picture redrawn = paint(l, [&](cairo_t *cr) { redraw_from_runs(cr, l, &n_runs); });
        EXPECT_GT(n_runs, 2) << markup;
        // The loop below indexes both pictures with one counter, so a difference in size has to
        // end the test here.
        ASSERT_EQ(drawn.alpha.size(), redrawn.alpha.size());
        int inked = 0, worst = 0, differing = 0;
        for (size_t i = 0; i < drawn.alpha.size(); i++) {
            inked += drawn.alpha[i] > 0;
            int d = std::abs(int(drawn.alpha[i]) - int(redrawn.alpha[i]));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        // Two blank pictures would match perfectly, so a minimum of inked pixels is asked for
        // first. The comparison then allows a difference of 2 out of 255 per pixel, whereas a
        // misplaced or missing glyph changes edges by far more.
        EXPECT_GT(inked, 500) << markup;
        EXPECT_LE(worst, 2) << markup << ": " << differing << " pixels differ";
        g_object_unref(l);
    }
}

// One place the iterator stopped at: the byte index in the text and the logical box there, in
// layout coordinates.
struct Stop {
    int index;
    VeltoRectangle rect;
};

// The stops of each line, walked by clusters or by characters.
struct WalkedLine {
    std::vector<Stop> stops;
    // The extents the iterator reports for the line as a whole, against which the stops and the
    // united ink are checked.
    VeltoRectangle line, line_ink;
    VeltoRectangle cluster_ink = {0, 0, 0, 0}; // the union of the clusters' ink
    // The index at the stop without a run that closes the line; that stop is not in stops.
    int end_index = 0;
};

// Grows one rectangle to cover another. Boxes without area are ignored, so a space cannot stretch
// the result, and an empty target simply takes the first real box.
void add_ink(VeltoRectangle &to, const VeltoRectangle &r)
{
    if (r.width <= 0 || r.height <= 0)
        return;
    if (to.width <= 0) {
        to = r;
        return;
    }
    // The far edges are computed before x and y move, as they depend on the old origin. With to at
    // (0, 0) sized 10x10 and r at (5, -2) sized 10x4, they are 15 and 10, and the result is (0,
    // -2) sized 15x12.
    int x1 = std::max(to.x + to.width, r.x + r.width),
        y1 = std::max(to.y + to.height, r.y + r.height);
    to.x = std::min(to.x, r.x);
    to.y = std::min(to.y, r.y);
    to.width = x1 - to.x;
    to.height = y1 - to.y;
}

// Walks the whole layout and returns one entry per line. A stop without a run ends a line; if the
// iterator can still advance from there, it has entered the next line and a new entry is opened.
std::vector<WalkedLine> walk(VeltoLayout *l, bool chars)
{
    std::vector<WalkedLine> lines(1);
    VeltoLayoutIter *iter = velto_layout_get_iter(l);
    // Line extents belong to the line the iterator is in, so they are read on entering it, here
    // and again after each line end.
    velto_layout_iter_get_line_extents(iter, &lines.back().line_ink, &lines.back().line);
    for (;;) {
        Stop s;
        s.index = velto_layout_iter_get_index(iter);
        VeltoRectangle ink;
        // Ink is taken from clusters in both modes. In a walk by characters the cluster's box is
        // then replaced by the character's, and a cluster of several characters adds the same ink
        // again, which leaves the union unchanged.
        velto_layout_iter_get_cluster_extents(iter, &ink, &s.rect);
        add_ink(lines.back().cluster_ink, ink);
        if (chars)
            velto_layout_iter_get_char_extents(iter, &s.rect);
        if (!velto_layout_iter_get_run_readonly(iter)) {
            EXPECT_EQ(s.rect.width, 0);
            lines.back().end_index = s.index;
            if (!(chars ? velto_layout_iter_next_char(iter) : velto_layout_iter_next_cluster(iter)))
                break;
            lines.emplace_back();
            velto_layout_iter_get_line_extents(iter, &lines.back().line_ink, &lines.back().line);
            continue;
        }
        lines.back().stops.push_back(s);
        // From a stop with a run there must be a further one, if only the line's end.
        if (!(chars ? velto_layout_iter_next_char(iter) : velto_layout_iter_next_cluster(iter)))
            ADD_FAILURE() << "the walk ended inside a line";
    }
    velto_layout_iter_free(iter);
    return lines;
}

// Checks that the stops of each line join without gap or overlap, that no byte index comes twice
// in a layout, and that the line's extents agree with what its stops add up to.
TEST_F(InspectTest, ClustersAndCharactersTileEachLine)
{
    struct Case {
        const char *text;
        int width; // pixels, -1 for none
    } cases[] = {
        {"Hello world, office affairs", -1},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", -1}, // Hebrew
        {"\xd9\x84\xd8\xa7 \xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 "
         "\xd8\xb9\xd9\x84\xd9\x8a\xd9\x83\xd9\x85",
         -1}, // Arabic: lam-alef ligatures, joined letters
        {"abc \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d def 123 \xd9\x84\xd8\xa7 ghi", -1},
        {"e\xcc\x81t\xc3\xa9 o\xcc\x88 na\xc3\xafve \xef\xac\x81", -1},
        {"boxes \xf4\x8f\xbf\xbd and \xee\x80\x80\tafter a tab", -1}, // no font has these

        {"wrapped text in a narrow layout with \xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa words", 90},
    };
    for (const Case &c : cases) {
        VeltoLayout *l = layout("DejaVu Sans 14", c.text, c.width < 0 ? -1 : c.width * VELTO_SCALE);
        // Sets the same string again as plain text, so the byte indices refer to c.text exactly
        // and do not depend on markup parsing.
        velto_layout_set_text(l, c.text, -1);
        const std::string text = c.text;
        for (bool chars : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (chars ? " (characters)" : " (clusters)"));
            std::vector<WalkedLine> lines = walk(l, chars);
            ASSERT_EQ((int) lines.size(), velto_layout_get_line_count(l));
            // Shared by the lines of one walk, so an index repeated on a later line is caught as
            // well.
            std::set<int> indices;
            for (size_t n = 0; n < lines.size(); n++) {
                const WalkedLine &line = lines[n];
                VeltoLayoutLine *ll = velto_layout_get_line_readonly(l, int(n));
                EXPECT_EQ(line.end_index, ll->start_index + ll->length);
                // The clusters' ink makes up the line's.
                const VeltoRectangle &a = line.cluster_ink, &b = line.line_ink;
                EXPECT_TRUE(a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height)
                    << a.x << "," << a.y << " " << a.width << "x" << a.height << " against " << b.x
                    << "," << b.y << " " << b.width << "x" << b.height;
                ASSERT_FALSE(line.stops.empty());
                // Clusters come left to right; the characters of a
                // right-to-left cluster in the text's order.
                std::vector<Stop> stops = line.stops;
                // The sort is stable, so zero-width characters that share an x keep the order they
                // were walked in. For clusters it must change nothing, which the loop below
                // verifies.
                std::stable_sort(stops.begin(), stops.end(),
                                 [](const Stop &a, const Stop &b) { return a.rect.x < b.rect.x; });
                for (size_t k = 0; !chars && k < stops.size(); k++)
                    EXPECT_EQ(stops[k].index, line.stops[k].index);
                // The expected left edge of the next stop: after a stop at 0 that is 700 wide, the
                // next has to start at 700. After the loop it is the right edge of the last stop.
                int x = stops.front().rect.x;
                EXPECT_EQ(x, line.line.x);
                for (const Stop &s : stops) {
                    EXPECT_EQ(s.rect.x, x) << "gap or overlap before index " << s.index;
                    EXPECT_GE(s.rect.width, 0);
                    EXPECT_EQ(s.rect.y, line.line.y);
                    EXPECT_EQ(s.rect.height, line.line.height);
                    x = s.rect.x + s.rect.width;
                    EXPECT_TRUE(indices.insert(s.index).second) << "index twice " << s.index;
                }
                // A wrapped line's trailing space hangs past its logical width.
                if (ll->start_index + ll->length == (int) text.size() ||
                    text[ll->start_index + ll->length - 1] != ' ') {
                    // Reached for the end of the text or a line that does not end in a space: the
                    // stops then fill the logical width exactly.
                    EXPECT_EQ(x, line.line.x + line.line.width);
                } else {
                    EXPECT_GE(x, line.line.x + line.line.width);
                }
            }
            if (chars) {
                // Every character is a stop once.
                std::set<int> starts;
                // Collects the byte offset of each UTF-8 character. For "e\xcc\x81t" these are 0,
                // 1 and 3, so a combining mark counts as a stop of its own even though it shares a
                // cluster with its base.
                for (const char *p = c.text; *p; p = g_utf8_next_char(p))
                    starts.insert(int(p - c.text));
                EXPECT_EQ(indices, starts);
            }
        }
        g_object_unref(l);
    }
}

TEST_F(InspectTest, RunsCoverTheTextWithLevelsAndFonts)
{
    // No width is given, so the text stays on one line and the loop below, which ends at the first
    // stop without a run, sees the entire text.
    VeltoLayout *l =
        layout("DejaVu Sans 14", "ab \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe4\xb8\xad\xe6\x96\x87 cd");
    VeltoLayoutIter *iter = velto_layout_get_iter(l);
    std::vector<std::pair<int, int>> ranges;
    std::set<std::string> families;
    bool rtl = false;
    VeltoLayoutRun *kept = nullptr;
    while (VeltoLayoutRun *run = velto_layout_iter_get_run_readonly(iter)) {
        ranges.push_back({velto_layout_run_get_start_index(run), velto_layout_run_get_length(run)});
        // Odd embedding levels are right-to-left.
        rtl = rtl || (velto_layout_run_get_level(run) & 1);
        EXPECT_EQ(velto_layout_run_get_gravity(run), VELTO_GRAVITY_SOUTH);
        VeltoFontDescription *d = velto_font_describe(velto_layout_run_get_font(run));
        // The set stores a copy of the name, which has to be made before the description that owns
        // it is freed.
        families.insert(velto_font_description_get_family(d));
        velto_font_description_free(d);
        // Unlike the readonly getter used by the loop, this one hands over a reference, which is
        // released at the end of the test.
        if (!kept)
            kept = velto_layout_iter_get_run(iter);
        // True even from the last run, since the line's end is one more stop.
        ASSERT_TRUE(velto_layout_iter_next_run(iter));
    }
    EXPECT_FALSE(velto_layout_iter_next_run(iter)) << "the line's end is the layout's end";
    velto_layout_iter_free(iter);
    // Runs come in visual order, which with mixed directions need not be the text's. Sorted by
    // start, each must begin where the one before ended, until the last ends at the text's 21
    // bytes.
    std::sort(ranges.begin(), ranges.end());
    int at = 0;
    for (auto [start, length] : ranges) {
        EXPECT_EQ(start, at);
        at = start + length;
    }
    EXPECT_EQ(at, (int) strlen(velto_layout_get_text(l)));
    EXPECT_TRUE(rtl);
    EXPECT_GE(families.size(), 2u) << "the Han text falls back to another family";
    // A run kept by the caller outlives the layout's state.
    velto_layout_set_text(l, "other", -1);
    g_object_unref(l);
    int n = 0;
    ASSERT_NE(velto_layout_run_get_glyphs(kept, &n), nullptr);
    EXPECT_EQ(n, 3); // "ab "
    // Starts at -1 so that the 0 expected below shows the call wrote it.
    int index = -1;
    EXPECT_NE(velto_font_get_file(velto_layout_run_get_font(kept), &index), nullptr);
    EXPECT_EQ(index, 0);
    velto_layout_run_unref(kept);
}

TEST_F(InspectTest, RunsOfVerticalTextTellTheirGravity)
{
    // Set before the layout is made, so its first pass already uses this gravity.
    velto_context_set_base_gravity(context_, VELTO_GRAVITY_EAST);
    VeltoLayout *l = layout("DejaVu Sans 14", "\xe4\xb8\xad\xe6\x96\x87 ab");
    VeltoLayoutIter *iter = velto_layout_get_iter(l);
    std::set<int> gravities;
    while (VeltoLayoutRun *run = velto_layout_iter_get_run_readonly(iter)) {
        gravities.insert(velto_layout_run_get_gravity(run));
        velto_layout_iter_next_run(iter);
    }
    // Comparing whole sets asks for both gravities and rules out a third.
    EXPECT_EQ(gravities, (std::set<int>{VELTO_GRAVITY_SOUTH, VELTO_GRAVITY_EAST}))
        << "upright Han, Latin along the line";
    velto_layout_iter_free(iter);
    g_object_unref(l);
}

// With no text the iterator starts directly at the line's end: no width, but still a height, and
// no step of any kind leads further.
TEST_F(InspectTest, EmptyLayoutHasOneLineEndAndNoRun)
{
    VeltoLayout *l = layout("DejaVu Sans 14", "");
    VeltoLayoutIter *iter = velto_layout_get_iter(l);
    EXPECT_EQ(velto_layout_iter_get_run_readonly(iter), nullptr);
    EXPECT_EQ(velto_layout_iter_get_index(iter), 0);
    VeltoRectangle logical;
    velto_layout_iter_get_char_extents(iter, &logical);
    EXPECT_EQ(logical.width, 0);
    EXPECT_GT(logical.height, 0);
    EXPECT_FALSE(velto_layout_iter_next_char(iter));
    EXPECT_FALSE(velto_layout_iter_next_cluster(iter));
    EXPECT_FALSE(velto_layout_iter_next_run(iter));
    velto_layout_iter_free(iter);
    g_object_unref(l);
}

TEST_F(InspectTest, IteratorKeptAcrossAChangeOfTheLayoutStaysInIt)
{
    // Documented as invalid after a change, but it must read only what
    // the layout holds then.
    for (const char *after : {"", "a much longer text of several lines to walk through",
                              "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"}) {
        // The narrow width spreads the text over lines, so the change below can leave the iterator
        // with a line as well as an index that the new text lacks.
        VeltoLayout *l = layout("DejaVu Sans 14", "some text \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d end",
                                60 * VELTO_SCALE);
        VeltoLayoutIter *iter = velto_layout_get_iter(l);
        for (int i = 0; i < 7; i++)
            velto_layout_iter_next_char(iter);
        EXPECT_NE(velto_layout_iter_get_run_readonly(iter), nullptr);
        velto_layout_set_text(l, after, -1);
        const int length = (int) strlen(after);
        int steps = 0;
        do {
            VeltoRectangle r;
            velto_layout_iter_get_char_extents(iter, &r);
            // The values are not examined, so one rectangle serves for both results; the calls are
            // made to exercise the reads after the change.
            velto_layout_iter_get_cluster_extents(iter, &r, &r);
            velto_layout_iter_get_run_extents(iter, &r, &r);
            int index = velto_layout_iter_get_index(iter);
            EXPECT_GE(index, 0);
            EXPECT_LE(index, length);
            if (VeltoLayoutRun *run = velto_layout_iter_get_run_readonly(iter)) {
                EXPECT_LE(velto_layout_run_get_start_index(run) + velto_layout_run_get_length(run),
                          length);
            }
        } while (velto_layout_iter_next_char(iter) && ++steps < 1000);
        EXPECT_LT(steps, 1000);
        velto_layout_iter_free(iter);
        g_object_unref(l);
    }
}

} // namespace

namespace {

// The stops a walk by characters makes from where iter is, with change()
// called once after the first `after` of them.
template <typename Change>
std::vector<int> walk_chars(VeltoLayoutIter *iter, int after, Change change)
{
    std::vector<int> stops;
    int steps = 0;
    // The index is stored before change() runs, so if the iterator ends because of the change, the
    // result holds exactly the first `after` stops. The count passes that number once, so the
    // change cannot happen twice.
    do {
        stops.push_back(velto_layout_iter_get_index(iter));
        if (++steps == after)
            change();
    } while (velto_layout_iter_next_char(iter) && steps < 1000);
    return stops;
}

// Stands in for GLib's default log handler and counts warnings in the int that data points to. The
// level is a set of flags, hence the bit test; messages of other levels are dropped unprinted.
void count_warning(const gchar *, GLogLevelFlags level, const gchar *, gpointer data)
{
    if (level & G_LOG_LEVEL_WARNING)
        ++*static_cast<int *>(data);
}

} // namespace

// An iterator walks the pass of the layout it was made in: a font added to
// the map changes nothing until the owner's next layout call; once the
// layout is laid out again (or a setter asks for it) the iterator ends
// with one warning, never repeating or skipping a stop.
TEST_F(InspectTest, IteratorEndsWhenItsLayoutIsLaidOutAgain)
{
    const char *const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char *const text = "some text \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d end";
    enum Change {
        kNothing,
        kFontAdded,
        kFontAddedAndExtents,
        kExtents,
        kNewText,
        kNewWidth
    };
    struct Case {
        const char *name;
        Change change;
        bool ends; // after the change, at the stop it came at
    } cases[] = {
        {"nothing", kNothing, false},
        {"a font added", kFontAdded, false},
        {"a font added, then a layout call", kFontAddedAndExtents, true},
        {"a layout call that changes nothing", kExtents, false},
        {"new text", kNewText, true},
        {"a new width", kNewWidth, true},
    };
    constexpr int kAfter = 5;
    // The stops of an undisturbed walk. The first case fills it and the later ones are compared
    // with it, so "nothing" has to stay at the head of the table.
    std::vector<int> whole;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own map, because a font added to a shared one would carry over into
        // the cases after it.
        VeltoFontMap *map = velto_cairo_font_map_new();
        VeltoContext *context = velto_font_map_create_context(map);
        VeltoLayout *l = velto_layout_new(context);
        VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 14");
        velto_layout_set_font_description(l, desc);
        velto_font_description_free(desc);
        velto_layout_set_text(l, text, -1);
        velto_layout_set_width(l, 60 * VELTO_SCALE);
        VeltoLayoutIter *iter = velto_layout_get_iter(l);

        int warnings = 0;
        // Installed once the iterator exists and removed right after the walk, so the count covers
        // just the walk and the change made during it.
        GLogFunc old = g_log_set_default_handler(count_warning, &warnings);
        std::vector<int> stops = walk_chars(iter, kAfter, [&] {
            VeltoRectangle logical;
            switch (c.change) {
            case kNothing: break;
            case kFontAdded:
            case kFontAddedAndExtents:
                // A failed assertion here leaves the lambda and not the test, so the walk carries
                // on and the handler is still restored.
                ASSERT_TRUE(velto_font_map_add_font_file(map, kDejaVu, 0, nullptr, nullptr));
                if (c.change == kFontAddedAndExtents)
                    velto_layout_get_extents(l, nullptr, &logical);
                break;
            case kExtents: velto_layout_get_extents(l, nullptr, &logical); break;
            case kNewText: velto_layout_set_text(l, "other words", -1); break;
            case kNewWidth: velto_layout_set_width(l, 200 * VELTO_SCALE); break;
            }
        });
        g_log_set_default_handler(old, nullptr);

        if (c.change == kNothing)
            whole = stops;
        // At least 8 stops, so 3 or more remain after the change at the fifth; otherwise an
        // iterator that ended there would look the same as one that finished its walk.
        ASSERT_GT(whole.size(), (size_t) kAfter + 2);
        if (c.ends) {
            EXPECT_EQ(stops, std::vector<int>(whole.begin(), whole.begin() + kAfter));
            EXPECT_EQ(warnings, 1);
            // And stays at its end.
            EXPECT_FALSE(velto_layout_iter_next_char(iter));
            EXPECT_FALSE(velto_layout_iter_next_line(iter));
            EXPECT_TRUE(velto_layout_iter_at_last_line(iter));
        } else {
            EXPECT_EQ(stops, whole);
            EXPECT_EQ(warnings, 0);
        }
        velto_layout_iter_free(iter);
        g_object_unref(l);
        g_object_unref(context);
        g_object_unref(map);
    }
}
