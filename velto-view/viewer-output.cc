// SPDX-License-Identifier: MIT
/* velto-view: output files that hold either their previous content or the
 * whole new image.  A file is written without a name in its folder (or,
 * where the file system has no such files, under a temporary name), given
 * a temporary name once complete and renamed over its own; a failure, or
 * a signal that ends the program, removes the temporary file.  Nothing
 * here is shared between the files being written, so threads may write
 * several at once. */
#include "viewer.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

struct _OutputFile {
    char *name;
    char *temporary;  /* the temporary name, once it has one; NULL: none */
    gboolean unnamed; /* a file without a name in name's folder until closed */
    int slot;         /* its entry in pending_files, or -1 */
    FILE *stream;     /* NULL once closed */
};

/* ------------------------------------------------ removal on the way out */

/* The temporary files that a signal or an exit through fail removes.  An
 * unnamed file needs no entry: it goes with the process.  A named one has
 * an entry from the moment it is given its name until it is renamed or
 * removed; several threads may each write a file, so entries are claimed
 * and freed atomically, and the signal handler, which may only unlink,
 * reads them without a lock.  Forked children leave the parent's files
 * alone. */
enum {
    PENDING_FREE,
    PENDING_CLAIMED,
    PENDING_SET
};
struct PendingFile {
    std::atomic<int> state{PENDING_FREE};
    pid_t owner = 0;
    char path[PATH_MAX];
};
static PendingFile pending_files[64];

static const int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGXFSZ};

static void remove_pending(void)
{
    pid_t self = getpid();
    for (PendingFile &p : pending_files)
        if (p.state.load() == PENDING_SET && p.owner == self)
            unlink(p.path);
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
    pthread_sigmask(SIG_BLOCK, &set, previous);
}

/* A signal that was ignored when the program started stays ignored: under
 * nohup a hang-up must not end the run. */
static void install_handlers(void)
{
    static gsize installed = 0;
    if (!g_once_init_enter(&installed))
        return;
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
    g_once_init_leave(&installed, 1);
}

/* An entry for path (shorter than PATH_MAX), or -1 when all are taken (the
 * file is then left to the program's own removal on failure).  Called
 * with the ending signals blocked. */
static int set_pending(const char *path)
{
    install_handlers();
    for (int i = 0; i < (int) G_N_ELEMENTS(pending_files); i++) {
        PendingFile &p = pending_files[i];
        int expected = PENDING_FREE;
        if (!p.state.compare_exchange_strong(expected, PENDING_CLAIMED))
            continue;
        g_strlcpy(p.path, path, sizeof p.path);
        p.owner = getpid();
        p.state.store(PENDING_SET);
        return i;
    }
    return -1;
}

static void clear_pending(int slot)
{
    if (slot >= 0)
        pending_files[slot].state.store(PENDING_FREE);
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
static FILE *open_temporary(const char *name, const struct stat *existing, char **path_out,
                            int *slot_out)
{
    char *folder = g_path_get_dirname(name);
    char *path = g_build_filename(folder, ".velto-view-XXXXXX", NULL);
    g_free(folder);
    if (strlen(path) >= sizeof pending_files[0].path) {
        g_free(path);
        errno = ENAMETOOLONG;
        return NULL;
    }

    sigset_t previous;
    block_ending_signals(&previous);
    int fd = g_mkstemp_full(path, O_WRONLY | O_CLOEXEC, 0666);
    int saved = errno;
    int slot = fd >= 0 ? set_pending(path) : -1;
    pthread_sigmask(SIG_SETMASK, &previous, NULL);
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
        clear_pending(slot);
        g_free(path);
        errno = saved;
        return NULL;
    }
    *path_out = path;
    *slot_out = slot;
    return stream;
}

/* A new file without a name in name's folder (where the file system has
 * them), created as open_temporary creates its file; NULL with errno set.
 * A SIGKILL while it is written leaves nothing behind. */
static FILE *open_unnamed(const char *name, const struct stat *existing)
{
#ifdef O_TMPFILE
    /* It is named through /proc when whole. */
    if (access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return NULL;
    }
    char *folder = g_path_get_dirname(name);
    /* The name it will have must fit in a path, as open_temporary's. */
    if (strlen(folder) + sizeof "/.velto-view-XXXXXX" > sizeof pending_files[0].path) {
        g_free(folder);
        errno = ENAMETOOLONG;
        return NULL;
    }
    int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    int saved = errno;
    g_free(folder);
    if (fd < 0) {
        errno = saved;
        return NULL;
    }
    if (existing)
        copy_owner_and_mode(fd, existing);
    FILE *stream = fdopen(fd, "wb");
    if (!stream) {
        saved = errno;
        close(fd);
        errno = saved;
    }
    return stream;
#else
    (void) name;
    (void) existing;
    errno = EOPNOTSUPP;
    return NULL;
#endif
}

/* Gives the unnamed file open as fd a temporary name beside file->name,
 * under which output_file_commit finds it; 0 or an error number. */
static int name_unnamed(OutputFile *file, int fd)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    char *folder = g_path_get_dirname(file->name);
    char proc[64];
    g_snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; attempt++) {
        char suffix[7];
        for (int i = 0; i < 6; i++)
            suffix[i] = letters[g_random_int_range(0, (int) sizeof letters - 1)];
        suffix[6] = 0;
        char *path = g_strconcat(folder, G_DIR_SEPARATOR_S ".velto-view-", suffix, NULL);
        if (strlen(path) >= sizeof pending_files[0].path) {
            g_free(path);
            error = ENAMETOOLONG;
            break;
        }
        sigset_t previous;
        block_ending_signals(&previous);
        int slot = set_pending(path);
        error = linkat(AT_FDCWD, proc, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
        if (error)
            clear_pending(slot);
        pthread_sigmask(SIG_SETMASK, &previous, NULL);
        if (error) {
            g_free(path);
            continue;
        }
        file->temporary = path;
        file->slot = slot;
    }
    g_free(folder);
    return error;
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
    int slot = -1;
    gboolean unnamed = FALSE;
    FILE *stream = NULL;
    if (!is_written_in_place(name, &info, &exists)) {
        /* fopen would refuse a file we may not write; so do we. */
        if (exists && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0)
            return NULL;
        stream = open_unnamed(name, exists ? &info : NULL);
        unnamed = stream != NULL;
        /* A file system without unnamed files: a temporary name from the
         * start. */
        if (!stream)
            stream = open_temporary(name, exists ? &info : NULL, &temporary, &slot);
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
    file->unnamed = unnamed;
    file->slot = slot;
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
    gboolean replaces = file->temporary || file->unnamed;
    if (!error && replaces && fsync(fileno(stream)) != 0)
        error = errno;
    /* Whole: now it may have a name. */
    if (!error && file->unnamed)
        error = name_unnamed(file, fileno(stream));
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
    clear_pending(file->slot);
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
        clear_pending(file->slot);
    } else if (!file->unnamed) {
        /* Leave no truncated image behind that looks like a result. */
        struct stat info;
        if (lstat(file->name, &info) == 0 && S_ISREG(info.st_mode))
            unlink(file->name);
    }
    output_file_free(file);
}
