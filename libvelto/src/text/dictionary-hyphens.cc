// SPDX-License-Identifier: MIT
// Hyphenation from dictionaries: libhyphen's pattern files in
// /usr/share/hyphen (hyph_<ll>_<CC>.dic), one per language, opened once per
// process on first use and kept in a small cache shared by every layout
// (the German one's tables read from the user's cache directory once
// libhyphen has built them: see dictionary-tables.cc).
// A word is spelled in the dictionary's own character set (UTF-8,
// ISO8859-1, KOI8-R, ...); the dictionary's left and right minimums hold,
// and its non-standard points (which change letters) are not used.
#include "text/dictionary-hyphens.hh"
#include "text/dictionary-tables.hh"

#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace velto {

namespace {

constexpr const char *kDictionaryDir = "/usr/share/hyphen";
// Languages remembered at most; a dictionary is a few hundred kilobytes.
constexpr size_t kCacheSize = 12;

using Dict = std::shared_ptr<HyphenDict>;

struct CacheEntry {
    std::string language; // as velto_language_to_string gives it
    std::string path;     // empty: no dictionary
    Dict dict;
    unsigned long used = 0;
};

std::mutex cache_lock;
std::vector<CacheEntry> cache;
unsigned long cache_clock = 0;
int opened = 0;

bool exists(const std::string &path)
{
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// The dictionary file for a language tag such as "en-us", "de" or "fr_CA":
// its own region first, then en_US for en and de_DE for de, then the
// language's own file, then the first of that language by name.
std::string dictionary_path(const std::string &tag)
{
    std::string lang, region;
    size_t cut = tag.find_first_of("-_");
    lang = tag.substr(0, cut);
    if (cut != std::string::npos) {
        region = tag.substr(cut + 1);
        region = region.substr(0, region.find_first_of("-_.@"));
    }
    for (char &c : lang)
        c = g_ascii_tolower(c);
    for (char &c : region)
        c = g_ascii_toupper(c);
    if (lang.empty() || lang.size() > 8)
        return {};
    for (char c : lang + region) {
        if (!g_ascii_isalnum(c))
            return {};
    }
    const std::string base = std::string(kDictionaryDir) + "/hyph_" + lang;
    if (region.size() == 2 && exists(base + "_" + region + ".dic"))
        return base + "_" + region + ".dic";
    if (lang == "en" && exists(base + "_US.dic"))
        return base + "_US.dic";
    if (lang == "de" && exists(base + "_DE.dic"))
        return base + "_DE.dic";
    if (exists(base + ".dic"))
        return base + ".dic";
    GDir *dir = g_dir_open(kDictionaryDir, 0, nullptr);
    if (!dir)
        return {};
    std::string first, prefix = "hyph_" + lang + "_";
    while (const char *name = g_dir_read_name(dir)) {
        std::string n = name;
        if (n.compare(0, prefix.size(), prefix) == 0 && g_str_has_suffix(name, ".dic") &&
            (first.empty() || n < first))
            first = n;
    }
    g_dir_close(dir);
    return first.empty() ? std::string() : std::string(kDictionaryDir) + "/" + first;
}

// The dictionary of language, opened on first use; NULL when it has none.
Dict dictionary_for(VeltoLanguage *language)
{
    const char *name = language ? velto_language_to_string(language) : nullptr;
    if (!name || !*name)
        return nullptr;
    std::lock_guard<std::mutex> hold(cache_lock);
    for (CacheEntry &e : cache) {
        if (e.language == name) {
            e.used = ++cache_clock;
            return e.dict;
        }
    }
    CacheEntry entry;
    entry.language = name;
    entry.path = dictionary_path(name);
    entry.used = ++cache_clock;
    // Another tag of the same dictionary shares it.
    for (const CacheEntry &e : cache) {
        if (!entry.path.empty() && e.path == entry.path && e.dict)
            entry.dict = e.dict;
    }
    if (!entry.path.empty() && !entry.dict) {
        entry.dict = load_hyphen_dictionary(entry.path, hyphen_cache_dir(), kKeptTablesBytes);
        if (entry.dict)
            opened++;
    }
    if (cache.size() >= kCacheSize) {
        auto oldest = std::min_element(
            cache.begin(), cache.end(),
            [](const CacheEntry &a, const CacheEntry &b) { return a.used < b.used; });
        cache.erase(oldest);
    }
    cache.push_back(entry);
    return entry.dict;
}

} // namespace

int dictionaries_opened()
{
    std::lock_guard<std::mutex> hold(cache_lock);
    return opened;
}

bool dictionary_hyphen_points(VeltoLanguage *language, const gunichar *chars, int n,
                              std::vector<uint8_t> &before)
{
    before.clear();
    if (n < 2)
        return false;
    Dict dict = dictionary_for(language);
    if (!dict)
        return false;
    std::string word;
    for (int i = 0; i < n; i++) {
        char buf[8];
        word.append(buf, (size_t) g_unichar_to_utf8(g_unichar_tolower(chars[i]), buf));
    }
    // In a single-byte set each character is one byte; one it lacks
    // leaves the word whole.
    std::string spelled = word;
    if (!dict->utf8) {
        gsize written = 0;
        char *converted = g_convert(word.data(), (gssize) word.size(), dict->cset, "UTF-8", nullptr,
                                    &written, nullptr);
        if (!converted)
            return false;
        spelled.assign(converted, written);
        g_free(converted);
        if ((int) spelled.size() != n)
            return false;
    }
    const int size = (int) spelled.size();
    std::vector<char> hyphens((size_t) size + 5, 0);
    char **rep = nullptr;
    int *pos = nullptr, *cut = nullptr;
    int failed =
        hnj_hyphen_hyphenate3(dict.get(), spelled.data(), size, hyphens.data(), nullptr, &rep, &pos,
                              &cut, dict->lhmin, dict->rhmin, dict->clhmin, dict->crhmin);
    before.assign((size_t) n + 1, 0);
    bool any = false;
    if (!failed) {
        // hyphens[i] odd: a hyphen after character i.
        for (int i = 0; i + 1 < n; i++) {
            if ((hyphens[(size_t) i] & 1) && !(rep && rep[i]))
                before[(size_t) i + 1] = 1, any = true;
        }
    }
    if (rep) {
        for (int i = 0; i < size; i++)
            free(rep[i]);
        free(rep);
    }
    free(pos);
    free(cut);
    if (!any)
        before.clear();
    return any;
}

} // namespace velto
