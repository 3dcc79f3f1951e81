// SPDX-License-Identifier: MIT
/* velto-view: the program flow, from the command line to the image in a
 * file or on the screen. */
#include "viewer.h"

#include <errno.h>
#include <locale.h>
#include <math.h>
#include <signal.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* Standard output and error of a helper command go to the null device;
 * it reads the image from its standard input. */
static const GSpawnFlags helper_flags =
    static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH |
                             G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);

/* A convert that writes its result to standard output writes it to ours. */
static const GSpawnFlags helper_to_stdout_flags =
    static_cast<GSpawnFlags>(helper_flags & ~G_SPAWN_STDOUT_TO_DEV_NULL);

/* Starts argv[0] from the search path; returns its pid and a stream on its
 * standard input, or 0 with error set. */
static GPid spawn_helper(const char *const *argv, GSpawnFlags flags, FILE **stream, GError **error)
{
    GPid pid = 0;
    int input = -1;
    if (!g_spawn_async_with_pipes(NULL, const_cast<char **>(argv), NULL, flags, NULL, NULL, &pid,
                                  &input, NULL, NULL, error))
        return 0;
    *stream = fdopen(input, "wb");
    if (!*stream) {
        int saved = errno;
        close(input);
        fail("Cannot open a pipe to %s: %s", argv[0], g_strerror(saved));
    }
    return pid;
}

/* Returns the child's wait status. */
static int wait_helper(GPid pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        ;
    return status;
}

/* Writes the image into stream and flushes it; returns 0, or the error
 * number of the first write that failed.  A stream's error flag keeps no
 * error number, so it is taken as soon as the backend returns. */
static int write_image(const Viewer *view, gpointer instance, gpointer surface, FILE *stream,
                       int width, int height)
{
    errno = 0;
    view->write(instance, surface, stream, width, height);
    if (ferror(stream))
        return errno ? errno : EIO;
    return flush_stream(stream);
}

/* Writes the surface into a helper's pipe.  A helper that stops reading
 * must not kill us with SIGPIPE: the write fails instead. */
static int write_to_helper(const Viewer *view, gpointer instance, gpointer surface, FILE *stream,
                           int width, int height)
{
    void (*previous)(int) = signal(SIGPIPE, SIG_IGN);
    int error = close_stream(stream, write_image(view, instance, surface, stream, width, height));
    signal(SIGPIPE, previous);
    return error;
}

static void write_native(const Viewer *view, gpointer instance, gpointer surface, int width,
                         int height)
{
    OutputFile *file = output_file_open(opt_output);
    if (!file)
        fail("Cannot open output file %s: %s\n", opt_output, g_strerror(errno));
    FILE *stream = output_file_get_stream(file);
    int error = write_image(view, instance, surface, stream, width, height);
    if (error)
        output_file_discard(file);
    else
        error = output_file_commit(file);
    if (error)
        fail("Cannot write output file %s: %s", opt_output, g_strerror(error));
}

/* The image in the backend's own format, on standard output ("-o -"). */
static void write_standard_output(const Viewer *view, gpointer instance, gpointer surface,
                                  int width, int height)
{
    int error = write_image(view, instance, surface, stdout, width, height);
    if (error)
        fail("Cannot write to standard output: %s", g_strerror(error));
}

/* ImageMagick names its standard output "FORMAT:-" ("png:-"). */
static gboolean convert_writes_standard_output(const char *output)
{
    return g_str_has_suffix(output, ":-");
}

static gboolean is_format_name(const char *start, const char *end)
{
    if (start == end)
        return FALSE;
    for (const char *p = start; p < end; p++)
        if (!g_ascii_isalnum(*p))
            return FALSE;
    return TRUE;
}

/* The format that output asks convert for: its "FORMAT:" prefix, else the
 * extension of its file name; NULL when it has neither and convert keeps
 * the image's own format.  A new text. */
static char *requested_convert_format(const char *output)
{
    const char *colon = strchr(output, ':');
    if (colon && is_format_name(output, colon))
        return g_strndup(output, colon - output);
    const char *base = strrchr(output, G_DIR_SEPARATOR);
    const char *dot = strrchr(base ? base + 1 : output, '.');
    if (dot && is_format_name(dot + 1, dot + 1 + strlen(dot + 1)))
        return g_strdup(dot + 1);
    return NULL;
}

/* The mode column of convert's format table: read, write, multiple images. */
static gboolean is_format_mode(const char *word)
{
    return strlen(word) == 3 && (word[0] == 'r' || word[0] == '-') &&
           (word[1] == 'w' || word[1] == '-') && (word[2] == '+' || word[2] == '-');
}

/* The formats that convert writes, from the table of "convert -list
 * format": a set of names in upper case, or NULL when convert gives no
 * table, and then the choice stays convert's.  A row is the name (with a
 * "*" when convert has native blob support), then within three words its
 * mode, such as "rw-". */
static GHashTable *list_convert_formats(void)
{
    const char *argv[] = {"convert", "-list", "format", NULL};
    const GSpawnFlags flags =
        static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL);
    char *table = NULL;
    int status = 0;
    if (!g_spawn_sync(NULL, const_cast<char **>(argv), NULL, flags, NULL, NULL, &table, NULL,
                      &status, NULL))
        return NULL;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        g_free(table);
        return NULL;
    }

    GHashTable *formats = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, NULL);
    gboolean any_row = FALSE;
    char **lines = g_strsplit(table, "\n", -1);
    for (char **line = lines; *line; line++) {
        char **parts = g_strsplit_set(*line, " \t", -1);
        const char *words[4];
        int n = 0;
        for (char **part = parts; *part && n < 4; part++)
            if (**part)
                words[n++] = *part;
        for (int i = 1; i < n; i++) {
            if (!is_format_mode(words[i]))
                continue;
            any_row = TRUE;
            if (words[i][1] == 'w')
                g_hash_table_add(formats, g_ascii_strup(words[0], strcspn(words[0], "*")));
            break;
        }
        g_strfreev(parts);
    }
    g_strfreev(lines);
    g_free(table);
    if (!any_row) {
        g_hash_table_unref(formats);
        return NULL;
    }
    return formats;
}

/* Before anything is written: convert would otherwise take a format it
 * cannot write for part of a file name, and write the image under that
 * name in the format it came in. */
static void check_convert_format(const char *output)
{
    char *format = requested_convert_format(output);
    if (!format)
        return;
    GHashTable *formats = list_convert_formats();
    if (formats) {
        char *name = g_ascii_strup(format, -1);
        gboolean writes = g_hash_table_contains(formats, name);
        g_free(name);
        g_hash_table_unref(formats);
        if (!writes)
            fail("ImageMagick 'convert' command does not support writing format %s", format);
    }
    g_free(format);
}

static void write_through_convert(const Viewer *view, gpointer instance, gpointer surface,
                                  int width, int height)
{
    check_convert_format(opt_output);
    const char *argv[] = {"convert", "-", opt_output, NULL};
    GSpawnFlags flags =
        convert_writes_standard_output(opt_output) ? helper_to_stdout_flags : helper_flags;
    FILE *stream = NULL;
    GError *spawn_error = NULL;
    GPid pid = spawn_helper(argv, flags, &stream, &spawn_error);
    if (!pid)
        fail("When running ImageMagick 'convert' command: %s\n", spawn_error->message);

    int error = write_to_helper(view, instance, surface, stream, width, height);
    int status = wait_helper(pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        fail("ImageMagick 'convert' command failed with exit status %d", WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        fail("ImageMagick 'convert' command was killed by signal %d", WTERMSIG(status));
    if (error)
        fail("Cannot write to ImageMagick 'convert' command: %s", g_strerror(error));
}

static void write_output(const Viewer *view, gpointer instance, gpointer surface, int width,
                         int height)
{
    if (!view->write)
        fail("%s viewer backend does not support writing", view->name);
    if (strcmp(opt_output, "-") == 0)
        write_standard_output(view, instance, surface, width, height);
    else if (view->output_suffix && g_str_has_suffix(opt_output, view->output_suffix))
        write_native(view, instance, surface, width, height);
    else
        write_through_convert(view, instance, surface, width, height);
}

/* The backend's own window: display and re-render until the user ends it.
 * Leaves opt_display set when no window could be opened. */
static void run_window_loop(const Viewer *view, gpointer instance, gpointer surface,
                            VeltoContext *context, const char *title, int *width, int *height)
{
    gpointer window = NULL;
    if (view->create_window) {
        window = view->create_window(instance, title, *width, *height);
        if (!window)
            return;
    }
    opt_display = FALSE;

    gpointer state = NULL;
    while ((state = view->display(instance, surface, window, *width, *height, state)) !=
           VIEWER_STATE_END)
        view->render(instance, surface, context, width, height, state);

    if (view->destroy_window)
        view->destroy_window(instance, window);
}

/* ImageMagick's display shows the image until the user closes it; how it
 * ends is the user's business, not a failure. */
static void run_external_viewer(const Viewer *view, gpointer instance, gpointer surface,
                                const char *title, int width, int height)
{
    if (!view->write)
        fail("%s viewer backend does not support displaying or writing", view->name);

    const char *argv[] = {"display", "-title", title, "-", NULL};
    FILE *stream = NULL;
    GError *spawn_error = NULL;
    GPid pid = spawn_helper(argv, helper_flags, &stream, &spawn_error);
    if (!pid)
        fail("When running ImageMagick 'display' command: %s\n", spawn_error->message);

    write_to_helper(view, instance, surface, stream, width, height);
    wait_helper(pid);
}

static void display_output(const Viewer *view, gpointer instance, gpointer surface,
                           VeltoContext *context, int *width, int *height)
{
    char *title = get_options_string();
    if (view->display)
        run_window_loop(view, instance, surface, context, title, width, height);
    if (opt_display)
        run_external_viewer(view, instance, surface, title, *width, *height);
    g_free(title);
}

static void write_boxes(void)
{
    GError *error = NULL;
    BoxesCollector *collector = viewer_settings->collector;
    viewer_settings->collector = NULL;
    gboolean written = boxes_collector_write(collector, opt_boxes, output_file_open, &error);
    boxes_collector_free(collector);
    if (!written)
        fail("%s", error->message);
}

int main(int argc, char *argv[])
{
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_type_init();
    G_GNUC_END_IGNORE_DEPRECATIONS
    g_set_prgname("velto-view");
    setlocale(LC_ALL, "");

    parse_options(argc, argv);
    if (opt_batch) {
        int status = run_batch();
        finalize();
        return status;
    }

    const Viewer *view = opt_viewer;
    g_assert(view->id);
    gpointer instance = view->create(view);
    VeltoContext *context = view->get_context(instance);
    prepare_fonts(context);
    if (opt_boxes)
        viewer_settings->collector = boxes_collector_new();

    /* The sizing pass only learns how large the output is; pages have
     * their size from the start. */
    int width = (int) ceil(opt_page_width), height = (int) ceil(opt_page_height);
    if (!page_output()) {
        width = height = 1;
        gpointer surface = view->create_surface(instance, 1, 1);
        view->render(instance, surface, context, &width, &height, NULL);
        view->destroy_surface(instance, surface);
    }

    gpointer surface = view->create_surface(instance, width, height);
    for (int run = 0; run < MAX(opt_runs, 1); run++)
        view->render(instance, surface, context, &width, &height, NULL);

    if (opt_output)
        write_output(view, instance, surface, width, height);
    if (opt_boxes)
        write_boxes();
    if (opt_display)
        display_output(view, instance, surface, context, &width, &height);

    view->destroy_surface(instance, surface);
    g_object_unref(context);
    view->destroy(instance);
    finalize();
    return 0;
}
