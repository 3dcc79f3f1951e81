// SPDX-License-Identifier: MIT
/* velto-view: batches (--batch): many pictures in one run, one job per
 * line of a JSON Lines file, on threads that share one font map per
 * backend, resolution and hinting.  Each job has its own copy of the
 * settings; its failure is reported and the others go on.  This is the
 * batch module (velto-view-batch.so), loaded by viewer-batch-load.cc only
 * for --batch: json-glib and what it needs load with it, not with every
 * run. */
#include "viewer.h"

#include <errno.h>
#include <malloc.h>
#include <math.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <atomic>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <json-glib/json-glib.h>

/* What a job's failure throws, inside this module: the message, as the
 * single run would print it after the program name. */
struct JobFailure {
    std::string message;
};

/* fail's end on a batch's thread: takes the message over. */
G_NORETURN static void throw_job_failure(char *message)
{
    std::string what(message);
    g_free(message);
    throw JobFailure{what};
}

/* Builds without these backends (the tests') leave them NULL. */
extern const Viewer veltocairo_viewer __attribute__((weak));
extern const Viewer veltoft2_viewer __attribute__((weak));
extern "C" void veltocairo_view_measure(gpointer instance, VeltoContext *context, int *width,
                                        int *height) __attribute__((weak));
extern "C" gboolean veltocairo_view_write_fast(gpointer surface, FILE *stream, int *error)
    __attribute__((weak));

/* Options that hold for the whole batch: no job may change them. */
static const char *const batch_wide_keys[] = {"veltorc", "font-file", "backend", "version",
                                              "runs",    "batch",     "jobs",    "resume"};

static gboolean is_batch_wide(const char *key)
{
    for (const char *k : batch_wide_keys)
        if (strcmp(k, key) == 0)
            return TRUE;
    return FALSE;
}

/* ------------------------------------------------------- job settings */

namespace {

/* Moves an entry's data from command_line_settings to settings; a
 * callback reaches this thread's settings by itself. */
GOptionEntry rebase_entry(const GOptionEntry &entry, Settings *settings)
{
    GOptionEntry rebased = entry;
    const char *data = (const char *) entry.arg_data;
    const char *base = (const char *) &command_line_settings;
    if (entry.arg != G_OPTION_ARG_CALLBACK && data >= base && data < base + sizeof(Settings))
        rebased.arg_data = (char *) settings + (data - base);
    return rebased;
}

/* The entry of key among the command line's per-picture options, or
 * NULL. */
const GOptionEntry *find_entry(const char *key)
{
    size_t n_main = 0, n_fonts = 0;
    const GOptionEntry *fonts = NULL;
    const GOptionEntry *main_entries = settings_option_entries(&n_main, &fonts, &n_fonts);
    for (size_t i = 0; i < n_main; i++)
        if (strcmp(main_entries[i].long_name, key) == 0)
            return &main_entries[i];
    for (size_t i = 0; i < n_fonts; i++)
        if (strcmp(fonts[i].long_name, key) == 0)
            return &fonts[i];
    static const GOptionEntry boxes_entry = {
        "boxes", 0, 0, G_OPTION_ARG_FILENAME, &command_line_settings.boxes, NULL, NULL};
    if (strcmp(key, "boxes") == 0)
        return &boxes_entry;
    return NULL;
}

/* The message of a job's failure. */
G_NORETURN void job_fail(const char *format, ...) G_GNUC_PRINTF(1, 2);
void job_fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *message = g_strdup_vprintf(format, args);
    va_end(args);
    throw_job_failure(message);
}

/* A job's failure reported through error (freed here), its message after
 * prefix. */
G_NORETURN void job_fail_error(GError *error, const char *prefix = "")
{
    std::string what = std::string(prefix) + error->message;
    g_error_free(error);
    throw JobFailure{what};
}

/* Sets key of a job from its JSON value: a boolean option directly, any
 * other through GLib's parser, as the command line would give it. */
void apply_key(const char *key, JsonNode *value, Settings *settings)
{
    if (is_batch_wide(key))
        job_fail("\"%s\" is an option of the whole batch: give it on the command line", key);
    const GOptionEntry *entry = find_entry(key);
    if (!entry || (entry->flags & G_OPTION_FLAG_NO_ARG))
        job_fail("Unknown key \"%s\"", key);
    GType type = JSON_NODE_HOLDS_VALUE(value) ? json_node_get_value_type(value) : G_TYPE_INVALID;

    if (entry->arg == G_OPTION_ARG_NONE) {
        if (type != G_TYPE_BOOLEAN)
            job_fail("Key \"%s\" takes true or false", key);
        GOptionEntry rebased = rebase_entry(*entry, settings);
        gboolean on = json_node_get_boolean(value);
        *(gboolean *) rebased.arg_data = (entry->flags & G_OPTION_FLAG_REVERSE) ? !on : on;
        return;
    }

    char *argument = NULL;
    if (type == G_TYPE_STRING)
        argument = g_strdup_printf("--%s=%s", key, json_node_get_string(value));
    else if (type == G_TYPE_INT64)
        argument = g_strdup_printf("--%s=%" G_GINT64_FORMAT, key, json_node_get_int(value));
    else if (type == G_TYPE_DOUBLE) {
        char number[G_ASCII_DTOSTR_BUF_SIZE];
        g_ascii_dtostr(number, sizeof number, json_node_get_double(value));
        argument = g_strdup_printf("--%s=%s", key, number);
    } else
        job_fail("Key \"%s\" takes a string or a number", key);

    GOptionEntry entries[2] = {rebase_entry(*entry, settings), {}};
    GOptionContext *context = g_option_context_new(NULL);
    g_option_context_set_help_enabled(context, FALSE);
    g_option_context_add_main_entries(context, entries, NULL);
    char *argv_storage[] = {(char *) "velto-view", argument, NULL};
    char **argv = argv_storage;
    int argc = 2;
    GError *error = NULL;
    gboolean ok = g_option_context_parse(context, &argc, &argv, &error);
    g_option_context_free(context);
    g_free(argument);
    if (!ok) {
        if (!error)
            job_fail("Option parse error");
        job_fail_error(error);
    }
}

/* The texts a job's options allocated, freed with the job. */
void free_job_strings(Settings *job, const Settings *defaults)
{
    const char *Settings::*const fields[] = {&Settings::font,     &Settings::language,
                                             &Settings::text,     &Settings::output,
                                             &Settings::features, &Settings::boxes};
    for (auto field : fields)
        if (job->*field != defaults->*field)
            g_free((gpointer) (job->*field));
    g_free(job->input);
    job->input = NULL;
}

} // namespace

/* -------------------------------------------------------------- the run */

namespace {

/* A backend's instance, shared by the jobs of its resolution and
 * hinting; its font map holds the --font-file fonts. */
struct SharedView {
    const Viewer *view;
    int dpi;
    HintMode hinting;
    gpointer instance;
};

/* The locks are the C++ runtime's: ThreadSanitizer sees them, and not
 * GLib's futexes. */
struct Batch {
    FILE *input;
    gboolean numbered_total; /* total is known */
    gint64 total;

    std::mutex input_lock; /* input, next_line */
    gint64 next_line;

    std::mutex views_lock;
    std::vector<SharedView> views;

    std::mutex report_lock; /* standard output, done, failed, running */
    gint64 done, failed;
    std::condition_variable progressed;

    std::atomic<int> stop;   /* a signal asked to stop: no new jobs */
    std::atomic<int> signal; /* which */
    gint running;            /* workers not finished */
};

/* Output files keep the name of the one being written for the signal
 * handler (viewer-output.cc): they are opened one at a time.  The batch
 * blocks those signals on every thread, so the name is never used while
 * jobs run. */
std::mutex output_open_lock;

OutputFile *open_output(const char *name)
{
    std::lock_guard<std::mutex> hold(output_open_lock);
    return output_file_open(name);
}

gpointer shared_instance(Batch *batch)
{
    const Viewer *view = opt_viewer;
    std::lock_guard<std::mutex> hold(batch->views_lock);
    for (const SharedView &v : batch->views)
        if (v.view == view && v.dpi == opt_dpi && v.hinting == opt_hinting)
            return v.instance;
    /* A shared instance draws images: no job's output may make it a
     * document of its own. */
    Settings *job = viewer_settings;
    Settings shared = *job;
    shared.output = NULL;
    viewer_settings = &shared;
    gpointer instance = NULL;
    try {
        instance = view->create(view);
        VeltoContext *context = view->get_context(instance);
        load_font_files(velto_context_get_font_map(context));
        g_object_unref(context);
    } catch (...) {
        viewer_settings = job;
        throw;
    }
    viewer_settings = job;
    batch->views.push_back({view, opt_dpi, opt_hinting, instance});
    return instance;
}

/* What a job holds, released however it ends. */
struct JobResources {
    const Viewer *view = NULL;
    gpointer instance = NULL;
    VeltoContext *context = NULL;
    gpointer surface = NULL;
    BoxesCollector *collector = NULL;

    ~JobResources()
    {
        try {
            if (surface)
                view->destroy_surface(instance, surface);
        } catch (const JobFailure &) {
        }
        if (context)
            g_object_unref(context);
        if (collector)
            boxes_collector_free(collector);
    }
};

void write_job_output(const Viewer *view, gpointer instance, gpointer surface,
                      int width, int height)
{
    OutputFile *file = open_output(opt_output);
    int saved = errno;
    if (!file)
        job_fail("Cannot open output file %s: %s", opt_output, g_strerror(saved));
    FILE *stream = output_file_get_stream(file);
    errno = 0;
    int error = 0;
    gboolean written = &veltocairo_viewer && view == &veltocairo_viewer &&
                       veltocairo_view_write_fast &&
                       veltocairo_view_write_fast(surface, stream, &error);
    if (!written) {
        try {
            view->write(instance, surface, stream, width, height);
        } catch (const JobFailure &) {
            output_file_discard(file);
            throw;
        }
        error = ferror(stream) ? (errno ? errno : EIO) : 0;
    }
    if (!error)
        error = flush_stream(stream);
    if (error)
        output_file_discard(file);
    else
        error = output_file_commit(file);
    if (error)
        job_fail("Cannot write output file %s: %s", opt_output, g_strerror(error));
}

void write_job_boxes(BoxesCollector *collector)
{
    GError *error = NULL;
    gboolean ok = boxes_collector_write(collector, opt_boxes, open_output, &error);
    if (!ok)
        job_fail_error(error);
}

/* Draws the job of this thread's settings, as a single run would. */
void render_job(Batch *batch)
{
    JobResources job;
    job.view = opt_viewer;
    job.instance = shared_instance(batch);
    job.context = job.view->get_context(job.instance);
    if (opt_boxes) {
        job.collector = boxes_collector_new();
        viewer_settings->collector = job.collector;
    }

    /* The size, as a single run's sizing render finds it; the cairo and
     * ft2 backends measure without drawing. */
    int width = 1, height = 1;
    if (&veltocairo_viewer && job.view == &veltocairo_viewer && veltocairo_view_measure) {
        veltocairo_view_measure(job.instance, job.context, &width, &height);
    } else if (&veltoft2_viewer && job.view == &veltoft2_viewer) {
        do_output(job.context, NULL, NULL, NULL, NULL, &width, &height);
    } else {
        job.surface = job.view->create_surface(job.instance, 1, 1);
        job.view->render(job.instance, job.surface, job.context, &width, &height, NULL);
        gpointer sizing = job.surface;
        job.surface = NULL;
        job.view->destroy_surface(job.instance, sizing);
    }

    job.surface = job.view->create_surface(job.instance, width, height);
    job.view->render(job.instance, job.surface, job.context, &width, &height, NULL);
    write_job_output(job.view, job.instance, job.surface, width, height);
    if (job.collector)
        write_job_boxes(job.collector);
    viewer_settings->collector = NULL;
}

/* Reads the job's object into this thread's settings and checks them as
 * the single run checks its own. */
void prepare_job(JsonParser *parser, const char *line, gssize length, Settings *settings)
{
    GError *error = NULL;
    if (!json_parser_load_from_data(parser, line, length, &error))
        job_fail_error(error, "The line is not JSON: ");
    JsonNode *root = json_parser_get_root(parser);
    if (!root || !JSON_NODE_HOLDS_OBJECT(root))
        job_fail("The line is not a JSON object");
    JsonObject *object = json_node_get_object(root);
    /* The output first, so that the report of any failure names it. */
    JsonNode *output = json_object_get_member(object, "output");
    if (output)
        apply_key("output", output, settings);
    GList *members = json_object_get_members(object);
    try {
        for (GList *m = members; m; m = m->next) {
            const char *key = (const char *) m->data;
            if (strcmp(key, "output") != 0)
                apply_key(key, json_object_get_member(object, key), settings);
        }
    } catch (...) {
        g_list_free(members);
        throw;
    }
    g_list_free(members);

    if (!check_setting_values(&error) || !check_page_options(&error))
        job_fail_error(error);
    if (!opt_output)
        job_fail("A job needs an output file: the key \"output\"");
    if (strcmp(opt_output, "-") == 0)
        job_fail("-o - cannot be used with --batch: each job writes a file of its own");
    if (page_output())
        job_fail("--page-size cannot be used with --batch");
    const char *suffix = opt_viewer->output_suffix;
    if (!g_str_has_suffix(opt_output, suffix))
        job_fail("In a batch, the %s backend writes only files ending in %s%s: not %s",
                 opt_viewer->name, suffix[0] == '.' ? "" : ".", suffix, opt_output);
    if (!opt_text)
        job_fail("A job needs a text: the key \"text\" (or --text)");
    if (!set_input_text(opt_text, strlen(opt_text), &error) || !check_input_text(&error))
        job_fail_error(error);
}

void print_report(Batch *batch, gint64 line, const char *output, const char *error,
                  gboolean skipped)
{
    JsonBuilder *b = json_builder_new();
    json_builder_begin_object(b);
    json_builder_set_member_name(b, "line");
    json_builder_add_int_value(b, line);
    json_builder_set_member_name(b, "output");
    if (output)
        json_builder_add_string_value(b, output);
    else
        json_builder_add_null_value(b);
    json_builder_set_member_name(b, "ok");
    json_builder_add_boolean_value(b, error == NULL);
    if (error) {
        json_builder_set_member_name(b, "error");
        json_builder_add_string_value(b, error);
    }
    if (skipped) {
        json_builder_set_member_name(b, "skipped");
        json_builder_add_boolean_value(b, TRUE);
    }
    json_builder_end_object(b);
    JsonNode *root = json_builder_get_root(b);
    char *text = json_to_string(root, FALSE);
    json_node_unref(root);
    g_object_unref(b);

    {
        std::lock_guard<std::mutex> hold(batch->report_lock);
        fputs(text, stdout);
        fputc('\n', stdout);
        /* A batch that is stopped must still tell which jobs finished. */
        fflush(stdout);
        batch->done++;
        if (error)
            batch->failed++;
    }
    batch->progressed.notify_one();
    g_free(text);
}

void run_job(Batch *batch, JsonParser *parser, gint64 line_number, const char *line, gssize length)
{
    Settings settings = command_line_settings;
    settings.display = FALSE;
    settings.input = NULL;
    settings.input_length = 0;
    settings.collector = NULL;
    viewer_settings = &settings;

    std::string error;
    gboolean failed = FALSE, skipped = FALSE;
    try {
        prepare_job(parser, line, length, &settings);
        if (opt_resume && g_file_test(opt_output, G_FILE_TEST_EXISTS))
            skipped = TRUE;
        else
            render_job(batch);
    } catch (const JobFailure &failure) {
        error = failure.message;
        failed = TRUE;
    }
    print_report(batch, line_number, opt_output, failed ? error.c_str() : NULL, skipped);
    viewer_settings = &command_line_settings;
    free_job_strings(&settings, &command_line_settings);
}

gboolean is_blank(const char *line, gssize length)
{
    for (gssize i = 0; i < length; i++)
        if (!g_ascii_isspace(line[i]))
            return FALSE;
    return TRUE;
}

gpointer work(gpointer data)
{
    Batch *batch = (Batch *) data;
    viewer_job_thread = TRUE;
    JsonParser *parser = json_parser_new_immutable();
    char *line = NULL;
    size_t capacity = 0;
    for (;;) {
        if (batch->stop)
            break;
        ssize_t length;
        gint64 number;
        {
            std::lock_guard<std::mutex> hold(batch->input_lock);
            length = getline(&line, &capacity, batch->input);
            number = ++batch->next_line;
        }
        if (length < 0)
            break;
        if (is_blank(line, length))
            continue;
        run_job(batch, parser, number, line, length);
    }
    free(line);
    g_object_unref(parser);
    {
        std::lock_guard<std::mutex> hold(batch->report_lock);
        batch->running--;
    }
    batch->progressed.notify_one();
    return NULL;
}

/* The signals that end a run are taken by this thread: the jobs under
 * way finish and are reported, no new one starts. */
const int stopping_signals[] = {SIGTERM, SIGINT, SIGHUP};

struct SignalWatch {
    Batch *batch;
    sigset_t set;
    std::atomic<int> finished;
};

gpointer watch_signals(gpointer data)
{
    SignalWatch *watch = (SignalWatch *) data;
    const struct timespec tick = {0, 50 * 1000 * 1000};
    while (!watch->finished) {
        int s = sigtimedwait(&watch->set, NULL, &tick);
        if (s > 0) {
            watch->batch->signal = s;
            watch->batch->stop = 1;
            watch->batch->progressed.notify_one();
        }
    }
    return NULL;
}

gint64 count_lines(FILE *input)
{
    gint64 count = 0;
    char buffer[65536];
    size_t n;
    gboolean open_line = FALSE;
    while ((n = fread(buffer, 1, sizeof buffer, input)) > 0)
        for (size_t i = 0; i < n; i++) {
            if (buffer[i] == '\n')
                count++;
            open_line = buffer[i] != '\n';
        }
    rewind(input);
    return count + (open_line ? 1 : 0);
}

void format_duration(char *out, size_t size, double seconds)
{
    long s = (long) (seconds + 0.5);
    if (s >= 3600)
        g_snprintf(out, size, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        g_snprintf(out, size, "%ld:%02ld", s / 60, s % 60);
}

void draw_progress(Batch *batch, gint64 start, gboolean last)
{
    double elapsed = (g_get_monotonic_time() - start) / 1e6;
    gint64 done = batch->done;
    double rate = elapsed > 0 ? done / elapsed : 0.0;
    char left[32] = "?";
    const int bar = 30;
    int filled = 0;
    if (batch->numbered_total && batch->total > 0) {
        filled = (int) (bar * MIN(done, batch->total) / batch->total);
        if (rate > 0)
            format_duration(left, sizeof left, (batch->total - done) / rate);
    }
    char bar_text[bar + 1];
    for (int i = 0; i < bar; i++)
        bar_text[i] = i < filled ? '#' : '.';
    bar_text[bar] = '\0';
    if (batch->numbered_total)
        fprintf(stderr, "\r[%s] %" G_GINT64_FORMAT "/%" G_GINT64_FORMAT " %.0f/s %s left ",
                bar_text, done, batch->total, rate, left);
    else
        fprintf(stderr, "\r%" G_GINT64_FORMAT " done %.0f/s ", done, rate);
    if (last)
        fputc('\n', stderr);
    fflush(stderr);
}

} // namespace

extern "C" int batch_module_run(void);

/* The batch of --batch; returns the exit status. */
int batch_module_run(void)
{
    viewer_job_fail = throw_job_failure;
    Batch *batch = new Batch();
    gboolean quiet = !command_line_settings.display;
    command_line_settings.display = FALSE;
    gboolean from_file = strcmp(opt_batch, "-") != 0;
    if (from_file) {
        batch->input = fopen(opt_batch, "r");
        if (!batch->input)
            fail("Cannot open batch file %s: %s", opt_batch, g_strerror(errno));
    } else {
        batch->input = stdin;
    }
    gboolean progress = !quiet && isatty(STDERR_FILENO);
    if (progress && from_file) {
        batch->total = count_lines(batch->input);
        batch->numbered_total = TRUE;
    }
    /* A job that writes through a pipe must not end the batch. */
    signal(SIGPIPE, SIG_IGN);

    /* Pictures and their encoders' state are freed after every job: given
     * back to the system, each time the kernel would stop every thread of
     * the process to flush its address translations.  A batch keeps them
     * in the allocator's heaps instead, for the next job. */
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

    /* GObject registers a type when it is first used: json-glib's are
     * registered here, before the threads. */
    g_type_ensure(JSON_TYPE_PARSER);
    g_type_ensure(JSON_TYPE_BUILDER);
    g_type_ensure(JSON_TYPE_NODE);

    /* The fonts are loaded once, before the threads, so that a font file
     * that cannot be read ends the batch. */
    shared_instance(batch);

    SignalWatch watch;
    watch.batch = batch;
    watch.finished = 0;
    sigemptyset(&watch.set);
    for (int s : stopping_signals)
        sigaddset(&watch.set, s);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &watch.set, &previous);
    std::thread watcher(watch_signals, &watch);

    int threads = opt_jobs > 0 ? opt_jobs : (int) g_get_num_processors();
    std::vector<std::thread> workers;
    batch->running = threads;
    for (int i = 0; i < threads; i++)
        workers.emplace_back(work, batch);

    gint64 start = g_get_monotonic_time();
    {
        std::unique_lock<std::mutex> hold(batch->report_lock);
        while (batch->running > 0) {
            batch->progressed.wait_for(hold, std::chrono::milliseconds(200));
            if (progress)
                draw_progress(batch, start, FALSE);
        }
        if (progress)
            draw_progress(batch, start, TRUE);
    }

    for (std::thread &t : workers)
        t.join();
    watch.finished = 1;
    watcher.join();

    int status = batch->failed ? 1 : 0;
    int stopped_by = batch->signal;
    check_standard_output();

    /* The shared instances stay: cairo's static data, which a backend's
     * end resets, may only be reset once no font of any map is alive. */
    if (from_file)
        fclose(batch->input);
    delete batch;

    if (stopped_by) {
        /* Ended as the signal ends a program, once every report is out. */
        signal(stopped_by, SIG_DFL);
        pthread_sigmask(SIG_SETMASK, &previous, NULL);
        raise(stopped_by);
    }
    pthread_sigmask(SIG_SETMASK, &previous, NULL);
    return status;
}
