// SPDX-License-Identifier: MIT
// The rc files and the module directories.
//
// The rc files are key files read fresh on every lookup, so the library
// keeps no configuration state between calls. The library itself consults
// no key: an rc file can never make it load code.

#include <glib.h>
#include <string.h>

#include "velto/velto.h"

#include "base/holders.hh"

namespace velto {

// GKeyFile unescapes string values but refuses one that is not UTF-8; a
// path in a foreign encoding is still a path, so it is returned raw.
static char *key_file_value(GKeyFile *file, const char *group, const char *key)
{
    GError *error = nullptr;
    char *value = g_key_file_get_string(file, group, key, &error);
    if (value)
        return value;
    bool raw = error && error->domain == G_KEY_FILE_ERROR &&
               error->code == G_KEY_FILE_ERROR_UNKNOWN_ENCODING;
    g_clear_error(&error);
    return raw ? g_key_file_get_value(file, group, key, nullptr) : nullptr;
}

// Replaces *value with the file's value of group/key when the file has one.
// A missing file is normal; a file that exists but cannot be parsed is
// reported, and the values read so far stay.
static void read_rc_file(const char *filename, const char *group, const char *key, char **value)
{
    GKeyFile *file = g_key_file_new();
    GError *error = nullptr;
    if (g_key_file_load_from_file(file, filename, G_KEY_FILE_NONE, &error)) {
        if (char *found = key_file_value(file, group, key)) {
            g_free(*value);
            *value = found;
        }
    } else if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT) &&
               !g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOTDIR)) {
        g_log("Velto", G_LOG_LEVEL_WARNING, "Cannot read the rc file %s: %s", filename,
              error->message);
    }
    g_clear_error(&error);
    g_key_file_free(file);
}

// $XDG_CONFIG_HOME, or ~/.config when it is unset or empty. Read on each
// call, unlike g_get_user_config_dir(), so a changed environment counts.
static char *user_config_dir()
{
    const char *xdg = g_getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return g_strdup(xdg);
    return g_build_filename(g_get_home_dir(), ".config", nullptr);
}

static char *config_key_get(const char *group, const char *key)
{
    char *value = nullptr;

    GCharPtr system_rc(g_build_filename(velto_get_sysconf_subdirectory(), "veltorc", nullptr));
    read_rc_file(system_rc.get(), group, key, &value);

    GCharPtr config_dir(user_config_dir());
    GCharPtr user_rc(g_build_filename(config_dir.get(), "velto", "veltorc", nullptr));
    read_rc_file(user_rc.get(), group, key, &value);

    const char *named_rc = g_getenv("VELTO_RC_FILE");
    if (named_rc && *named_rc)
        read_rc_file(named_rc, group, key, &value);
    return value;
}

// "~/rest" becomes "<home>/rest"; any other entry is copied.
static char *expand_home(const char *entry)
{
    if (g_str_has_prefix(entry, "~/"))
        return g_build_filename(g_get_home_dir(), entry + 2, nullptr);
    return g_strdup(entry);
}

} // namespace velto

extern "C" {

/**
 * velto_config_key_get:
 * @key: "Group/Key"; the group ends at the first '/'.
 *
 * Looks the key up in <sysconfdir>/velto/veltorc, then
 * $XDG_CONFIG_HOME/velto/veltorc (default ~/.config), then the file named
 * by $VELTO_RC_FILE when it is set and not empty; a later file overrides
 * an earlier one.
 *
 * Returns: the value, a new text to g_free(), or NULL when no file has the
 * key, @key is NULL or it holds no '/'.
 */
char *velto_config_key_get(const char *key)
{
    if (!key)
        return nullptr;
    const char *slash = strchr(key, '/');
    if (!slash || slash == key || slash[1] == '\0')
        return nullptr;
    char *group = g_strndup(key, slash - key);
    char *value = velto::config_key_get(group, slash + 1);
    g_free(group);
    return value;
}

/**
 * velto_get_lib_subdirectory:
 *
 * Returns: <libdir>/velto of the installation, or the value of
 * $VELTO_LIBDIR when that is set and not empty. The environment is read on
 * the first call; the text is static and stays the same for the process.
 */
const char *velto_get_lib_subdirectory(void)
{
    static const char *const dir = [] {
        const char *env = g_getenv("VELTO_LIBDIR");
        return env && *env ? g_intern_string(env) : VELTO_LIBDIR "/velto";
    }();
    return dir;
}

/**
 * velto_get_sysconf_subdirectory:
 *
 * Returns: <sysconfdir>/velto of the installation; a static text.
 */
const char *velto_get_sysconf_subdirectory(void)
{
    return VELTO_SYSCONFDIR "/velto";
}

/**
 * velto_split_file_list:
 * @str: a list of paths joined by G_SEARCHPATH_SEPARATOR_S, or NULL.
 *
 * Splits @str, drops the empty entries and expands a leading "~/" to the
 * home directory.
 *
 * Returns: a NULL-terminated vector to free with g_strfreev(); empty (but
 * not NULL) for NULL or a list without entries.
 */
char **velto_split_file_list(const char *str)
{
    GPtrArray *entries = g_ptr_array_new();
    if (str) {
        char **parts = g_strsplit(str, G_SEARCHPATH_SEPARATOR_S, -1);
        for (char **part = parts; *part; part++) {
            if (**part)
                g_ptr_array_add(entries, velto::expand_home(*part));
        }
        g_strfreev(parts);
    }
    g_ptr_array_add(entries, nullptr);
    return reinterpret_cast<char **>(g_ptr_array_free(entries, FALSE));
}

} // extern "C"
