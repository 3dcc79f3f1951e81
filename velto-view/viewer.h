// SPDX-License-Identifier: MIT
/* velto-view: the backend record, the settings and the output driver
 * that every backend shares. */
#pragma once

#include <stdio.h>

#include <glib.h>
#include <velto/velto.h>

G_BEGIN_DECLS

/* ------------------------------------------------------------ backends */

typedef struct _Viewer Viewer;

/* One backend: a constant record, never freed.  An empty slot means the
 * operation is not offered. */
struct _Viewer {
    const char *name;          /* human-readable, e.g. "VeltoCairo" */
    const char *id;            /* the --backend word, or NULL */
    const char *output_suffix; /* plain suffix of natively written files, or NULL */

    gpointer (*create)(const Viewer *klass);
    void (*destroy)(gpointer instance);

    VeltoContext *(*get_context)(gpointer instance);

    gpointer (*create_surface)(gpointer instance, int width, int height);
    void (*destroy_surface)(gpointer instance, gpointer surface);

    void (*render)(gpointer instance, gpointer surface, VeltoContext *context, int *width,
                   int *height, gpointer state);

    void (*write)(gpointer instance, gpointer surface, FILE *stream, int width, int height);

    gpointer (*create_window)(gpointer instance, const char *title, int width, int height);
    void (*destroy_window)(gpointer instance, gpointer window);
    gpointer (*display)(gpointer instance, gpointer surface, gpointer window, int width, int height,
                        gpointer state);

    GOptionGroup *(*get_option_group)(const Viewer *klass);
};

/* The version of the library this program was built for (velto-version.h). */
#define VIEWER_VELTO_VERSION_STRING VELTO_VERSION_STRING
#define VIEWER_VELTO_VERSION VELTO_VERSION

/* The display state that ends the display loop. */
#define VIEWER_STATE_END ((gpointer) (gintptr) -1)

/* The registry: selectable backends in order, ended by NULL. */
extern const Viewer *viewers[];

char *backends_to_string(void);
int backends_get_count(void);
char *backend_description(void);
gboolean parse_backend(const char *option_name, const char *value, gpointer data, GError **error);

/* ------------------------------------------------------------ settings */

/* The boxes of what a picture draws (viewer-boxes.cc). */
typedef struct _BoxesCollector BoxesCollector;

typedef enum {
    HINT_DEFAULT,
    HINT_NONE,
    HINT_AUTO,
    HINT_FULL
} HintMode;

/* The settings of one picture.  A single run has one set, written only
 * while the options are parsed; each job of a batch has a copy of its
 * own, which the thread running it reaches through the same names. */
typedef struct {
    gboolean markup;
    gboolean auto_dir;
    VeltoEllipsizeMode ellipsize;
    gboolean justify;
    gboolean single_par;
    VeltoWrapMode wrap;
    VeltoHyphens hyphens;
    VeltoWrapStrategy wrap_strategy;
    const char *font;
    int width;
    int dpi;
    int height;
    int indent;
    VeltoAlignment align;
    gboolean waterfall;
    const Viewer *viewer;
    int margin_t, margin_r, margin_b, margin_l;
    const char *language;
    gboolean rtl;
    gboolean header;
    double rotate;
    VeltoGravity gravity;
    VeltoGravityHint gravity_hint;
    HintMode hinting;
    VeltoColor fg_color;
    guint16 fg_alpha;
    gboolean bg_set;
    VeltoColor bg_color;
    guint16 bg_alpha;
    gboolean pixels;
    const char *text;
    const char *veltorc;
    gboolean display;
    const char *output;
    int runs;
    char **font_files;
    const char *features;
    double line_spacing;
    int spacing;
    double page_width, page_height;
    gboolean page_numbers;
    gboolean margin_set;
    /* --boxes: the file of the drawn text's boxes, or NULL. */
    const char *boxes;
    /* The input text of input_length bytes.  It is NUL-terminated, and
     * may hold NUL bytes of its own. */
    char *input;
    int input_length;
    /* Where do_output reports the layouts it draws (viewer-boxes.cc), or
     * NULL. */
    BoxesCollector *collector;
} Settings;

/* The settings of the picture this thread draws: the process's own, or
 * on a batch's threads the job's. */
extern thread_local Settings *viewer_settings;
/* The settings as the command line gave them (and their defaults). */
extern Settings command_line_settings;

#define opt_markup (viewer_settings->markup)
#define opt_auto_dir (viewer_settings->auto_dir)
#define opt_ellipsize (viewer_settings->ellipsize)
#define opt_justify (viewer_settings->justify)
#define opt_single_par (viewer_settings->single_par)
#define opt_wrap (viewer_settings->wrap)
#define opt_hyphens (viewer_settings->hyphens)
#define opt_wrap_strategy (viewer_settings->wrap_strategy)
#define opt_font (viewer_settings->font)
#define opt_width (viewer_settings->width)
#define opt_dpi (viewer_settings->dpi)
#define opt_height (viewer_settings->height)
#define opt_indent (viewer_settings->indent)
#define opt_align (viewer_settings->align)
#define opt_waterfall (viewer_settings->waterfall)
#define opt_viewer (viewer_settings->viewer)
#define opt_margin_t (viewer_settings->margin_t)
#define opt_margin_r (viewer_settings->margin_r)
#define opt_margin_b (viewer_settings->margin_b)
#define opt_margin_l (viewer_settings->margin_l)
#define opt_language (viewer_settings->language)
#define opt_rtl (viewer_settings->rtl)
#define opt_header (viewer_settings->header)
#define opt_rotate (viewer_settings->rotate)
#define opt_gravity (viewer_settings->gravity)
#define opt_gravity_hint (viewer_settings->gravity_hint)
#define opt_hinting (viewer_settings->hinting)
#define opt_fg_color (viewer_settings->fg_color)
#define opt_fg_alpha (viewer_settings->fg_alpha)
#define opt_bg_set (viewer_settings->bg_set)
#define opt_bg_color (viewer_settings->bg_color)
#define opt_bg_alpha (viewer_settings->bg_alpha)
#define opt_pixels (viewer_settings->pixels)
#define opt_text (viewer_settings->text)
#define opt_veltorc (viewer_settings->veltorc)
#define opt_display (viewer_settings->display)
#define opt_output (viewer_settings->output)
#define opt_runs (viewer_settings->runs)
#define opt_font_files (viewer_settings->font_files)
#define opt_features (viewer_settings->features)
#define opt_line_spacing (viewer_settings->line_spacing)
#define opt_spacing (viewer_settings->spacing)
#define opt_page_width (viewer_settings->page_width)
#define opt_page_height (viewer_settings->page_height)
#define opt_page_numbers (viewer_settings->page_numbers)
#define opt_margin_set (viewer_settings->margin_set)
#define opt_boxes (viewer_settings->boxes)

/* The defaults of every setting. */
void settings_init(Settings *settings);

/* TRUE on the threads that run a batch's jobs (viewer-batch.cc). */
extern thread_local gboolean viewer_job_thread;

/* On a batch's threads fail ends the job, not the program: the batch
 * module sets this to what takes the message (a new text) over and never
 * returns. */
extern void (*viewer_job_fail)(char *message) G_GNUC_NORETURN;

/* Prints "<prgname>: <message>\n" on standard error and exits with status
 * 1; on a batch's thread, hands the message to viewer_job_fail instead. */
G_NORETURN void fail(const char *format, ...) G_GNUC_PRINTF(1, 2);

/* Flushes stream; returns 0, or the error number of a write to it that
 * failed, now or before. */
int flush_stream(FILE *stream);
/* Closes stream; returns error, else the error number of a failed close. */
int close_stream(FILE *stream, int error);
/* Ends the program through fail when something written to standard output
 * has not reached it. */
void check_standard_output(void);

/* ---------------------------------------------------------- output files */

/* An output file being written.  A regular file (or a name that is not
 * there yet) is written without a name in its folder (under a temporary
 * name where the file system has no unnamed files), given a temporary
 * name once whole and renamed over the name by output_file_commit, so the
 * name holds either what it held before or the whole new file; until
 * then a failure, an exit through fail and SIGTERM, SIGINT, SIGHUP or
 * SIGXFSZ remove the temporary file, and a SIGKILL leaves nothing behind
 * but in the instant between naming and renaming.  Any other name (a
 * symbolic link, a FIFO, a device) is written in place.  Threads may
 * write files of their own at once. */
typedef struct _OutputFile OutputFile;

/* Opens name for writing; NULL with errno set when it cannot be. */
OutputFile *output_file_open(const char *name);
/* The stream to write, lent until the file is closed. */
FILE *output_file_get_stream(OutputFile *file);
/* Flushes and closes the stream; returns error when it is not 0 (one met
 * while writing), else 0 or the error number of the flush or close. */
int output_file_close(OutputFile *file, int error);
/* Closes the file if it is open and puts it under its name; returns 0, or
 * an error number after discarding it.  Frees file. */
int output_file_commit(OutputFile *file);
/* Removes what was written and leaves the name as it was.  Frees file. */
void output_file_discard(OutputFile *file);

void parse_options(int argc, char *argv[]);
/* The checks of parse_options that a batch's job makes too, on the
 * settings of this thread: FALSE with error set to the message that the
 * single run ends with. */
gboolean check_setting_values(GError **error);
gboolean check_input_text(GError **error);
/* Makes the length bytes of value (less a final line end) the input
 * text, freeing the one before. */
gboolean set_input_text(const char *value, gsize length, GError **error);
/* The tables of the command line's options, their data in
 * command_line_settings (or a callback setting this thread's): the main
 * ones and the font testing ones, without their ends. */
const GOptionEntry *settings_option_entries(size_t *n_main, const GOptionEntry **fonts,
                                            size_t *n_fonts);
void finalize(void);
/* "%s: %s (%d dpi)": a new text. */
char *get_options_string(void);
/* Called once with the backend's context, before anything is laid out:
 * adds the --font-file fonts to its font map (ending the program when one
 * cannot be read) and warns of --font families that no font has. */
void prepare_fonts(VeltoContext *context);
/* Adds the --font-file fonts to fontmap, ending the program (or the job)
 * through fail when one cannot be read. */
void load_font_files(VeltoFontMap *fontmap);

/* ---------------------------------------------------------------- batch */

/* --batch (NULL without), --jobs (0: the number of cores), --resume. */
extern const char *opt_batch;
extern int opt_jobs;
extern gboolean opt_resume;

/* The options of batches and boxes, for --help. */
GOptionGroup *batch_option_group(void);
/* Ends the program through fail when the command line does not go with
 * --batch; after the settings' values are checked. */
void check_batch_options(int argc);
/* The size of the picture of an image output of the cairo backend
 * (viewer-veltocairo.cc), as its sizing render finds it, without
 * drawing; instance is the backend's. */
void veltocairo_view_measure(gpointer instance, VeltoContext *context, int *width, int *height);
/* Writes a surface of the cairo backend that is an image through
 * png_write_argb32, storing 0 or the error number of a failed write in
 * *error; FALSE (and nothing written) for any other surface. */
gboolean veltocairo_view_write_fast(gpointer surface, FILE *stream, int *error);
/* Writes the ARGB32 image of width x height pixels, rows stride bytes
 * apart, as PNG (viewer-png.cc): the pixels of cairo's writer, made
 * faster; returns 0 or an error number. */
int png_write_argb32(FILE *stream, const unsigned char *data, int width, int height, int stride);

/* Runs the batch of --batch in the batch module; returns the exit status. */
int run_batch(void);
/* Opens the module at relative to the program's directory, else at
 * installed; ends the program through fail, naming what, when neither
 * loads. */
void *viewer_open_module(const char *relative, const char *installed, const char *what);

/* ---------------------------------------------------------------- boxes */

/* Whether name ends in a suffix that --boxes writes. */
gboolean boxes_format_known(const char *name);
BoxesCollector *boxes_collector_new(void);
void boxes_collector_free(BoxesCollector *collector);
/* Forgets what was collected: do_output starts a new picture. */
void boxes_collector_begin(BoxesCollector *collector);
/* Takes the boxes of layout, drawn with its top-left corner at pixel
 * (x, y) of the space of matrix (NULL: identity), in output pixels. */
void boxes_collector_add_layout(BoxesCollector *collector, VeltoLayout *layout, int x, int y,
                                const VeltoMatrix *matrix);
/* The output's size in pixels. */
void boxes_collector_set_size(BoxesCollector *collector, int width, int height);
/* Writes what was collected to name, whole or not at all (as output
 * files), opening it with open (output_file_open, or a batch's opener);
 * FALSE with error set to the message. */
gboolean boxes_collector_write(BoxesCollector *collector, const char *name,
                               OutputFile *(*open)(const char *name), GError **error);

/* -------------------------------------------------------- output driver */

/* Draws layout with its top-left corner at pixel (x, y) of the drawing
 * space of the most recent transform. */
typedef void (*RenderCallback)(VeltoLayout *layout, int x, int y, gpointer target, gpointer data);
/* Told right after matrix (NULL: identity) was set on context. */
typedef void (*TransformCallback)(VeltoContext *context, const VeltoMatrix *matrix, gpointer target,
                                  gpointer data);

void do_output(VeltoContext *context, RenderCallback render_cb, TransformCallback transform_cb,
               gpointer target, gpointer data, int *width_out, int *height_out);

/* The pieces of do_output that page output shares (viewer-render.cc). */

/* Layout units to whole pixels, rounded. */
int units_to_pixels(int units);
/* value points at opt_dpi in layout units; ends the program (or the job)
 * through fail, naming option_name, when they do not fit in an int. */
int convert_points(int value, const char *option_name);
/* a + b pixels of the output; fails with "The output is too large" when
 * the sum does not fit. */
int add_pixels(int a, int b);
/* Sets matrix (NULL: identity) on context and tells transform_cb (may be
 * NULL) of it. */
void set_transform(VeltoContext *context, TransformCallback transform_cb, gpointer target,
                   gpointer data, const VeltoMatrix *matrix);
/* The language of --language, else the default one; not to be freed. */
VeltoLanguage *settings_language(void);
/* --font with the --font-file families first: a new description, for the
 * caller to free. */
VeltoFontDescription *settings_font_description(void);
/* A new layout of the length bytes of layout_text (-1: NUL-terminated) on
 * context, with the settings' text options; size > 0 sets the font size
 * in points. */
VeltoLayout *make_layout(VeltoContext *context, const char *layout_text, int length, double size);
/* The header's layout: the options string, upright, at 10 points; sets
 * the base gravity of context to south.  A new layout. */
VeltoLayout *make_header(VeltoContext *context);

/* ---------------------------------------------------------------- pages */

/* The page size (opt_page_width, opt_page_height) is in points, 0
 * without --page-size; opt_margin_set tells whether --margin was given
 * (pages have margins of their own otherwise). */

gboolean parse_page_size(const char *option_name, const char *value, gpointer data, GError **error);
/* Whether the output is written as pages. */
gboolean page_output(void);
/* FALSE with error set when the page settings do not go with the
 * others; sets the page margins.  After the backend is chosen. */
gboolean check_page_options(GError **error);
/* Sets error (a bad value of the options) to the message; returns FALSE. */
gboolean refuse(GError **error, const char *format, ...) G_GNUC_PRINTF(2, 3);

/* A line of the text flowing over pages, in layout units from the top of
 * the flow.  Lines of one paragraph are paragraph to paragraph_end - 1 (the
 * indices of the flow). */
typedef struct {
    VeltoLayoutLine *line; /* lent by its layout */
    int x, baseline;       /* the left end of its baseline */
    int top, bottom;       /* of its logical extents */
    size_t paragraph, paragraph_end;
    gboolean ends_in_word; /* broken inside a word, as at a hyphen */
} PageLine;

/* Stores the index of the first line of each page from line first on in
 * starts (room for count - first) and returns the number of pages, where
 * a page holds room layout units of lines; 0 when a line is taller than
 * room.  Pages keep together what belongs together: a one-line paragraph
 * (a heading) with the first two lines of the next, a paragraph of two or
 * three lines whole, a longer one without a widow or an orphan, and a
 * page does not end inside a hyphenated word where its break can move back
 * a line; when not all can hold, they give way in the reverse order.  A
 * page's break looks at the lines up to its next page's first only, so
 * the pages before the last stay as they are when lines are added. */
size_t break_pages(const PageLine *lines, size_t first, size_t count, int room, size_t *starts);

/* Draws line with the left end of its baseline at (x, y) in points. */
typedef void (*LineCallback)(VeltoLayoutLine *line, double x, double y, gpointer target,
                             gpointer data);
/* Ends the page drawn so far; what is drawn next goes on a new page. */
typedef void (*PageCallback)(gpointer target, gpointer data);

/* A new context like the backend's own, with one reference. */
typedef VeltoContext *(*ContextCallback)(gpointer data);

/* What do_page_output draws with.  render draws the header and page
 * numbers, line the lines of the text, page ends each page but the last;
 * transform is told of each matrix set on a context; context (may be
 * NULL) makes the contexts of parts of a long text laid out on a thread
 * of their own while the pages before them are written.  target and data
 * are passed to each. */
typedef struct {
    RenderCallback render;
    LineCallback line;
    PageCallback page;
    TransformCallback transform;
    ContextCallback context;
    gpointer target;
    gpointer data;
} PageCallbacks;

/* As do_output, with the text flowing over pages of opt_page_width x
 * opt_page_height, drawn through callbacks.  The output size is that of a
 * page, rounded up. */
void do_page_output(VeltoContext *context, const PageCallbacks *callbacks, int *width_out,
                    int *height_out);

G_END_DECLS
