// SPDX-License-Identifier: MIT
/* velto-view: output files that hold either their previous content or the
 * whole new image.  A file is written under a temporary name beside its
 * own and renamed over it once complete; a failure, or a signal that ends
 * the program, removes the temporary file. */
#include "viewer.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

struct _OutputFile {
    char *name;
    char *temporary; /* NULL: written in place */
    FILE *stream;    /* NULL once closed */
};

/* ------------------------------------------------ removal on the way out */

/* The temporary file that a signal or an exit through fail removes.  One
 * output file is written at a time, so one is enough; the path is in a
 * fixed buffer for the signal handler, which may only unlink it. */
static char pending_path[PATH_MAX];
static volatile sig_atomic_t pending = 0;
/* Forked children leave the parent's file alone. */
static pid_t pending_owner;

static const int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGXFSZ};

static void remove_pending(void)
{
    if (pending && getpid() == pending_owner)
        unlink(pending_path);
    pending = 0;
}

static void end_on_signal(int signal_number)
{
    int saved = errno;
    remove_pending();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
    errno = saved;
}

static void block_ending_signals(sigset_t *previous)
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : ending_signals)
        sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, previous);
}

/* A signal that was ignored when the program started stays ignored: under
 * nohup a hang-up must not end the run. */
static void install_handlers(void)
{
    static gboolean installed = FALSE;
    if (installed)
        return;
    installed = TRUE;
    atexit(remove_pending);
    for (int s : ending_signals) {
        struct sigaction action;
        if (sigaction(s, NULL, &action) != 0 || action.sa_handler == SIG_IGN)
            continue;
        memset(&action, 0, sizeof action);
        action.sa_handler = end_on_signal;
        sigfillset(&action.sa_mask);
        sigaction(s, &action, NULL);
    }
}

/* Called with the ending signals blocked. */
static void set_pending(const char *path)
{
    install_handlers();
    g_strlcpy(pending_path, path, sizeof pending_path);
    pending_owner = getpid();
    pending = 1;
}

/* --------------------------------------------------------- opening */

/* What opening name in place with fopen would keep: the mode and owner of
 * a file that is there. */
static void copy_owner_and_mode(int fd, const struct stat *info)
{
    /* Only root may give a file away, but a group of our own is allowed;
     * what cannot be taken over stays ours. */
    gboolean same = info->st_uid == geteuid() && info->st_gid == getegid();
    if (!same && fchown(fd, info->st_uid, info->st_gid) != 0)
        same = fchown(fd, (uid_t) -1, info->st_gid) == 0;
    /* After fchown, which may clear the set-group-ID bit. */
    fchmod(fd, info->st_mode & 07777);
}

/* A new file in name's folder, created 0666 less the umask as fopen would
 * create name; NULL with errno set. */
static FILE *open_temporary(const char *name, const struct stat *existing, char **path_out)
{
    char *folder = g_path_get_dirname(name);
    char *path = g_build_filename(folder, ".velto-view-XXXXXX", NULL);
    g_free(folder);
    if (strlen(path) >= sizeof pending_path) {
        g_free(path);
        errno = ENAMETOOLONG;
        return NULL;
    }

    sigset_t previous;
    block_ending_signals(&previous);
    int fd = g_mkstemp_full(path, O_WRONLY | O_CLOEXEC, 0666);
    int saved = errno;
    if (fd >= 0)
        set_pending(path);
    sigprocmask(SIG_SETMASK, &previous, NULL);
    if (fd < 0) {
        g_free(path);
        errno = saved;
        return NULL;
    }

    if (existing)
        copy_owner_and_mode(fd, existing);
    FILE *stream = fdopen(fd, "wb");
    if (!stream) {
        saved = errno;
        close(fd);
        unlink(path);
        pending = 0;
        g_free(path);
        errno = saved;
        return NULL;
    }
    *path_out = path;
    return stream;
}

/* Only a regular file is replaced; what a symbolic link points to, a
 * FIFO or a device is written as it is. */
static gboolean is_written_in_place(const char *name, struct stat *info, gboolean *exists)
{
    *exists = lstat(name, info) == 0;
    if (*exists)
        return !S_ISREG(info->st_mode);
    return g_str_has_suffix(name, G_DIR_SEPARATOR_S);
}

OutputFile *output_file_open(const char *name)
{
    struct stat info;
    gboolean exists;
    char *temporary = NULL;
    FILE *stream = NULL;
    if (!is_written_in_place(name, &info, &exists)) {
        /* fopen would refuse a file we may not write; so do we. */
        if (exists && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0)
            return NULL;
        stream = open_temporary(name, exists ? &info : NULL, &temporary);
        /* A file we may write in a folder we may not, or a temporary name
         * too long for a path: in place, as fopen would. */
        if (!stream && errno != EACCES && errno != EPERM && errno != ENAMETOOLONG)
            return NULL;
    }
    if (!stream)
        stream = fopen(name, "wb");
    if (!stream)
        return NULL;

    OutputFile *file = g_slice_new(OutputFile);
    file->name = g_strdup(name);
    file->temporary = temporary;
    file->stream = stream;
    return file;
}

FILE *output_file_get_stream(OutputFile *file)
{
    return file->stream;
}

/* ------------------------------------------------- closing and after */

int output_file_close(OutputFile *file, int error)
{
    FILE *stream = file->stream;
    file->stream = NULL;
    if (!error)
        error = flush_stream(stream);
    /* Renamed over a file, it must hold the image even after a crash of
     * the system. */
    if (!error && file->temporary && fsync(fileno(stream)) != 0)
        error = errno;
    return close_stream(stream, error);
}

static void output_file_free(OutputFile *file)
{
    g_free(file->name);
    g_free(file->temporary);
    g_slice_free(OutputFile, file);
}

int output_file_commit(OutputFile *file)
{
    int error = file->stream ? output_file_close(file, 0) : 0;
    if (!error && file->temporary && rename(file->temporary, file->name) != 0)
        error = errno;
    if (error) {
        output_file_discard(file);
        return error;
    }
    if (file->temporary)
        pending = 0;
    output_file_free(file);
    return 0;
}

void output_file_discard(OutputFile *file)
{
    if (file->stream) {
        fclose(file->stream);
        file->stream = NULL;
    }
    if (file->temporary) {
        unlink(file->temporary);
        pending = 0;
    } else {
        /* Leave no truncated image behind that looks like a result. */
        struct stat info;
        if (lstat(file->name, &info) == 0 && S_ISREG(info.st_mode))
            unlink(file->name);
    }
    output_file_free(file);
}
