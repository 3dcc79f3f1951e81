// SPDX-License-Identifier: MIT
/* velto-view: the options of batches (--batch, --jobs, --resume) and of
 * boxes (--boxes), their checks, and the loading of the batch module
 * (viewer-batch.cc) that runs a batch. */
#include "viewer.h"

#include <dlfcn.h>
#include <string.h>

/* The module, as a path relative to the program's own directory, and
 * where it is installed. */
#ifndef VIEWER_BATCH_MODULE_RELATIVE
#define VIEWER_BATCH_MODULE_RELATIVE "../lib/velto-view/velto-view-batch.so"
#endif
#ifndef VIEWER_BATCH_MODULE_INSTALLED
#define VIEWER_BATCH_MODULE_INSTALLED VIEWER_BATCH_MODULE_RELATIVE
#endif

// A path, or "-" for standard input. Jobs cannot set this one, opt_jobs or opt_resume: apply_key
// refuses their keys as batch-wide.
const char *opt_batch = NULL;
// 0 stands for one worker per processor, which batch_module_run works out.
int opt_jobs = 0;
// Tested after prepare_job, so even a job that would be skipped must have valid settings.
gboolean opt_resume = FALSE;

GOptionGroup *batch_option_group(void)
{
    // --boxes writes into command_line_settings, which run_job copies for each job, so its value
    // is a default that a line's "boxes" key replaces.
    static const GOptionEntry entries[] = {
        {"batch", 0, 0, G_OPTION_ARG_FILENAME, &opt_batch,
         "Render a picture for each line of a JSON Lines file (- for standard input) instead of "
         "FILE",
         "FILE"},
        {"jobs", 0, 0, G_OPTION_ARG_INT, &opt_jobs,
         "Threads that render a batch (default: the number of cores)", "N"},
        {"resume", 0, 0, G_OPTION_ARG_NONE, &opt_resume,
         "Skip the jobs of a batch whose output file exists", NULL},
        {"boxes", 0, 0, G_OPTION_ARG_FILENAME, &command_line_settings.boxes,
         "Write the boxes of lines, words and graphemes to a .json or .box file", "file"},
        {NULL},
    };
    GOptionGroup *group = g_option_group_new(
        "batch", "Batch and ground-truth options:", "Options for many pictures and their boxes",
        NULL, NULL);
    g_option_group_add_entries(group, entries);
    return group;
}

void check_batch_options(int argc)
{
    if (argc != 1)
        fail("--batch takes the place of the input file: no file should be given");
    if (opt_runs != 1)
        fail("--runs cannot be used with --batch");
    // Standard output carries the JSON report of each job. This looks at the command line's
    // default only; prepare_job repeats the test on each job's own output.
    if (opt_output && strcmp(opt_output, "-") == 0)
        fail("-o - cannot be used with --batch: each job writes a file of its own");
    if (opt_jobs < 0)
        fail("Argument for --jobs must be a positive number");
    // Must come before the next check, which dereferences opt_viewer.
    if (!opt_viewer) {
        opt_viewer = viewers[0];
        if (!opt_viewer)
            fail("No viewer backend found");
    }
    if (!opt_viewer->write || !opt_viewer->output_suffix)
        fail("The %s backend cannot be used with --batch: it writes no files of its own",
             opt_viewer->name);
    if (!opt_veltorc && g_file_test("./veltorc", G_FILE_TEST_IS_REGULAR))
        opt_veltorc = "./veltorc";
    // Changing the environment is not thread-safe, so this has to happen before run_batch starts
    // the workers.
    if (opt_veltorc)
        g_setenv("VELTO_RC_FILE", opt_veltorc, TRUE);
}

/* The module beside the program (in the build tree, or installed under
 * the same prefix), else at its installed path. */
void *viewer_open_module(const char *relative, const char *installed, const char *what)
{
    char *path = NULL;
    char *self = g_file_read_link("/proc/self/exe", NULL);
    if (self) {
        char *directory = g_path_get_dirname(self);
        path = g_build_filename(directory, relative, NULL);
        // Only a missing file leads to the installed path: one that exists but does not load ends
        // in the failure below.
        if (!g_file_test(path, G_FILE_TEST_EXISTS)) {
            g_free(path);
            path = NULL;
        }
        g_free(directory);
        g_free(self);
    }
    const char *name = path ? path : installed;
    // RTLD_NOW makes an unresolved function fail here, not in the middle of a job.
    void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        fail("Cannot load %s: %s", what, dlerror());
    // name may point into path, so path has to live until dlopen has returned.
    g_free(path);
    return handle;
}

int run_batch(void)
{
    void *module = viewer_open_module(VIEWER_BATCH_MODULE_RELATIVE, VIEWER_BATCH_MODULE_INSTALLED,
                                      "the batch module");
    int (*run)(void) = (int (*)(void)) dlsym(module, "batch_module_run");
    if (!run)
        fail("The batch module has no batch_module_run");
    // The module is never closed: viewer_job_fail points into its code from here on.
    return run();
}
