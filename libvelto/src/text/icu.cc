// SPDX-License-Identifier: MIT
// ICU, loaded when the library first needs it.  Loading ICU brings in the
// C++ runtime and resolves some thousands of symbols; a program that only
// parses its command line, or lays out text that needs no bidi or
// segmentation, should not pay for that.  So the library does not link
// ICU: each ICU function it calls is defined here under ICU's own
// (versioned) name and forwards to the real one, looked up once.  The
// callers use ICU's headers as they are.  A new ICU function gets its line
// its wrapper below (the link fails until it has one).
//
// Should ICU be missing at run time, each function answers as ICU would
// for a failure (an error status) or with the neutral value, after one
// warning.
#include <dlfcn.h>

#include <glib.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <mutex>

#define VELTO_ICU_STRING(x) #x
#define VELTO_ICU_NAME(x) VELTO_ICU_STRING(x)

namespace velto {
namespace {

// The common library of ICU, by the major version the library was built with.
const char *const icu_library = "libicuuc.so." VELTO_ICU_NAME(U_ICU_VERSION_MAJOR_NUM);

void *icu_handle()
{
    static void *handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        handle = dlopen(icu_library, RTLD_LAZY | RTLD_LOCAL);
        if (!handle)
            g_warning("Cannot load ICU (%s): %s", icu_library, dlerror());
    });
    return handle;
}

void *icu_symbol(const char *name)
{
    void *handle = icu_handle();
    void *symbol = handle ? dlsym(handle, name) : nullptr;
    if (handle && !symbol)
        g_warning("ICU (%s) lacks %s", icu_library, name);
    return symbol;
}

// The real function of the wrapper it is used in; null without ICU.  The
// look-up runs once per function (a function-local static).
#define VELTO_ICU_REAL(function)                                                                   \
    static const auto real =                                                                       \
        reinterpret_cast<decltype(&function)>(icu_symbol(VELTO_ICU_NAME(function)))

void set_missing(UErrorCode *status)
{
    if (status && U_SUCCESS(*status))
        *status = U_MISSING_RESOURCE_ERROR;
}

} // namespace
} // namespace velto

using velto::icu_symbol;
using velto::set_missing;

U_CAPI UChar32 U_EXPORT2 u_getBidiPairedBracket(UChar32 c)
{
    VELTO_ICU_REAL(u_getBidiPairedBracket);
    return real ? real(c) : c;
}

U_CAPI UBool U_EXPORT2 u_hasBinaryProperty(UChar32 c, UProperty which)
{
    VELTO_ICU_REAL(u_hasBinaryProperty);
    return real ? real(c, which) : false;
}

U_CAPI int32_t U_EXPORT2 u_getIntPropertyValue(UChar32 c, UProperty which)
{
    VELTO_ICU_REAL(u_getIntPropertyValue);
    return real ? real(c, which) : 0;
}

U_CAPI UBiDi *U_EXPORT2 ubidi_openSized(int32_t max_length, int32_t max_run_count,
                                        UErrorCode *status)
{
    VELTO_ICU_REAL(ubidi_openSized);
    if (real)
        return real(max_length, max_run_count, status);
    set_missing(status);
    return nullptr;
}

U_CAPI void U_EXPORT2 ubidi_setPara(UBiDi *bidi, const UChar *text, int32_t length,
                                    UBiDiLevel para_level, UBiDiLevel *embedding_levels,
                                    UErrorCode *status)
{
    VELTO_ICU_REAL(ubidi_setPara);
    if (real)
        real(bidi, text, length, para_level, embedding_levels, status);
    else
        set_missing(status);
}

U_CAPI const UBiDiLevel *U_EXPORT2 ubidi_getLevels(UBiDi *bidi, UErrorCode *status)
{
    VELTO_ICU_REAL(ubidi_getLevels);
    if (real)
        return real(bidi, status);
    set_missing(status);
    return nullptr;
}

U_CAPI UBiDiLevel U_EXPORT2 ubidi_getParaLevel(const UBiDi *bidi)
{
    VELTO_ICU_REAL(ubidi_getParaLevel);
    return real ? real(bidi) : 0;
}

U_CAPI void U_EXPORT2 ubidi_close(UBiDi *bidi)
{
    VELTO_ICU_REAL(ubidi_close);
    if (real)
        real(bidi);
}

U_CAPI UBreakIterator *U_EXPORT2 ubrk_open(UBreakIteratorType type, const char *locale,
                                           const UChar *text, int32_t text_length,
                                           UErrorCode *status)
{
    VELTO_ICU_REAL(ubrk_open);
    if (real)
        return real(type, locale, text, text_length, status);
    set_missing(status);
    return nullptr;
}

U_CAPI void U_EXPORT2 ubrk_setText(UBreakIterator *it, const UChar *text, int32_t text_length,
                                   UErrorCode *status)
{
    VELTO_ICU_REAL(ubrk_setText);
    if (real)
        real(it, text, text_length, status);
    else
        set_missing(status);
}

U_CAPI int32_t U_EXPORT2 ubrk_next(UBreakIterator *it)
{
    VELTO_ICU_REAL(ubrk_next);
    return real ? real(it) : UBRK_DONE;
}

U_CAPI int32_t U_EXPORT2 ubrk_getRuleStatus(UBreakIterator *it)
{
    VELTO_ICU_REAL(ubrk_getRuleStatus);
    return real ? real(it) : 0;
}

U_CAPI void U_EXPORT2 ubrk_close(UBreakIterator *it)
{
    VELTO_ICU_REAL(ubrk_close);
    if (real)
        real(it);
}

U_CAPI int32_t U_EXPORT2 uloc_forLanguageTag(const char *tag, char *locale, int32_t capacity,
                                             int32_t *parsed_length, UErrorCode *status)
{
    VELTO_ICU_REAL(uloc_forLanguageTag);
    if (real)
        return real(tag, locale, capacity, parsed_length, status);
    set_missing(status);
    return 0;
}

// Without ICU the case mappings fail; their callers keep the text as it is.
#define VELTO_ICU_CASE_MAPPING(function, ...)                                                      \
    {                                                                                              \
        VELTO_ICU_REAL(function);                                                                  \
        if (real)                                                                                  \
            return real(__VA_ARGS__);                                                              \
        set_missing(status);                                                                       \
        return 0;                                                                                  \
    }

U_CAPI int32_t U_EXPORT2 u_strToUpper(UChar *dest, int32_t capacity, const UChar *src,
                                      int32_t length, const char *locale, UErrorCode *status)
    VELTO_ICU_CASE_MAPPING(u_strToUpper, dest, capacity, src, length, locale, status)

        U_CAPI int32_t U_EXPORT2
    u_strToLower(UChar *dest, int32_t capacity, const UChar *src, int32_t length,
                 const char *locale, UErrorCode *status)
        VELTO_ICU_CASE_MAPPING(u_strToLower, dest, capacity, src, length, locale, status)

            U_CAPI int32_t U_EXPORT2
    u_strToTitle(UChar *dest, int32_t capacity, const UChar *src, int32_t length,
                 UBreakIterator *words, const char *locale, UErrorCode *status)
        VELTO_ICU_CASE_MAPPING(u_strToTitle, dest, capacity, src, length, words, locale, status)
