// SPDX-License-Identifier: MIT
/* velto-view: the boxes of the drawn text (--boxes), for those who train
 * recognisers on the pictures: each line, word and grapheme with its
 * logical box and the box of its ink, in output pixels. */
#include "viewer.h"

#include <errno.h>
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

/* A rectangle in output pixels: its four corners, clockwise from the one
 * that was top left before any rotation. */
struct Quad {
    // Corner i is (x[i], y[i]). Without rotation, corners 0 and 2 are top left and bottom right,
    // which is what add_quad relies on to derive width and height.
    double x[4], y[4];
};

// One user-visible character, which may span several code points. Byte and character positions
// count from the start of its own layout's text, not from the start of the collector.
struct GraphemeBox {
    std::string text;
    int start, end;           /* bytes */
    int char_start, char_end; /* characters */
    // Kept untransformed so that words can be joined from upright boxes before the matrix is
    // applied.
    VeltoRectangle logical;   /* box, in layout units */
    Quad box;
    // While this is false, ink holds no meaningful values and must not be read.
    bool has_ink;
    Quad ink;
    // Index into the collector's lines, which run on across all the layouts added, so it already
    // includes the lines of earlier layouts.
    size_t line;
};

struct WordBox {
    std::string text;
    int start, end;
    // Stays empty when no grapheme of the word has a box with an area.
    std::vector<Quad> boxes; /* one per line it is on */
};

struct LineBox {
    Quad box;
    double baseline[4]; /* the baseline's two ends: x, y, x, y */
};

struct _BoxesCollector {
    int width, height;
    /* A rotation turns the boxes: they are written as corners. */
    bool rotated;
    // These three lists grow with each added layout and are emptied together, since graphemes
    // refer to lines by index.
    std::vector<LineBox> lines;
    std::vector<WordBox> words;
    std::vector<GraphemeBox> graphemes;
};

gboolean boxes_format_known(const char *name)
{
    // The match is case sensitive. Only ".box" selects the box writer later; a name with another
    // ending that reached boxes_collector_write would get JSON.
    return g_str_has_suffix(name, ".json") || g_str_has_suffix(name, ".box");
}

BoxesCollector *boxes_collector_new(void)
{
    // The parentheses value-initialise the struct, so the size starts at 0 by 0 and rotated at
    // false.
    return new BoxesCollector();
}

void boxes_collector_free(BoxesCollector *collector)
{
    delete collector;
}

// Makes the collector ready for another picture. It also resets the size, so
// boxes_collector_set_size has to come after it, not before.
void boxes_collector_begin(BoxesCollector *collector)
{
    collector->width = collector->height = 0;
    collector->rotated = false;
    collector->lines.clear();
    collector->words.clear();
    collector->graphemes.clear();
}

// The height matters beyond the JSON header: boxes_to_box subtracts from it to count upwards from
// the bottom edge, so it must be set before writing.
void boxes_collector_set_size(BoxesCollector *collector, int width, int height)
{
    collector->width = width;
    collector->height = height;
}

/* ------------------------------------------------------------ collecting */

namespace {

/* Where a layout lies in the output. */
struct Placement {
    VeltoMatrix matrix;
    // The layout's origin in pixels, before the matrix is applied.
    int x, y;

    void point(double lx, double ly, double *px, double *py) const
    {
        // Layout units become pixels and the origin is added first, so the matrix transforms the
        // origin too. With xx = 0, xy = -1, yx = 1, yy = 0 and no translation, the pixel point (3,
        // 4) lands on (-4, 3).
        double ux = x + lx / VELTO_SCALE, uy = y + ly / VELTO_SCALE;
        *px = matrix.xx * ux + matrix.xy * uy + matrix.x0;
        *py = matrix.yx * ux + matrix.yy * uy + matrix.y0;
    }

    Quad quad(double x0, double y0, double x1, double y1) const
    {
        // Each corner is transformed separately, because under a rotation two opposite corners
        // would no longer determine the rectangle.
        Quad q;
        point(x0, y0, &q.x[0], &q.y[0]);
        point(x1, y0, &q.x[1], &q.y[1]);
        point(x1, y1, &q.x[2], &q.y[2]);
        point(x0, y1, &q.x[3], &q.y[3]);
        return q;
    }

    Quad quad(const VeltoRectangle &r) const
    {
        // Widening to double before adding keeps the sum from overflowing int.
        return quad(r.x, r.y, (double) r.x + r.width, (double) r.y + r.height);
    }
};

/* A cluster's bytes and ink, in layout units. */
struct Cluster {
    int start, end;
    VeltoRectangle ink;
    VeltoRectangle logical;
};

/* The clusters of the layout with their byte ranges: a cluster ends
 * where the next one of its run starts, the last at the run's end. */
std::vector<Cluster> layout_clusters(VeltoLayout *layout)
{
    std::vector<Cluster> clusters;
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    /* A run is told by its text: the iterator may lend each in the same
     * place. */
    int run_start = -1;
    // Index of the open run's first cluster; those before it already have their ends.
    size_t run_first = 0;
    int run_end = 0;
    // Captures by reference, so it must be called while run_first and run_end still describe the
    // run being finished.
    auto close_run = [&]() {
        std::vector<int> starts;
        for (size_t i = run_first; i < clusters.size(); i++)
            starts.push_back(clusters[i].start);
        // Clusters come in visual order, which is backwards in right to left runs, so the starts
        // are sorted to find the next one in the text. For a run over bytes 10 to 16 with clusters
        // at 14, 12, 10, the ends become 16, 14, 12.
        std::sort(starts.begin(), starts.end());
        for (size_t i = run_first; i < clusters.size(); i++) {
            // Looks for a strictly greater start, so clusters sharing a start get the same end
            // rather than an empty range.
            auto next = std::upper_bound(starts.begin(), starts.end(), clusters[i].start);
            clusters[i].end = next == starts.end() ? run_end : *next;
        }
    };
    do {
        VeltoLayoutRun *run = velto_layout_iter_get_run_readonly(iter);
        // A null run has no clusters to record. The continue still evaluates the loop condition,
        // so the iterator moves on.
        if (!run)
            continue;
        int start = velto_layout_run_get_start_index(run);
        int end = start + velto_layout_run_get_length(run);
        if (start != run_start || end != run_end) {
            close_run();
            run_start = start;
            run_first = clusters.size();
            run_end = end;
        }
        /* A hyphen added at a break stands for no text. */
        if (velto_layout_run_get_length(run) == 0)
            continue;
        Cluster c;
        c.start = velto_layout_iter_get_index(iter);
        // A placeholder until close_run sets the real end.
        c.end = c.start;
        velto_layout_iter_get_cluster_extents(iter, &c.ink, &c.logical);
        clusters.push_back(c);
    } while (velto_layout_iter_next_cluster(iter));
    // The loop closes a run only on meeting a different one, so the last is still open here.
    close_run();
    velto_layout_iter_free(iter);
    return clusters;
}

/* Grows box (x0, y0, x1, y1; empty while x0 > x1) by a rectangle. */
void add_rectangle(double box[4], double x0, double y0, double x1, double y1)
{
    // Empty rectangles are skipped, so a blank glyph cannot stretch the box towards its position,
    // and a box given only such rectangles stays empty.
    if (x1 <= x0 || y1 <= y0)
        return;
    box[0] = std::min(box[0], x0);
    box[1] = std::min(box[1], y0);
    box[2] = std::max(box[2], x1);
    box[3] = std::max(box[3], y1);
}

/* The logical box of the grapheme of characters [first, end): what
 * index_to_pos gives for its characters together. */
VeltoRectangle grapheme_rectangle(VeltoLayout *layout, const std::vector<int> &offsets, int first,
                                  int end)
{
    double box[4] = {G_MAXDOUBLE, G_MAXDOUBLE, -G_MAXDOUBLE, -G_MAXDOUBLE};
    VeltoRectangle first_pos = {};
    for (int c = first; c < end; c++) {
        VeltoRectangle pos = {};
        velto_layout_index_to_pos(layout, offsets[c], &pos);
        /* Right to left, the rectangle starts at its right edge. */
        if (pos.width < 0) {
            // Moves x to the left edge and makes the width positive; add_rectangle would otherwise
            // drop it as empty. x = 50 with width -10 becomes x = 40 with width 10.
            pos.x += pos.width;
            pos.width = -pos.width;
        }
        if (c == first)
            first_pos = pos;
        add_rectangle(box, pos.x, pos.y, (double) pos.x + pos.width, (double) pos.y + pos.height);
    }
    // No character had an area, so the first one's position is returned to keep at least a place
    // for the grapheme.
    if (box[0] > box[2])
        return first_pos;
    return {(int) box[0], (int) box[1], (int) (box[2] - box[0]), (int) (box[3] - box[1])};
}

} // namespace

// Appends one layout's lines, graphemes and words. The lines come first because graphemes index
// them, and words are then built from the finished graphemes. A null matrix means no
// transformation.
void boxes_collector_add_layout(BoxesCollector *collector, VeltoLayout *layout, int x, int y,
                                const VeltoMatrix *matrix)
{
    Placement place;
    const VeltoMatrix identity = VELTO_MATRIX_INIT;
    place.matrix = matrix ? *matrix : identity;
    place.x = x;
    place.y = y;
    // Shears and mirrorings count as rotated too, since corner 0 may then no longer be top left.
    // Plain positive scaling does not. The flag stays set until boxes_collector_begin, so one such
    // layout switches the whole JSON output to corners.
    if (place.matrix.xy != 0.0 || place.matrix.yx != 0.0 || place.matrix.xx < 0.0 ||
        place.matrix.yy < 0.0)
        collector->rotated = true;

    const char *text = velto_layout_get_text(layout);
    int n_attrs = 0;
    const VeltoLogAttr *attrs = velto_layout_get_log_attrs_readonly(layout, &n_attrs);
    if (!text || n_attrs < 1)
        return;
    /* offsets[i]: the byte where character i starts; the last, the end. */
    std::vector<int> offsets;
    // There is one more log attribute than there are characters, for the position after the last.
    // For "né", n_attrs is 3 and the offsets are 0, 1 and 3.
    for (const char *p = text; (int) offsets.size() < n_attrs - 1; p = g_utf8_next_char(p))
        offsets.push_back((int) (p - text));
    offsets.push_back((int) strlen(text));

    // Sizes before this layout is added; entries from here on are its own.
    size_t line_base = collector->lines.size();
    size_t grapheme_base = collector->graphemes.size();
    std::vector<std::pair<int, int>> line_ranges;
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    do {
        VeltoLayoutLine *line = velto_layout_iter_get_line_readonly(iter);
        VeltoRectangle logical = {};
        velto_layout_iter_get_line_extents(iter, NULL, &logical);
        int baseline = velto_layout_iter_get_baseline(iter);
        LineBox box;
        box.box = place.quad(logical);
        // The baseline runs across the line's logical width, and both ends go through the matrix,
        // so it turns with the text.
        place.point(logical.x, baseline, &box.baseline[0], &box.baseline[1]);
        place.point((double) logical.x + logical.width, baseline, &box.baseline[2],
                    &box.baseline[3]);
        collector->lines.push_back(box);
        line_ranges.push_back(
            {line ? line->start_index : 0, line ? line->start_index + line->length : 0});
    } while (velto_layout_iter_next_line(iter));
    velto_layout_iter_free(iter);

    std::vector<Cluster> clusters = layout_clusters(layout);
    // Puts the clusters in text order for the binary search below; the iterator gave them in
    // visual order.
    std::sort(clusters.begin(), clusters.end(),
              [](const Cluster &a, const Cluster &b) { return a.start < b.start; });

    size_t line_index = 0;
    // Steps by grapheme: next moves on to the following cursor position or to the final attribute.
    // An "e" and a combining accent, with no cursor position between them, give one grapheme of
    // characters 0 to 2.
    for (int c = 0; c + 1 < n_attrs;) {
        int next = c + 1;
        while (next + 1 < n_attrs && !attrs[next].is_cursor_position)
            next++;
        GraphemeBox g;
        g.start = offsets[c];
        g.end = offsets[next];
        g.char_start = c;
        g.char_end = next;
        g.text.assign(text + g.start, g.end - g.start);
        c = next;

        // Both conditions are needed: text between two lines, such as a paragraph separator, stays
        // with the line before. With lines over bytes 0 to 3 and 4 to 8, a newline at byte 3 is
        // past the first line but not yet in the second. Graphemes come in text order, so
        // line_index only moves forward.
        while (line_index + 1 < line_ranges.size() && g.start >= line_ranges[line_index].second &&
               g.start >= line_ranges[line_index + 1].first)
            line_index++;
        g.line = line_base + line_index;

        g.logical = grapheme_rectangle(layout, offsets, g.char_start, g.char_end);
        const VeltoRectangle &pos = g.logical;
        g.box = place.quad(pos);

        double ink[4] = {G_MAXDOUBLE, G_MAXDOUBLE, -G_MAXDOUBLE, -G_MAXDOUBLE};
        // Finds the first cluster starting after the grapheme; the one before it may start earlier
        // and still cover g.start, as a ligature does.
        auto from = std::upper_bound(clusters.begin(), clusters.end(), g.start,
                                     [](int start, const Cluster &cl) { return start < cl.start; });
        if (from != clusters.begin())
            --from;
        for (auto it = from; it != clusters.end() && it->start < g.end; ++it) {
            const Cluster &cl = *it;
            // The cluster stepped back to may end before this grapheme begins.
            if (cl.end <= g.start)
                continue;
            double x0 = cl.ink.x, x1 = (double) cl.ink.x + cl.ink.width;
            /* A ligature over several graphemes: each has the ink above
             * its own share of the advance. */
            if (cl.start < g.start || cl.end > g.end) {
                // Only the horizontal extent is cut. Ligature ink from 0 to 30 over a grapheme at
                // 10 with width 10 contributes 10 to 20. A share without ink comes out empty or
                // inverted and add_rectangle ignores it.
                x0 = std::max(x0, (double) pos.x);
                x1 = std::min(x1, (double) pos.x + pos.width);
            }
            add_rectangle(ink, x0, cl.ink.y, x1, (double) cl.ink.y + cl.ink.height);
        }
        // Still false if every overlapping cluster was blank, as for a space, because the starting
        // box has its left edge beyond its right.
        g.has_ink = ink[0] <= ink[2];
        if (g.has_ink)
            g.ink = place.quad(ink[0], ink[1], ink[2], ink[3]);
        collector->graphemes.push_back(g);
    }

    /* Words: from a word start to the next word end, a box per line. */
    for (size_t i = grapheme_base; i < collector->graphemes.size(); i++) {
        const GraphemeBox &first = collector->graphemes[i];
        // char_start is an index within this layout, so it fits attrs only because the loop starts
        // at grapheme_base.
        if (!attrs[first.char_start].is_word_start)
            continue;
        WordBox word;
        word.start = first.start;
        size_t j = i;
        size_t current_line = first.line;
        double box[4] = {G_MAXDOUBLE, G_MAXDOUBLE, -G_MAXDOUBLE, -G_MAXDOUBLE};
        // Emits the box gathered for one line and empties it for the next. The union is made in
        // layout units and transformed only here, so it stays tight under a rotation.
        auto flush = [&]() {
            if (box[0] <= box[2])
                word.boxes.push_back(place.quad(box[0], box[1], box[2], box[3]));
            box[0] = box[1] = G_MAXDOUBLE;
            box[2] = box[3] = -G_MAXDOUBLE;
        };
        for (; j < collector->graphemes.size(); j++) {
            const GraphemeBox &g = collector->graphemes[j];
            // The end mark sits on the character after the word, so that grapheme is left out: in
            // "ab cd" the first word stops at the space, with end 2. The j > i test lets a word
            // begin right where another ends.
            if (j > i && attrs[g.char_start].is_word_end)
                break;
            // The finished line's box has to be flushed before this grapheme is added, or one box
            // would span both lines.
            if (g.line != current_line) {
                flush();
                current_line = g.line;
            }
            const VeltoRectangle &pos = g.logical;
            add_rectangle(box, pos.x, pos.y, (double) pos.x + pos.width,
                          (double) pos.y + pos.height);
            word.end = g.end;
        }
        // The last line's box is still pending, whether the loop broke off or ran out of
        // graphemes.
        flush();
        if (word.end <= word.start)
            continue;
        word.text.assign(text + word.start, word.end - word.start);
        collector->words.push_back(word);
    }
}

/* ---------------------------------------------------------------- writing */

namespace {

/* JSON text written as it goes: numbers of pixels with two decimals. */
struct JsonWriter {
    // There is no destructor: whoever uses the writer must take or free the string, as
    // boxes_to_json does.
    GString *out = g_string_new(NULL);
    bool first = true; /* no comma before the next value */

    void separate()
    {
        // Called before each key and value. Values clear first, so the following item gets a
        // comma.
        if (!first)
            g_string_append_c(out, ',');
        first = false;
    }
    void begin(char c)
    {
        separate();
        g_string_append_c(out, c);
        first = true;
    }
    void end(char c)
    {
        g_string_append_c(out, c);
        // The closed object or array counts as a value of its parent, so whatever follows it there
        // needs a comma.
        first = false;
    }
    void key(const char *name)
    {
        separate();
        g_string_append_printf(out, "\"%s\":", name);
        // Suppresses the comma between a key and its value; the value then clears the flag for the
        // next key.
        first = true;
    }
    void number(double v)
    {
        separate();
        char buffer[G_ASCII_DTOSTR_BUF_SIZE];
        // Rounding first lets a tiny negative such as -0.001 become zero, which the test below
        // turns into plain 0 instead of "-0".
        double r = round(v * 100.0) / 100.0;
        // g_ascii_formatd writes a point whatever the locale, as JSON requires.
        g_ascii_formatd(buffer, sizeof buffer, "%.2f", r == 0.0 ? 0.0 : r);
        /* Trailing zeros say nothing. */
        char *end = buffer + strlen(buffer);
        // Two decimals are printed, so the point stops this loop before the whole part: 12.50
        // becomes 12.5, and 100.00 becomes "100." and then 100.
        while (end > buffer && end[-1] == '0')
            *--end = '\0';
        if (end > buffer && end[-1] == '.')
            *--end = '\0';
        g_string_append(out, buffer);
    }
    void integer(gint64 v)
    {
        separate();
        g_string_append_printf(out, "%" G_GINT64_FORMAT, v);
    }
    void null()
    {
        separate();
        g_string_append(out, "null");
    }
    void string(const std::string &text)
    {
        separate();
        g_string_append_c(out, '"');
        // Unsigned, since bytes of multibyte UTF-8 characters could be negative as plain char and
        // be taken for control characters. They pass through unchanged.
        for (unsigned char ch : text) {
            if (ch == '"' || ch == '\\')
                g_string_append_printf(out, "\\%c", ch);
            else if (ch < 0x20)
                g_string_append_printf(out, "\\u%04x", ch);
            else
                g_string_append_c(out, (char) ch);
        }
        g_string_append_c(out, '"');
    }
};

void add_quad(JsonWriter &w, const Quad &q, bool rotated)
{
    // The flag belongs to the whole collector, so all boxes of one output have the same shape.
    if (rotated) {
        w.begin('[');
        for (int i = 0; i < 4; i++) {
            w.begin('[');
            w.number(q.x[i]);
            w.number(q.y[i]);
            w.end(']');
        }
        w.end(']');
        return;
    }
    w.begin('{');
    w.key("x");
    w.number(q.x[0]);
    w.key("y");
    w.number(q.y[0]);
    w.key("width");
    w.number(q.x[2] - q.x[0]);
    w.key("height");
    w.number(q.y[2] - q.y[0]);
    w.end('}');
}

// Returns a newly allocated string that the caller frees with g_free.
char *boxes_to_json(const BoxesCollector *c)
{
    JsonWriter w;
    w.begin('{');
    w.key("width");
    w.integer(c->width);
    w.key("height");
    w.integer(c->height);
    w.key("rotated");
    // The boolean is appended by hand, so separate() is called for its effect on first; without it
    // the next key would lack its comma.
    w.separate();
    g_string_append(w.out, c->rotated ? "true" : "false");
    w.key("lines");
    w.begin('[');
    for (const LineBox &line : c->lines) {
        w.begin('{');
        w.key("box");
        add_quad(w, line.box, c->rotated);
        w.key("baseline");
        if (c->rotated) {
            w.begin('[');
            for (int i = 0; i < 4; i++)
                w.number(line.baseline[i]);
            w.end(']');
        } else {
            // Unrotated, both ends have the same y, so one number is enough.
            w.number(line.baseline[1]);
        }
        w.end('}');
    }
    w.end(']');

    w.key("words");
    w.begin('[');
    for (const WordBox &word : c->words) {
        w.begin('{');
        w.key("text");
        w.string(word.text);
        w.key("start");
        w.integer(word.start);
        w.key("end");
        w.integer(word.end);
        w.key("boxes");
        w.begin('[');
        for (const Quad &q : word.boxes)
            add_quad(w, q, c->rotated);
        w.end(']');
        w.end('}');
    }
    w.end(']');

    w.key("graphemes");
    w.begin('[');
    for (const GraphemeBox &g : c->graphemes) {
        w.begin('{');
        w.key("text");
        w.string(g.text);
        w.key("start");
        w.integer(g.start);
        w.key("end");
        w.integer(g.end);
        w.key("char_start");
        w.integer(g.char_start);
        w.key("char_end");
        w.integer(g.char_end);
        w.key("line");
        w.integer((gint64) g.line);
        w.key("box");
        add_quad(w, g.box, c->rotated);
        w.key("ink");
        if (g.has_ink)
            add_quad(w, g.ink, c->rotated);
        else
            w.null();
        w.end('}');
    }
    w.end(']');
    w.end('}');
    g_string_append_c(w.out, '\n');
    return g_string_free(w.out, FALSE);
}

/* Tesseract's box lines: the axis-aligned ink box in whole pixels, from
 * the image's bottom left; a tab line ends each line of text. */
char *boxes_to_box(const BoxesCollector *c)
{
    GString *out = g_string_new(NULL);
    // Each line's graphemes in their order, found in one pass.
    std::vector<std::vector<const GraphemeBox *>> by_line(c->lines.size());
    for (const GraphemeBox &g : c->graphemes)
        if (g.line < by_line.size())
            by_line[g.line].push_back(&g);
    for (size_t l = 0; l < c->lines.size(); l++) {
        int right_end = 0, top_end = 0, left_end = 0, bottom_end = 0;
        bool any = false;
        for (const GraphemeBox *grapheme : by_line[l]) {
            const GraphemeBox &g = *grapheme;
            if (!g.has_ink)
                continue;
            // The smallest upright box around the four corners, which under a rotation is larger
            // than the ink itself.
            double x0 = G_MAXDOUBLE, y0 = G_MAXDOUBLE, x1 = -G_MAXDOUBLE, y1 = -G_MAXDOUBLE;
            for (int i = 0; i < 4; i++) {
                x0 = std::min(x0, g.ink.x[i]);
                x1 = std::max(x1, g.ink.x[i]);
                y0 = std::min(y0, g.ink.y[i]);
                y1 = std::max(y1, g.ink.y[i]);
            }
            // Rounds outwards so that no ink is cut off. The y axis is flipped: at height 100, ink
            // from y 10.2 to 19.7 gives bottom 80 and top 90.
            int left = (int) floor(x0), right = (int) ceil(x1);
            int bottom = c->height - (int) ceil(y1), top = c->height - (int) floor(y0);
            g_string_append_printf(out, "%s %d %d %d %d 0\n", g.text.c_str(), left, bottom, right,
                                   top);
            // Remembers a one pixel wide strip just right of this grapheme; after the loop it
            // belongs to the line's last inked grapheme in text order.
            left_end = right;
            right_end = right + 1;
            bottom_end = bottom;
            top_end = top;
            any = true;
        }
        // A line without ink writes nothing, not even the tab line.
        if (any)
            g_string_append_printf(out, "\t %d %d %d %d 0\n", left_end, bottom_end, right_end,
                                   top_end);
    }
    return g_string_free(out, FALSE);
}

} // namespace

gboolean boxes_collector_write(BoxesCollector *collector, const char *name,
                               OutputFile *(*open)(const char *name), GError **error)
{
    char *data =
        g_str_has_suffix(name, ".box") ? boxes_to_box(collector) : boxes_to_json(collector);
    OutputFile *file = open(name);
    // Saved at once, because g_free and the error calls may change errno.
    int saved = errno;
    if (!file) {
        g_free(data);
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(saved),
                    "Cannot open boxes file %s: %s", name, g_strerror(saved));
        return FALSE;
    }
    FILE *stream = output_file_get_stream(file);
    size_t length = strlen(data);
    int failure = 0;
    // A short write need not set errno, so it is cleared first and EIO stands in if it is still
    // zero.
    errno = 0;
    if (fwrite(data, 1, length, stream) != length)
        failure = errno ? errno : EIO;
    g_free(data);
    // Flushed before the commit, so that an error in writing buffered data leads to a discard
    // instead.
    if (!failure)
        failure = flush_stream(stream);
    // The file is either discarded or committed, not both. A failed commit is reported through the
    // same error below.
    if (failure)
        output_file_discard(file);
    else
        failure = output_file_commit(file);
    if (failure) {
        g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(failure),
                    "Cannot write boxes file %s: %s", name, g_strerror(failure));
        return FALSE;
    }
    return TRUE;
}
