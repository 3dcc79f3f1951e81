// SPDX-License-Identifier: MIT
/* A backend for the program tests: it draws nothing and logs every
 * operation the core calls, with its arguments, one line each, to the file
 * named by VELTO_TEST_LOG.  Lines are tab-separated: the operation, then
 * key=value fields; texts are C-escaped.
 *
 * Knobs, from the environment:
 *   VELTO_TEST_SUFFIX       the record's output suffix ("none": no suffix; default ".pgm")
 *   VELTO_TEST_NO_WRITE     the record has no write slot
 *   VELTO_TEST_NO_DISPLAY   the record has no window or display slots
 *   VELTO_TEST_NO_WINDOW    create_window returns NULL
 *   VELTO_TEST_STATES       comma-separated states display returns before the end marker
 *   VELTO_TEST_ZERO_MATRIX  the context carries the cannot-transform mark
 */
#include "viewer.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <velto/velto-ft2.h>

namespace {

// Stands in for a drawing backend so that a test can read from a log what the core asked for, and
// in what order. The record at the end is filled during static initialisation, and the core
// reaches the rest through its slots. The view made by create comes back as the instance of later
// calls and carries the font map, the surface counter and the script that display plays. Rendering
// goes through do_output, which gets the two logging callbacks, the surface as target and the
// state as data. Options must be parsed before create for the note to reach the log.
struct TestView {
    VeltoFontMap *fontmap;
    int surfaces_made;
    char **states; /* what display returns, in turn */
    // Moves on only past a non-empty entry, so it stops at the vector's NULL terminator and cannot
    // run off the end.
    int next_state;
};

struct TestSurface {
    int id;
    int width, height;
};

// Set by GLib when --test-note is parsed; while it is NULL, the create line has an empty note.
const char *test_note = NULL;

void G_GNUC_PRINTF(1, 2) log_line(const char *format, ...)
{
    const char *path = g_getenv("VELTO_TEST_LOG");
    if (!path)
        return;
    va_list args;
    va_start(args, format);
    char *line = g_strdup_vprintf(format, args);
    va_end(args);
    /* Appended and closed at once, so a run that ends through fail()
     * still leaves every line. */
    FILE *log = fopen(path, "a");
    if (log) {
        fprintf(log, "%s\n", line);
        fclose(log);
    }
    g_free(line);
}

// Keeps a record on one line and its fields apart: g_strescape turns a tab or newline into a
// backslash and a letter. NULL gives the same empty text as an empty string. The caller frees the
// result.
char *escaped(const char *s)
{
    return g_strescape(s ? s : "", NULL);
}

char *matrix_text(const VeltoMatrix *m)
{
    if (!m)
        return g_strdup("none");
    // Seventeen significant digits let a double be read back exactly, so 0.1 is logged as
    // 0.10000000000000001. A matrix of zeros reads 0,0,0,0,0,0 and stays distinct from a missing
    // one.
    return g_strdup_printf("%.17g,%.17g,%.17g,%.17g,%.17g,%.17g", m->xx, m->xy, m->yx, m->yy, m->x0,
                           m->y0);
}

gpointer test_view_create(const Viewer *klass)
{
    TestView *view = g_new0(TestView, 1);
    const char *states = g_getenv("VELTO_TEST_STATES");
    // Splitting an empty string yields a vector with no entries, not NULL, so display can index it
    // unchecked and returns the end marker at once.
    view->states = g_strsplit(states ? states : "", ",", -1);
    char *note = escaped(test_note);
    const char *rc = g_getenv("VELTO_RC_FILE");
    // Colour and alpha run together, four hex digits a channel: opaque red is ffff00000000ffff.
    log_line("create\tname=%s\tid=%s\tdpi=%d\toutput=%s\tdisplay=%d\thinting=%d"
             "\tfg=%04x%04x%04x%04x\tbg=%04x%04x%04x%04x\tbg_set=%d\trc=%s\tnote=%s",
             klass->name, klass->id, opt_dpi, opt_output ? opt_output : "(none)", opt_display,
             opt_hinting, opt_fg_color.red, opt_fg_color.green, opt_fg_color.blue, opt_fg_alpha,
             opt_bg_color.red, opt_bg_color.green, opt_bg_color.blue, opt_bg_alpha, opt_bg_set,
             rc ? rc : "(unset)", note);
    g_free(note);
    return view;
}

void test_view_destroy(gpointer instance)
{
    TestView *view = static_cast<TestView *>(instance);
    log_line("destroy");
    if (view->fontmap)
        g_object_unref(view->fontmap);
    g_strfreev(view->states);
    g_free(view);
}

VeltoContext *test_view_get_context(gpointer instance)
{
    TestView *view = static_cast<TestView *>(instance);
    log_line("get_context");
    view->fontmap = velto_ft2_font_map_new();
    velto_ft2_font_map_set_resolution(view->fontmap, opt_dpi, opt_dpi);
    VeltoContext *context = velto_font_map_create_context(view->fontmap);
    if (g_getenv("VELTO_TEST_ZERO_MATRIX")) {
        const VeltoMatrix mark = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        velto_context_set_matrix(context, &mark);
    }
    return context;
}

gpointer test_view_create_surface(gpointer instance, int width, int height)
{
    TestView *view = static_cast<TestView *>(instance);
    TestSurface *surface = g_new0(TestSurface, 1);
    // Ids start at 1 and are not reused within a view, so log lines can be matched to a surface
    // even when a freed address comes back.
    surface->id = ++view->surfaces_made;
    surface->width = width;
    surface->height = height;
    log_line("create_surface\tsurface=%d\twidth=%d\theight=%d", surface->id, width, height);
    return surface;
}

void test_view_destroy_surface(gpointer instance, gpointer surface)
{
    TestSurface *s = static_cast<TestSurface *>(surface);
    log_line("destroy_surface\tsurface=%d", s->id);
    g_free(s);
}

// Logs the matrix handed over beside the one the context holds at that moment, and applies
// neither, so a test can see whether they differ.
void log_transform(VeltoContext *context, const VeltoMatrix *matrix, gpointer target, gpointer data)
{
    char *m = matrix_text(matrix);
    char *on_context = matrix_text(velto_context_get_matrix(context));
    log_line("transform\tmatrix=%s\tcontext=%s", m, on_context);
    g_free(m);
    g_free(on_context);
}

void log_draw(VeltoLayout *layout, int x, int y, gpointer target, gpointer data)
{
    VeltoRectangle logical = {};
    // The logical box comes in pixels; the layout's width, height and indent further on are logged
    // as the getters return them, unconverted.
    velto_layout_get_pixel_extents(layout, NULL, &logical);
    char *font = velto_font_description_to_string(velto_layout_get_font_description(layout));
    char *font_text = escaped(font);
    char *layout_text = escaped(velto_layout_get_text(layout));
    char *m = matrix_text(velto_context_get_matrix(velto_layout_get_context(layout)));
    log_line("draw\tsurface=%d\tstate=%ld\tx=%d\ty=%d\tlx=%d\tly=%d\tlw=%d\tlh=%d"
             "\tlayout_width=%d\tlayout_height=%d\tindent=%d\talign=%d\twrap=%d"
             "\tellipsize=%d\tjustify=%d\tauto_dir=%d\tsingle_par=%d\thyphens=%d"
             "\twrap_strategy=%d\tmatrix=%s"
             "\tfont=%s\ttext=%s",
             static_cast<TestSurface *>(target)->id, (long) (gintptr) data, x, y, logical.x,
             logical.y, logical.width, logical.height, velto_layout_get_width(layout),
             velto_layout_get_height(layout), velto_layout_get_indent(layout),
             velto_layout_get_alignment(layout), velto_layout_get_wrap(layout),
             velto_layout_get_ellipsize(layout), velto_layout_get_justify(layout),
             velto_layout_get_auto_dir(layout), velto_layout_get_single_paragraph_mode(layout),
             velto_layout_get_hyphens(layout), velto_layout_get_wrap_strategy(layout), m, font_text,
             layout_text);
    g_free(m);
    g_free(layout_text);
    g_free(font_text);
    g_free(font);
}

void test_view_render(gpointer instance, gpointer surface, VeltoContext *context, int *width,
                      int *height, gpointer state)
{
    TestSurface *s = static_cast<TestSurface *>(surface);
    // Width and height are in-out: they are logged here as passed in and again after do_output,
    // which gets the same pointers and may change them.
    log_line("render\tsurface=%d\twidth=%d\theight=%d\tstate=%ld", s->id, *width, *height,
             (long) (gintptr) state);
    do_output(context, log_draw, log_transform, surface, state, width, height);
    char *m = matrix_text(velto_context_get_matrix(context));
    log_line("rendered\twidth=%d\theight=%d\tcontext=%s", *width, *height, m);
    g_free(m);
}

/* A white PGM of the requested size. */
void test_view_write(gpointer instance, gpointer surface, FILE *stream, int width, int height)
{
    log_line("write\tsurface=%d\twidth=%d\theight=%d", static_cast<TestSurface *>(surface)->id,
             width, height);
    // For 3 x 2 this makes an 11-byte header, then two rows of three 0xff bytes, 17 bytes in all.
    fprintf(stream, "P5\n%d %d\n255\n", width, height);
    char *row = static_cast<char *>(g_malloc((gsize) width));
    memset(row, 0xff, (size_t) width);
    for (int y = 0; y < height; y++)
        fwrite(row, 1, (size_t) width, stream);
    g_free(row);
}

gpointer test_view_create_window(gpointer instance, const char *title, int width, int height)
{
    char *t = escaped(title);
    log_line("create_window\twidth=%d\theight=%d\ttitle=%s", width, height, t);
    g_free(t);
    // Checked after logging, so the log shows the attempt even when it fails.
    if (g_getenv("VELTO_TEST_NO_WINDOW"))
        return NULL;
    // An integer in pointer form, which this backend does not dereference; later lines show it as
    // window=77.
    return GINT_TO_POINTER(77);
}

void test_view_destroy_window(gpointer instance, gpointer window)
{
    log_line("destroy_window\twindow=%d", GPOINTER_TO_INT(window));
}

gpointer test_view_display(gpointer instance, gpointer surface, gpointer window, int width,
                           int height, gpointer state)
{
    TestView *view = static_cast<TestView *>(instance);
    // With states 3,5 the calls return 3, 5 and then the end marker for good. An empty entry ends
    // the script too: 3,,5 gives 3 and then the end marker, as the index does not move past it.
    const char *next = view->states[view->next_state];
    gpointer result = VIEWER_STATE_END;
    if (next && *next) {
        view->next_state++;
        result = GINT_TO_POINTER(atoi(next));
    }
    log_line("display\tsurface=%d\twindow=%d\twidth=%d\theight=%d\tstate=%ld\treturns=%ld",
             static_cast<TestSurface *>(surface)->id, GPOINTER_TO_INT(window), width, height,
             (long) (gintptr) state, (long) (gintptr) result);
    return result;
}

GOptionGroup *test_view_get_option_group(const Viewer *klass)
{
    static const GOptionEntry entries[] = {
        {"test-note", 0, 0, G_OPTION_ARG_STRING, &test_note, "A note the test backend logs",
         "text"},
        {NULL},
    };
    log_line("get_option_group\tname=%s", klass->name);
    GOptionGroup *group = g_option_group_new("test", "Options of the test backend",
                                             "Show test backend options", NULL, NULL);
    g_option_group_add_entries(group, entries);
    return group;
}

Viewer make_test_viewer()
{
    Viewer record = {
        "VeltoTest",
        "test",
        ".pgm",
        test_view_create,
        test_view_destroy,
        test_view_get_context,
        test_view_create_surface,
        test_view_destroy_surface,
        test_view_render,
        test_view_write,
        test_view_create_window,
        test_view_destroy_window,
        test_view_display,
        test_view_get_option_group,
    };
    // The suffix is duplicated because the record outlives this call and must not depend on later
    // changes to the environment.
    const char *suffix = g_getenv("VELTO_TEST_SUFFIX");
    if (suffix)
        record.output_suffix = g_str_equal(suffix, "none") ? NULL : g_strdup(suffix);
    if (g_getenv("VELTO_TEST_NO_WRITE"))
        record.write = NULL;
    if (g_getenv("VELTO_TEST_NO_DISPLAY")) {
        record.create_window = NULL;
        record.destroy_window = NULL;
        record.display = NULL;
    }
    return record;
}

} // namespace

/* Built at start-up from the knobs, constant afterwards. */
extern const Viewer test_viewer;
// A namespace-scope const is local to its file in C++; the extern declaration before it lets other
// files name the record. It is filled by code run at start-up, so another file's static
// initialiser must not count on its contents. The states, no-window and zero-matrix knobs are read
// later, when their slots are called.
const Viewer test_viewer = make_test_viewer();
