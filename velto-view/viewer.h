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

typedef enum {
    HINT_DEFAULT,
    HINT_NONE,
    HINT_AUTO,
    HINT_FULL
} HintMode;

extern gboolean opt_markup;
extern gboolean opt_auto_dir;
extern VeltoEllipsizeMode opt_ellipsize;
extern gboolean opt_justify;
extern gboolean opt_single_par;
extern VeltoWrapMode opt_wrap;
extern VeltoHyphens opt_hyphens;
extern VeltoWrapStrategy opt_wrap_strategy;
extern const char *opt_font;
extern int opt_width;
extern int opt_dpi;
extern int opt_height;
extern int opt_indent;
extern VeltoAlignment opt_align;
extern gboolean opt_waterfall;
extern const Viewer *opt_viewer;
extern int opt_margin_t, opt_margin_r, opt_margin_b, opt_margin_l;
extern const char *opt_language;
extern gboolean opt_rtl;
extern gboolean opt_header;
extern double opt_rotate;
extern VeltoGravity opt_gravity;
extern VeltoGravityHint opt_gravity_hint;
extern HintMode opt_hinting;
extern VeltoColor opt_fg_color;
extern guint16 opt_fg_alpha;
extern gboolean opt_bg_set;
extern VeltoColor opt_bg_color;
extern guint16 opt_bg_alpha;
extern gboolean opt_pixels;
extern const char *opt_text;
extern const char *opt_veltorc;
extern gboolean opt_display;
extern const char *opt_output;
extern int opt_runs;
extern char **opt_font_files;
extern const char *opt_features;
extern double opt_line_spacing;
extern int opt_spacing;

/* The input text of text_length bytes, set by parse_options, freed by
 * finalize.  It is NUL-terminated, and may hold NUL bytes of its own. */
extern char *text;
extern int text_length;

/* Prints "<prgname>: <message>\n" on standard error and exits with status 1. */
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
 * there yet) is written under a temporary name in its folder and renamed
 * over the name by output_file_commit, so the name holds either what it
 * held before or the whole new file; until then a failure, an exit
 * through fail and SIGTERM, SIGINT, SIGHUP or SIGXFSZ remove the
 * temporary file.  Any other name (a symbolic link, a FIFO, a device) is
 * written in place.  One output file is written at a time. */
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
void finalize(void);
/* "%s: %s (%d dpi)": a new text. */
char *get_options_string(void);
/* Called once with the backend's context, before anything is laid out:
 * adds the --font-file fonts to its font map (ending the program when one
 * cannot be read) and warns of --font families that no font has. */
void prepare_fonts(VeltoContext *context);

/* -------------------------------------------------------- output driver */

/* Draws layout with its top-left corner at pixel (x, y) of the drawing
 * space of the most recent transform. */
typedef void (*RenderCallback)(VeltoLayout *layout, int x, int y, gpointer target, gpointer data);
/* Told right after matrix (NULL: identity) was set on context. */
typedef void (*TransformCallback)(VeltoContext *context, const VeltoMatrix *matrix, gpointer target,
                                  gpointer data);

void do_output(VeltoContext *context, RenderCallback render_cb, TransformCallback transform_cb,
               gpointer target, gpointer data, int *width_out, int *height_out);

/* ---------------------------------------------------------------- pages */

/* The page size in points, 0 without --page-size; --page-numbers; whether
 * --margin was given (pages have margins of their own otherwise). */
extern double opt_page_width, opt_page_height;
extern gboolean opt_page_numbers;
extern gboolean opt_margin_set;

gboolean parse_page_size(const char *option_name, const char *value, gpointer data, GError **error);
/* Whether the output is written as pages. */
gboolean page_output(void);
/* Ends the program through fail when the page settings do not go with
 * the others; sets the page margins.  After the backend is chosen. */
void check_page_options(void);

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

/* As do_output, with the text flowing over pages of opt_page_width x
 * opt_page_height: render_cb draws the header and page numbers, line_cb
 * the lines of the text, page_cb ends each page but the last.  The output
 * size is that of a page, rounded up.  context_cb (may be NULL) makes the
 * contexts of parts of a long text laid out on a thread of their own
 * while the pages before them are written. */
void do_page_output(VeltoContext *context, RenderCallback render_cb, LineCallback line_cb,
                    PageCallback page_cb, TransformCallback transform_cb,
                    ContextCallback context_cb, gpointer target, gpointer data, int *width_out,
                    int *height_out);

G_END_DECLS
