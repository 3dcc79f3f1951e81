// SPDX-License-Identifier: MIT
// Languages: interned, canonical language tags.
#include <velto/velto.h>

#include <cstring>
#include <mutex>
#include <string>

namespace velto {

// Languages are GLib interned strings: equal tags share one pointer and
// live as long as the process.  GLib guards its table with a lock of its
// own that ThreadSanitizer cannot see; ours repeats it so that the order
// of interning and reading shows.
static VeltoLanguage *intern(const std::string &tag)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    return (VeltoLanguage *) g_intern_string(tag.c_str());
}

static std::string canonical_tag(const char *tag)
{
    std::string out;
    for (const char *p = tag; *p; p++)
        out += *p == '_' ? '-' : g_ascii_tolower(*p);
    return out;
}

// "en_US.UTF-8@euro" -> "en_US"; "C" and "POSIX" -> "en-us".
static std::string tag_from_locale(const char *locale)
{
    std::string tag(locale, strcspn(locale, ".@"));
    if (tag == "C" || tag == "POSIX" || tag.empty())
        return "en-us";
    return tag;
}

// Whether `tag` equals `pattern` or lies under it ("en" covers "en-us").
static bool tag_matches(const char *tag, const char *pattern, size_t pattern_len)
{
    if (pattern_len == 1 && pattern[0] == '*')
        return true;
    if (g_ascii_strncasecmp(tag, pattern, pattern_len) != 0)
        return false;
    return tag[pattern_len] == '\0' || tag[pattern_len] == '-';
}

} // namespace velto

using namespace velto;

extern "C" {

static gpointer language_copy(gpointer language)
{
    return language;
}

static void language_free(gpointer) {}

GType velto_language_get_type(void)
{
    static gsize type = 0;
    if (g_once_init_enter(&type)) {
        GType t = g_boxed_type_register_static(g_intern_static_string("VeltoLanguage"),
                                               language_copy, language_free);
        g_once_init_leave(&type, t);
    }
    return type;
}

VeltoLanguage *velto_language_from_string(const char *language)
{
    if (!language)
        return nullptr;
    return intern(canonical_tag(language));
}

VeltoLanguage *velto_language_get_default(void)
{
    const char *locale = nullptr;
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        locale = g_getenv(name);
        if (locale && *locale)
            break;
        locale = nullptr;
    }
    return velto_language_from_string(tag_from_locale(locale ? locale : "C").c_str());
}

const char *velto_language_to_string(VeltoLanguage *language)
{
    return (const char *) language;
}

gboolean velto_language_matches(VeltoLanguage *language, const char *range_list)
{
    if (!range_list)
        return FALSE;
    const char *tag = language ? (const char *) language : "";
    const char *p = range_list;
    while (*p) {
        size_t len = strcspn(p, ";, ");
        if (len > 0 && tag_matches(tag, p, len))
            return TRUE;
        p += len;
        if (*p)
            p++;
    }
    return FALSE;
}

} // extern "C"
