// SPDX-License-Identifier: MIT
/* velto-view: the page settings (--page-size, --page-numbers), the
 * checks that they go with the rest of the command line, the choice of
 * where pages break and the output of the text flowing over pages. */
#include "viewer.h"

#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#define input_text (viewer_settings->input)
#define input_length (viewer_settings->input_length)

/* The margin of a page when none is asked for: three quarters of an inch. */
static const int default_page_margin = 54;
/* The largest page side readers accept: 200 inches. */
static const double max_page_side = 14400.0;

typedef struct {
    const char *name;
    double width, height; /* points */
} PaperSize;

static const PaperSize paper_sizes[] = {
    {"a3", 841.89, 1190.55},  {"a4", 595.28, 841.89},   {"a5", 419.53, 595.28},
    {"letter", 612.0, 792.0}, {"legal", 612.0, 1008.0},
};

typedef struct {
    const char *suffix;
    double points; /* per unit */
} PageUnit;

static const PageUnit page_units[] = {
    {"pt", 1.0},
    {"mm", 72.0 / 25.4},
    {"in", 72.0},
};

/* A decimal number at *p, which moves past it; FALSE when there is none.
 * Only signs, digits and a point are read: "0x100" is no hexadecimal. */
static gboolean scan_side(const char **p, double *side)
{
    size_t length = strspn(*p, "+-0123456789.");
    if (length == 0)
        return FALSE;
    char *number = g_strndup(*p, length);
    char *end = NULL;
    *side = g_ascii_strtod(number, &end);
    gboolean whole = *end == '\0';
    g_free(number);
    *p += length;
    return whole;
}

/* "WxH" with an optional unit after H: the size in points, or FALSE. */
static gboolean parse_dimensions(const char *value, double *width, double *height)
{
    const char *p = value;
    if (!scan_side(&p, width) || (*p != 'x' && *p != 'X'))
        return FALSE;
    p++;
    if (!scan_side(&p, height))
        return FALSE;
    double scale = 1.0;
    if (*p) {
        const PageUnit *unit = NULL;
        for (const auto &u : page_units)
            if (g_ascii_strcasecmp(p, u.suffix) == 0)
                unit = &u;
        if (!unit)
            return FALSE;
        scale = unit->points;
    }
    *width *= scale;
    *height *= scale;
    return TRUE;
}

gboolean parse_page_size(const char *option_name, const char *value, gpointer data, GError **error)
{
    for (const auto &paper : paper_sizes)
        if (g_ascii_strcasecmp(value, paper.name) == 0) {
            opt_page_width = paper.width;
            opt_page_height = paper.height;
            return TRUE;
        }

    double width = 0.0, height = 0.0;
    if (!parse_dimensions(value, &width, &height)) {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for --page-size must be a3, a4, a5, letter, legal or "
                    "WIDTHxHEIGHT in pt (the default), mm or in, such as 210x297mm");
        return FALSE;
    }
    if (!(width >= 1.0 && height >= 1.0 && width <= max_page_side && height <= max_page_side)) {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for --page-size must give each side from 1 to %g points, "
                    "not %s",
                    max_page_side, value);
        return FALSE;
    }
    opt_page_width = width;
    opt_page_height = height;
    return TRUE;
}

gboolean page_output(void)
{
    return opt_page_width > 0.0;
}

/* The room for text on a page, in points: between the side margins, and
 * between the bottom margin and the top margin with header_height pixels
 * of header below it. */
typedef struct {
    double width, height;
} PageRoom;

static PageRoom page_room(int header_height)
{
    PageRoom room;
    room.width = opt_page_width - opt_margin_l - opt_margin_r;
    room.height = opt_page_height - opt_margin_b - (opt_margin_t + header_height);
    return room;
}

static gboolean has_extension(const char *name, const char *extension)
{
    const char *dot = strrchr(name, '.');
    return dot && g_ascii_strcasecmp(dot + 1, extension) == 0;
}

gboolean check_page_options(GError **error)
{
    if (!page_output()) {
        if (opt_page_numbers)
            return refuse(error, "--page-numbers needs --page-size");
        return TRUE;
    }

    if (!opt_viewer->id || strcmp(opt_viewer->id, "cairo") != 0)
        return refuse(error, "--page-size needs the cairo backend");
    if (!opt_output || !(has_extension(opt_output, "pdf") || has_extension(opt_output, "ps")))
        return refuse(
            error,
            "--page-size writes PDF or PostScript only: the output file must end in .pdf or .ps");
    if (opt_display)
        return refuse(error, "--page-size writes a file and shows nothing: add -q (--no-display)");
    if (opt_rotate != 0.0)
        return refuse(error, "--rotate cannot be used with --page-size: pages are not rotated");
    if (opt_gravity != VELTO_GRAVITY_SOUTH)
        return refuse(error, "--gravity other than south cannot be used with --page-size");
    if (opt_runs > 1)
        return refuse(error, "--runs cannot be used with --page-size");

    if (!opt_margin_set)
        opt_margin_t = opt_margin_r = opt_margin_b = opt_margin_l = default_page_margin;
    if (opt_margin_t < 0 || opt_margin_r < 0 || opt_margin_b < 0 || opt_margin_l < 0)
        return refuse(error, "--margin must not be negative with --page-size");
    PageRoom room = page_room(0);
    if (room.width < 1.0 || room.height < 1.0)
        return refuse(error, "--margin leaves no room for text on a page of %g x %g points",
                      opt_page_width, opt_page_height);
    if (opt_width > room.width)
        return refuse(error,
                      "--width %d is wider than the room between the page margins (%g points)",
                      opt_width, floor(room.width));
    return TRUE;
}

/* ------------------------------------------------------------ page breaks */

/* The rules a page break keeps, from the one that gives way last.  A
 * break is the index of the next page's first line; the line before it
 * ends the page. */
enum KeepRule {
    KEEP_WIDOWS_AND_ORPHANS, /* a paragraph of four lines or more leaves
                              * neither its first line alone at the foot
                              * nor its last alone at the head */
    KEEP_HEADINGS,           /* a one-line paragraph stays with the first
                              * two lines of the next */
    KEEP_SHORT_PARAGRAPHS,   /* a paragraph of two or three lines is whole */
    KEEP_RULES
};

static size_t paragraph_lines(const PageLine &line)
{
    return line.paragraph_end - line.paragraph;
}

static gboolean keeps_rule(const PageLine *lines, size_t first, size_t next, KeepRule rule)
{
    const PageLine &foot = lines[next - 1];
    const PageLine &head = lines[next];
    gboolean split = head.paragraph == foot.paragraph;
    switch (rule) {
    case KEEP_WIDOWS_AND_ORPHANS:
        return !split || paragraph_lines(foot) < 4 ||
               (next - 1 != foot.paragraph && next != foot.paragraph_end - 1);
    case KEEP_HEADINGS:
        if (paragraph_lines(foot) == 1)
            return FALSE;
        return !(split && next >= first + 2 && lines[next - 2].paragraph_end == foot.paragraph &&
                 paragraph_lines(lines[next - 2]) == 1);
    case KEEP_SHORT_PARAGRAPHS:
        return !split || paragraph_lines(foot) > 3;
    case KEEP_RULES:
        break;
    }
    return TRUE;
}

/* Whether a break before line next keeps the rules up to and including
 * last (the ones that give way after it). */
static gboolean keeps_rules(const PageLine *lines, size_t first, size_t next, int last)
{
    for (int rule = 0; rule <= last; rule++)
        if (!keeps_rule(lines, first, next, (KeepRule) rule))
            return FALSE;
    return TRUE;
}

/* Where the page that begins at first and could hold the lines up to
 * fullest - 1 ends: the last place, from fullest back, that keeps every
 * rule; when none does, the rules give way one by one (short paragraphs,
 * then headings, then widows and orphans), so a chain of kept paragraphs
 * longer than a page breaks at its last place that keeps the rest.  At
 * last, a page does not end inside a hyphenated word where the break can
 * move back by a line and still keep what it kept. */
static size_t choose_page_break(const PageLine *lines, size_t first, size_t fullest)
{
    for (int last = KEEP_RULES - 1; last >= 0; last--)
        for (size_t next = fullest; next > first; next--) {
            if (!keeps_rules(lines, first, next, last))
                continue;
            if (lines[next - 1].ends_in_word && next - 1 > first &&
                !lines[next - 2].ends_in_word && keeps_rules(lines, first, next - 1, last))
                return next - 1;
            return next;
        }
    return fullest;
}

size_t break_pages(const PageLine *lines, size_t first, size_t count, int room, size_t *starts)
{
    size_t pages = 0;
    while (first < count) {
        starts[pages++] = first;
        int origin = lines[first].top;
        size_t next = first;
        while (next < count && lines[next].bottom - origin <= room)
            next++;
        if (next == first)
            return 0;
        if (next < count)
            next = choose_page_break(lines, first, next);
        first = next;
    }
    return pages;
}

/* ------------------------------------------------------- page output */

/* Whether a line that ends at end of text breaks inside a word: between
 * two letters (where a hyphen is drawn) or after a hyphen or soft hyphen
 * before a letter.  Scripts written without spaces or hyphens break
 * between any letters, so their letters do not count. */
static gboolean breaks_inside_word(const char *text, int text_length, int end)
{
    if (end <= 0 || end >= text_length)
        return FALSE;
    const char *before = g_utf8_find_prev_char(text, text + end);
    if (!before)
        return FALSE;
    gunichar a = g_utf8_get_char_validated(before, text + end - before);
    gunichar b = g_utf8_get_char_validated(text + end, text_length - end);
    auto hyphenates = [](gunichar c) -> gboolean {
        if (c == (gunichar) -1 || c == (gunichar) -2 || !g_unichar_isalpha(c) ||
            g_unichar_iswide(c))
            return FALSE;
        switch (g_unichar_get_script(c)) {
        case G_UNICODE_SCRIPT_THAI:
        case G_UNICODE_SCRIPT_LAO:
        case G_UNICODE_SCRIPT_KHMER:
        case G_UNICODE_SCRIPT_MYANMAR:
        case G_UNICODE_SCRIPT_TIBETAN:
            return FALSE;
        default:
            return TRUE;
        }
    };
    if (!hyphenates(b))
        return FALSE;
    return hyphenates(a) || a == '-' || a == 0x00AD || a == 0x2010;
}

/* Appends the lines of layout to the flow, offset places below its top;
 * returns the height the layout takes in the flow, as output_body counts
 * it. */
static int add_page_lines(VeltoLayout *layout, int offset, GArray *lines)
{
    size_t first = lines->len;
    const char *text = velto_layout_get_text(layout);
    int text_length = (int) strlen(text);
    VeltoLayoutIter *iter = velto_layout_get_iter(layout);
    do {
        VeltoLayoutLine *line = velto_layout_iter_get_line_readonly(iter);
        VeltoRectangle logical = {};
        velto_layout_iter_get_line_extents(iter, NULL, &logical);
        PageLine page_line;
        page_line.line = line;
        page_line.x = logical.x;
        page_line.baseline = offset + velto_layout_iter_get_baseline(iter);
        page_line.top = offset + logical.y;
        page_line.bottom = offset + logical.y + logical.height;
        size_t index = lines->len;
        gboolean starts = index == first || (line && line->is_paragraph_start);
        page_line.paragraph = starts ? index : g_array_index(lines, PageLine, index - 1).paragraph;
        page_line.ends_in_word =
            line && breaks_inside_word(text, text_length, line->start_index + line->length);
        g_array_append_val(lines, page_line);
    } while (velto_layout_iter_next_line(iter));
    velto_layout_iter_free(iter);

    for (size_t i = lines->len; i-- > first;) {
        PageLine &l = g_array_index(lines, PageLine, i);
        l.paragraph_end =
            i + 1 < lines->len && g_array_index(lines, PageLine, i + 1).paragraph == l.paragraph
                ? g_array_index(lines, PageLine, i + 1).paragraph_end
                : i + 1;
    }

    VeltoRectangle logical = {};
    velto_layout_get_extents(layout, NULL, &logical);
    return MAX(logical.y + logical.height, velto_layout_get_height(layout));
}

/* "N / M" centred in the bottom margin. */
static void output_page_number(VeltoContext *context, const PageCallbacks *cb, size_t page,
                               size_t pages)
{
    char *number = g_strdup_printf("%zu / %zu", page, pages);
    VeltoLayout *layout = velto_layout_new(context);
    velto_layout_set_text(layout, number, -1);
    VeltoFontDescription *desc = settings_font_description();
    velto_font_description_set_size(desc, 10 * VELTO_SCALE);
    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);

    VeltoRectangle logical = {};
    velto_layout_get_pixel_extents(layout, NULL, &logical);
    if (logical.height > opt_margin_b)
        fail("--page-numbers needs a bottom margin of at least %d points", logical.height);
    int x = (int) floor((opt_page_width - logical.width) / 2.0);
    int y = (int) floor(opt_page_height - opt_margin_b + (opt_margin_b - logical.height) / 2.0);
    cb->render(layout, x, y, cb->target, cb->data);

    g_object_unref(layout);
    g_free(number);
}

/* A long text is laid out in parts of whole paragraphs of about this many
 * bytes, each on a context of its own, on a thread of its own while the
 * pages before it are written.  The parts' lines are the whole text's: a
 * paragraph is laid out alone, and where nothing spans paragraphs (no
 * markup, no single paragraph, no height for the whole text, no spacing
 * between lines beyond their height) one part's top follows the last's
 * bottom.  Page numbers need the page count before the first page. */
static const int page_part_size = 64 * 1024;

static gboolean lay_out_in_parts(void)
{
    return !opt_markup && !opt_single_par && !opt_waterfall && !opt_page_numbers &&
           opt_height == -1 && opt_spacing == 0 && !(opt_line_spacing > 0.0) &&
           input_length >= 2 * page_part_size;
}

/* The parts' layouts, laid out one after the other by a thread of their
 * own; ready counts those done.  GLib's threads, as the rest of the
 * program is C in all but name: it needs no C++ runtime of its own. */
struct PartWorker {
    GPtrArray *layouts;
    GMutex mutex;
    GCond laid_out;
    guint ready;
    gint stop;
};

static gpointer lay_out_parts(gpointer data)
{
    PartWorker *worker = (PartWorker *) data;
    for (guint i = 0; i < worker->layouts->len && !g_atomic_int_get(&worker->stop); i++) {
        velto_layout_get_line_count((VeltoLayout *) g_ptr_array_index(worker->layouts, i));
        g_mutex_lock(&worker->mutex);
        worker->ready = i + 1;
        g_cond_signal(&worker->laid_out);
        g_mutex_unlock(&worker->mutex);
    }
    return NULL;
}

static void wait_for_part(PartWorker *worker, guint i)
{
    g_mutex_lock(&worker->mutex);
    while (worker->ready <= i)
        g_cond_wait(&worker->laid_out, &worker->mutex);
    g_mutex_unlock(&worker->mutex);
}

/* Stops the worker after the part it is laying out, and waits for it. */
static void end_part_worker(PartWorker *worker, GThread **thread)
{
    if (!*thread)
        return;
    g_atomic_int_set(&worker->stop, 1);
    g_thread_join(*thread);
    *thread = NULL;
}

/* Sets up a context for the page flow, as do_page_output does its own. */
static void set_up_page_context(VeltoContext *context, const PageCallbacks *cb)
{
    set_transform(context, cb->transform, cb->target, cb->data, NULL);
    velto_context_set_language(context, settings_language());
    velto_context_set_base_dir(context, opt_rtl ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);
}

static VeltoLayout *make_page_layout(VeltoContext *context, const char *layout_text, int length,
                                     double size)
{
    VeltoLayout *layout = make_layout(context, layout_text, length, size);
    /* The room between the margins, in whole points as --width gives. */
    if (opt_width <= 0)
        velto_layout_set_width(layout,
                               convert_points((int) floor(page_room(0).width), "--page-size"));
    return layout;
}

/* The layouts of the text's parts, cut after a line feed once a part has
 * page_part_size bytes (before the carriage return of a CR LF). */
static void make_part_layouts(const PageCallbacks *cb, GPtrArray *layouts)
{
    int start = 0;
    while (start <= input_length) {
        int end = input_length;
        if (input_length - start > page_part_size) {
            const char *feed = (const char *) memchr(input_text + start + page_part_size, '\n',
                                                     input_length - start - page_part_size);
            if (feed)
                end = (int) (feed - input_text);
        }
        int cut = end;
        if (end < input_length && end > start && input_text[end - 1] == '\r')
            cut = end - 1;
        VeltoContext *part = cb->context(cb->data);
        set_up_page_context(part, cb);
        velto_context_set_base_gravity(part, opt_gravity);
        velto_context_set_gravity_hint(part, opt_gravity_hint);
        g_ptr_array_add(layouts, make_page_layout(part, input_text + start, cut - start, -1));
        g_object_unref(part);
        start = end + 1;
    }
}

/* The layouts of the flow in layouts: the parts of a long text, laid out
 * by worker on the thread returned, or the whole text (at each size in
 * turn for a waterfall) on context, and NULL. */
static GThread *make_flow_layouts(VeltoContext *context, const PageCallbacks *cb,
                                  PartWorker *worker)
{
    if (cb->render && cb->context && lay_out_in_parts()) {
        make_part_layouts(cb, worker->layouts);
        return g_thread_new("layout", lay_out_parts, worker);
    }
    for (int size = opt_waterfall ? 8 : -1; size <= (opt_waterfall ? 48 : -1);
         size += opt_waterfall ? 4 : 1)
        g_ptr_array_add(worker->layouts, make_page_layout(context, input_text, input_length, size));
    return NULL;
}

/* What every page shows in the same place: the header (or NULL), laid out
 * once, and the top of the text below it, in points. */
typedef struct {
    VeltoLayout *header;
    int top;
} PageFrame;

static void draw_page(const PageLine *flow, size_t first, size_t end, const PageFrame *frame,
                      const PageCallbacks *cb)
{
    if (frame->header)
        cb->render(frame->header, opt_margin_l, opt_margin_t, cb->target, cb->data);
    int origin = flow[first].top;
    for (size_t i = first; i < end; i++)
        cb->line(flow[i].line, opt_margin_l + flow[i].x / (double) VELTO_SCALE,
                 frame->top + (flow[i].baseline - origin) / (double) VELTO_SCALE, cb->target,
                 cb->data);
}

void do_page_output(VeltoContext *context, const PageCallbacks *cb, int *width_out, int *height_out)
{
    VeltoMatrix *saved = velto_matrix_copy(velto_context_get_matrix(context));
    /* Lines are drawn from their layouts as laid out now: nothing may
     * change the context until the last is drawn. */
    set_up_page_context(context, cb);

    PageFrame frame = {NULL, 0};
    int header_height = 0;
    if (opt_header) {
        frame.header = make_header(context);
        VeltoRectangle logical = {};
        velto_layout_get_extents(frame.header, NULL, &logical);
        header_height = units_to_pixels(logical.height);
    }
    velto_context_set_base_gravity(context, opt_gravity);
    velto_context_set_gravity_hint(context, opt_gravity_hint);

    frame.top = opt_margin_t + header_height;
    double room = page_room(header_height).height;
    if (room < 1.0)
        fail("--margin and --header leave no room for text on a page of %g x %g points",
             opt_page_width, opt_page_height);
    const int room_units = (int) floor(room * VELTO_SCALE);

    GPtrArray *layouts = g_ptr_array_new_with_free_func(g_object_unref);
    PartWorker worker = {layouts, {}, {}, 0, 0};
    g_mutex_init(&worker.mutex);
    g_cond_init(&worker.laid_out);
    GThread *thread = make_flow_layouts(context, cb, &worker);

    GArray *lines = g_array_new(FALSE, FALSE, sizeof(PageLine));
    size_t *starts = NULL;
    size_t first = 0, written = 0, pages = 0;
    int offset = 0;
    for (guint i = 0; i < layouts->len; i++) {
        if (thread)
            wait_for_part(&worker, i);
        int height = add_page_lines((VeltoLayout *) g_ptr_array_index(layouts, i), offset, lines);
        offset = add_pixels(offset, height);
        gboolean last = i + 1 == layouts->len;
        if (!thread && !last)
            continue;

        /* The pages from the first not written yet; all but the last are
         * complete while more lines are to come. */
        const PageLine *flow = (const PageLine *) (gpointer) lines->data;
        starts = g_renew(size_t, starts, MAX(lines->len - first, 1));
        pages = break_pages(flow, first, lines->len, room_units, starts);
        if (pages == 0) {
            end_part_worker(&worker, &thread);
            fail("A line of the text is taller than the room on the page (%g points)", floor(room));
        }
        size_t complete = last ? pages : pages - 1;
        for (size_t page = 0; cb->render && page < complete; page++, written++) {
            if (written > 0)
                cb->page(cb->target, cb->data);
            size_t end = page + 1 < pages ? starts[page + 1] : lines->len;
            draw_page(flow, starts[page], end, &frame, cb);
            if (opt_page_numbers)
                output_page_number(context, cb, written + 1, pages);
        }
        if (complete < pages)
            first = starts[complete];
    }
    end_part_worker(&worker, &thread);
    g_cond_clear(&worker.laid_out);
    g_mutex_clear(&worker.mutex);

    if (width_out)
        *width_out = (int) ceil(opt_page_width);
    if (height_out)
        *height_out = (int) ceil(opt_page_height);

    if (frame.header)
        g_object_unref(frame.header);
    g_free(starts);
    g_array_free(lines, TRUE);
    g_ptr_array_free(layouts, TRUE);
    velto_context_set_matrix(context, saved);
    velto_matrix_free(saved);
}
