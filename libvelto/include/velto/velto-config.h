/* SPDX-License-Identifier: MIT */
/* Velto configuration: the rc files and the directories the library reads. */
#ifndef VELTO_CONFIG_H
#define VELTO_CONFIG_H

#include <glib.h>

G_BEGIN_DECLS

/**
 * velto_config_key_get:
 * @key: "Group/Key"
 *
 * Looks a key up in the library's rc files.
 *
 * Returns: (transfer full) (nullable): the value of @key from the rc
 *   files (see the README), a new text, or NULL
 */
char *velto_config_key_get(const char *key);
/**
 * velto_get_lib_subdirectory:
 *
 * The directory of the library's modules.
 *
 * Returns: (transfer none): <libdir>/velto, or $VELTO_LIBDIR; a static text
 */
const char *velto_get_lib_subdirectory(void);
/**
 * velto_get_sysconf_subdirectory:
 *
 * The directory of the library's system-wide configuration.
 *
 * Returns: (transfer none): <sysconfdir>/velto; a static text
 */
const char *velto_get_sysconf_subdirectory(void);
/**
 * velto_split_file_list:
 * @str: directories joined by G_SEARCHPATH_SEPARATOR
 *
 * Splits on G_SEARCHPATH_SEPARATOR, drops empty entries, expands a
 * leading "~/".
 *
 * Returns: (transfer full) (array zero-terminated=1): a NULL-terminated
 *   vector for g_strfreev()
 */
char **velto_split_file_list(const char *str);

G_END_DECLS

#endif /* VELTO_CONFIG_H */
