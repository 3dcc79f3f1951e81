// SPDX-License-Identifier: MIT
// velto-querymodules: finds the script-engine modules of the Velto library,
// asks each one which engines it provides and prints the modules file.

#include <glib.h>
#include <glib/gprintf.h>
#include <glib/gstdio.h>
#include <glib-object.h>
#include <gmodule.h>
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <velto/velto.h>

static const char *const library_version = VELTO_VERSION_STRING;
static const char *const module_interface_version = "1.6.0";

// The records a module hands out. They cross into separately compiled
// objects, so they keep the plain C layout.
struct ScriptRecord {
    int32_t script_value;
    const char *language;
};

struct EngineRecord {
    const char *identifier;
    const char *engine_kind;
    const char *render_kind;
    const ScriptRecord *script_list;
    int32_t script_count;
};

#if GLIB_SIZEOF_VOID_P == 8
static_assert(sizeof(ScriptRecord) == 16 && offsetof(ScriptRecord, language) == 8);
static_assert(sizeof(EngineRecord) == 40 && offsetof(EngineRecord, script_count) == 32);
#endif

typedef void (*ScriptEngineListFunc)(const EngineRecord **engines, int32_t *n_engines);

static GEnumClass *script_enum_class = nullptr;

// A module's text as printed: printf's "(null)" for a missing one, without
// handing NULL to %s.
static const char *module_text(const char *text)
{
    return text ? text : "(null)";
}

static gboolean string_needs_escape(const char *text)
{
    for (const char *p = text; *p; p++) {
        guchar c = static_cast<guchar>(*p);
        if (c == '"' || c == '\\' || (g_ascii_table[c] & G_ASCII_SPACE))
            return TRUE;
    }
    return FALSE;
}

static char *escape_string(const char *text)
{
    GString *escaped = g_string_new(nullptr);
    for (const char *p = text; *p; p++) {
        switch (*p) {
        case '\n': g_string_append(escaped, "\\n"); break;
        case '"': g_string_append(escaped, "\\\""); break;
        case '\\': g_string_append(escaped, "\\\\"); break;
        default: g_string_append_c(escaped, *p);
        }
    }
    return g_string_free(escaped, FALSE);
}

// The nick of a script value; the text belongs to the enumeration.
static const char *string_from_script(int32_t value)
{
    if (!script_enum_class)
        script_enum_class = static_cast<GEnumClass *>(g_type_class_ref(velto_script_get_type()));

    if (GEnumValue *found = g_enum_get_value(script_enum_class, value))
        return found->value_nick;

    g_log("Velto", G_LOG_LEVEL_WARNING, "Engine reported invalid script value %d\n", value);
    if (GEnumValue *invalid = g_enum_get_value(script_enum_class, -1))
        return invalid->value_nick;
    // The library's enumeration always holds -1; this only keeps the line whole.
    return "invalid-code";
}

static void print_engine(const char *path, const EngineRecord *engine)
{
    gboolean quoted = string_needs_escape(path);
    const char *quote = quoted ? "\"" : "";
    char *path_text = quoted ? escape_string(path) : g_strdup(path);
    g_printf("%s%s%s %s %s %s", quote, path_text, quote, module_text(engine->identifier),
             module_text(engine->engine_kind), module_text(engine->render_kind));
    g_free(path_text);

    // A module that claims scripts but hands out no array lists none.
    if (engine->script_list) {
        for (int32_t i = 0; i < engine->script_count; i++) {
            const ScriptRecord *script = &engine->script_list[i];
            g_printf(" %s:%s", string_from_script(script->script_value),
                     module_text(script->language));
        }
    }
    g_printf("\n");
}

// Resolves the four entry points in order, stopping at the first missing.
static ScriptEngineListFunc find_module_api(GModule *module)
{
    static const char *const entry_points[] = {
        "script_engine_list",
        "script_engine_init",
        "script_engine_exit",
        "script_engine_create",
    };
    gpointer list = nullptr;
    for (const char *name : entry_points) {
        gpointer symbol = nullptr;
        if (!g_module_symbol(module, name, &symbol))
            return nullptr;
        if (!list)
            list = symbol;
    }
    return reinterpret_cast<ScriptEngineListFunc>(list);
}

static bool is_special_file(const char *path)
{
    GStatBuf st;
    if (g_stat(path, &st) != 0)
        return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) ||
           S_ISBLK(st.st_mode);
}

static void query_module(const char *dir, const char *name)
{
    char *path = g_path_is_absolute(name) ? g_strdup(name) : g_build_filename(dir, name, nullptr);

    // Opening a FIFO or a device would wait for a writer or read from
    // hardware: such a file is never a module.
    GModule *module = nullptr;
    if (is_special_file(path))
        g_printerr("Cannot load module %s: %s\n", path, "not a regular file");
    else if (!(module =
                   g_module_open(path, GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL))))
        g_printerr("Cannot load module %s: %s\n", path, g_module_error());

    ScriptEngineListFunc list = module ? find_module_api(module) : nullptr;
    if (list) {
        const EngineRecord *engines = nullptr;
        int32_t n_engines = 0;
        list(&engines, &n_engines);
        // A module that claims engines but hands out no array lists none.
        for (int32_t i = 0; engines && i < n_engines; i++)
            print_engine(path, &engines[i]);
    } else {
        g_printerr("%s does not export Velto module API\n", path);
    }

    g_free(path);
    if (module)
        g_module_close(module);
}

// Flushes standard output; returns 0, or the error number of a write to it
// that failed, now or before.
static int standard_output_error()
{
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout))
        return 0;
    return errno ? errno : EIO;
}

// Ends the program with status 1 when what was written to standard output
// has not reached it; what names what was lost.
static void check_standard_output(const char *what)
{
    if (int error = standard_output_error()) {
        g_printerr("%s: Cannot write %s: %s\n", g_get_prgname(), what, g_strerror(error));
        exit(1);
    }
}

static gboolean show_version(const char *option_name, const char *value, gpointer data,
                             GError **error)
{
    g_printf("velto-querymodules (%s) %s\n", "velto", library_version);
    g_printf("module interface version: %s\n", module_interface_version);
    check_standard_output("to standard output");
    exit(0);
}

// GLib prints --help through g_print and then exits with status 0: a help
// text that did not arrive must not pass for success.
static void print_to_standard_output(const char *string)
{
    fputs(string, stdout);
    check_standard_output("to standard output");
}

static const GOptionEntry entries[] = {
    {"version", 0, G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK, (gpointer) show_version,
     "Show version numbers", nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr},
};

// The module path list: the rc file's ModulesPath, else the default directory.
static char *modules_path()
{
    char *path = velto_config_key_get("Velto/ModulesPath");
    if (!path)
        path = g_build_filename(velto_get_lib_subdirectory(), module_interface_version, "modules",
                                nullptr);
    return path;
}

static gboolean is_module_name(const char *name)
{
    size_t length = strlen(name);
    return length > strlen(".so") && strcmp(name + length - strlen(".so"), ".so") == 0;
}

static void scan_directory(const char *dir_name)
{
    GDir *dir = g_dir_open(dir_name, 0, nullptr);
    if (!dir)
        return;
    while (const char *entry = g_dir_read_name(dir)) {
        if (is_module_name(entry))
            query_module(dir_name, entry);
    }
    g_dir_close(dir);
}

static void scan_modules_path()
{
    char *path = modules_path();
    g_printf("# ModulesPath = %s\n#\n", path);
    char **dirs = velto_split_file_list(path);
    g_free(path);
    for (char **dir = dirs; *dir; dir++)
        scan_directory(*dir);
    g_strfreev(dirs);
}

static void parse_options(int *argc, char ***argv)
{
    GOptionContext *context = g_option_context_new("- [MODULE]...");
    g_option_context_add_main_entries(context, entries, nullptr);
    GPrintFunc previous_print = g_set_print_handler(print_to_standard_output);
    GError *error = nullptr;
    if (!g_option_context_parse(context, argc, argv, &error)) {
        if (error)
            g_printerr("Parse option error: %s\n", error->message);
        else
            g_printerr("Parse option error\n");
        exit(1);
    }
    g_set_print_handler(previous_print);
    g_option_context_free(context);
}

int main(int argc, char **argv)
{
    parse_options(&argc, &argv);

    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    g_type_init(); // a no-op since GLib 2.36, kept for older GLibs
    G_GNUC_END_IGNORE_DEPRECATIONS

    g_printf("# Velto Modules file\n"
             "# Automatically generated file, do not edit\n"
             "#\n");

    if (argc == 1) {
        scan_modules_path();
    } else {
        char *cwd = g_get_current_dir();
        for (int i = 1; i < argc; i++)
            query_module(cwd, argv[i]);
        g_free(cwd);
    }
    // The modules file is the whole point of the run: losing it is a failure.
    check_standard_output("the modules file");
    return 0;
}
