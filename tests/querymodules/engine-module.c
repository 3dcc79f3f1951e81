// SPDX-License-Identifier: MIT
/* A script-engine module for the querymodules tests. One source, many
 * modules: QM_VARIANT picks what script_engine_list reports, and QM_NO_<X>
 * leaves out one of the four entry points. */

#include <stddef.h>
#include <stdint.h>

// The language may be empty or null and the script number may lie outside the enum below,
// depending on the variant.
typedef struct {
    int32_t script_value;
    const char *language;
} ScriptRecord;

// script_count gives the length of script_list, which points to static data. A null list occurs
// both with a count of 0 and with a count of 3.
typedef struct {
    const char *identifier;
    const char *engine_kind;
    const char *render_kind;
    const ScriptRecord *script_list;
    int32_t script_count;
} EngineRecord;

// Keeps the entry points visible to a loader even in a build that hides symbols by default.
#define QM_EXPORT __attribute__((visibility("default")))
/* Not every variant reads every table. */
#define QM_DATA static const __attribute__((unused))

/* GUnicodeScript values. */
enum {
    SCRIPT_COMMON = 0,
    SCRIPT_ARABIC = 2,
    SCRIPT_LATIN = 25
};

// Numbering starts at 1 because an undefined macro counts as 0 in #if: a build without QM_VARIANT
// matches no branch and reaches the #error.
#define QM_TWO_ENGINES 1
#define QM_ZERO 2
#define QM_NEGATIVE 3
#define QM_BAD_SCRIPT 4
#define QM_NULL_TEXTS 5
#define QM_NULL_ARRAY 6
#define QM_RAW_TEXTS 7

#if QM_VARIANT == QM_TWO_ENGINES || QM_VARIANT == QM_ZERO || QM_VARIANT == QM_NEGATIVE
QM_DATA ScriptRecord scripts[] = {{SCRIPT_ARABIC, "xx"}, {SCRIPT_LATIN, ""}};
// Three variants share these tables and differ only in QM_COUNT, so the counts 0 and -3 arrive
// with a non-null array.
QM_DATA EngineRecord engines[] = {
    {"ExampleOne", "ExampleShape", "ExampleRender", scripts, 2},
    {"ExampleTwo", "ExampleShape", "ExampleRender", NULL, 0},
};
#if QM_VARIANT == QM_TWO_ENGINES
#define QM_COUNT 2
#elif QM_VARIANT == QM_ZERO
#define QM_COUNT 0
#else
#define QM_COUNT (-3)
#endif

#elif QM_VARIANT == QM_BAD_SCRIPT
// 999 and -7 stand for no script, with a valid 0 between them.
QM_DATA ScriptRecord scripts[] = {{999, "aa"}, {SCRIPT_COMMON, "bb"}, {-7, ""}};
QM_DATA EngineRecord engines[] = {{"Bad", "Shape", "Render", scripts, 3}};
#define QM_COUNT 1

#elif QM_VARIANT == QM_NULL_TEXTS
/* The first engine claims three scripts but hands out no array. */
QM_DATA ScriptRecord scripts[] = {{SCRIPT_LATIN, NULL}};
QM_DATA EngineRecord engines[] = {
    {NULL, NULL, NULL, NULL, 3},
    {"Id", "Shape", "Render", scripts, 1},
};
#define QM_COUNT 2

#elif QM_VARIANT == QM_NULL_ARRAY
// A null pointer in place of an array lets script_engine_list compile unchanged while it reports
// four engines.
QM_DATA EngineRecord *const engines = NULL;
#define QM_COUNT 4

#elif QM_VARIANT == QM_RAW_TEXTS
// The language holds a backslash followed by n, not a line break; the tab in the engine kind is a
// real one.
QM_DATA ScriptRecord scripts[] = {{SCRIPT_LATIN, "l \"a\\ng\""}};
QM_DATA EngineRecord engines[] = {{"id with blank", "tab\tkind", "back\\slash", scripts, 1}};
#define QM_COUNT 1

#else
#error "unknown QM_VARIANT"
#endif

#ifndef QM_NO_LIST
// The tables are static, so the caller gets borrowed pointers that last as long as the module
// stays loaded.
QM_EXPORT void script_engine_list(const EngineRecord **list, int32_t *n_list)
{
    *list = engines;
    *n_list = QM_COUNT;
}
#endif

#ifndef QM_NO_INIT
QM_EXPORT void script_engine_init(void *module)
{
    (void) module;
}
#endif

#ifndef QM_NO_EXIT
QM_EXPORT void script_engine_exit(void) {}
#endif

#ifndef QM_NO_CREATE
QM_EXPORT void *script_engine_create(const char *id)
{
    (void) id;
    return NULL;
}
#endif
