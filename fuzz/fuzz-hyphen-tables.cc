// SPDX-License-Identifier: MIT
// The reader of kept hyphenation tables: every table it accepts goes to
// libhyphen, which trusts it completely, on words that reach its states.
// libhyphen is not instrumented, so the buffers it writes into carry guard
// bytes that must come back untouched, and each word sits in a block of
// its own size, where the sanitizer sees libhyphen's string functions run
// off it; a table that makes libhyphen loop is a timeout.
//
// Input: the bytes of a kept file after its header.
#include "text/dictionary-tables.hh"

#include <glib.h>
#include <hyphen.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kGuard = 16;
constexpr char kGuardByte = 0; // below every digit: libhyphen would raise it
constexpr size_t kMaxWordsPerLevel = 64;
constexpr int kMaxDepth = 48;

void hyphenate(const HyphenDict *dict, const std::string &word)
{
    // The library spells words in UTF-8 for such a dictionary, and
    // libhyphen only complains of anything else.
    if (dict->utf8 && !g_utf8_validate(word.data(), (gssize) word.size(), nullptr))
        return;
    const int size = (int) word.size();
    std::unique_ptr<char[]> spelled(new char[word.size() + 1]);
    memcpy(spelled.get(), word.c_str(), word.size() + 1);
    // libhyphen asks for size + 5 bytes of hyphens.
    std::vector<char> hyphens(kGuard + word.size() + 5 + kGuard, kGuardByte);
    char **rep = nullptr;
    int *pos = nullptr, *cut = nullptr;
    HyphenDict *d = const_cast<HyphenDict *>(dict);
    hnj_hyphen_hyphenate3(d, spelled.get(), size, hyphens.data() + kGuard, nullptr, &rep, &pos,
                          &cut, d->lhmin, d->rhmin, d->clhmin, d->crhmin);
    for (size_t i = 0; i < kGuard; i++) {
        if (hyphens[i] != kGuardByte || hyphens[hyphens.size() - 1 - i] != kGuardByte)
            abort();
    }
    if (rep) {
        for (int i = 0; i < size; i++)
            free(rep[i]);
        free(rep);
    }
    free(pos);
    free(cut);
}

// Words that walk a level's deepest states with matches: each such
// state's path (the '.' that stands for a word's edge dropped or given
// as a digit, which libhyphen also reads as an edge), alone and inside
// a longer word.
void words_of(const HyphenDict *level, std::vector<std::string> &words)
{
    std::vector<std::string> path((size_t) level->num_states);
    std::vector<int> queue{0};
    std::vector<bool> seen((size_t) level->num_states, false);
    seen[0] = true;
    size_t added = 0;
    for (size_t q = 0; q < queue.size() && added < kMaxWordsPerLevel; q++) {
        const HyphenState &st = level->states[queue[q]];
        const std::string &p = path[(size_t) queue[q]];
        if (st.match && !p.empty()) {
            std::string inner = p, digits = p;
            for (char &c : digits)
                c = c == '.' ? '7' : c;
            if (inner.front() == '.')
                inner.erase(0, 1);
            if (!inner.empty() && inner.back() == '.')
                inner.pop_back();
            if (!inner.empty())
                words.push_back(inner);
            words.push_back("ab" + inner + "cd");
            words.push_back(digits);
            added++;
        }
        if ((int) p.size() >= kMaxDepth)
            continue;
        for (int t = 0; t < st.num_trans; t++) {
            int to = st.trans[t].new_state;
            if (seen[(size_t) to])
                continue;
            seen[(size_t) to] = true;
            path[(size_t) to] = p + st.trans[t].ch;
            queue.push_back(to);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::shared_ptr<HyphenDict> dict = velto::parse_hyphen_tables((const char *) data, size);
    if (!dict)
        return 0;
    std::vector<std::string> words = {
        "a",
        "ab",
        "abc",
        "hyphenation",
        "Silbentrennung",
        "schifffahrt",
        "x1y",
        "2b",
        "\xc3\xa4pfel",
        "\xd1\x82\xd0\xb8\xd0\xbf",
        "----",
        "'tis",
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
    };
    for (const HyphenDict *level = dict.get(); level; level = level->nextlevel)
        words_of(level, words);
    // Each level alone, as libhyphen runs the next level on the parts of a
    // word in buffers of its own, and then the whole chain.
    for (const HyphenDict *level = dict.get(); level; level = level->nextlevel) {
        HyphenDict alone = *level;
        alone.nextlevel = nullptr;
        for (const std::string &w : words)
            hyphenate(&alone, w);
    }
    for (const std::string &w : words)
        hyphenate(dict.get(), w);
    return 0;
}
