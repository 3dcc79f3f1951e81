// SPDX-License-Identifier: MIT
// Loading libhyphen dictionaries.  libhyphen builds a dictionary's state
// machine from its patterns whenever it loads one; for the German
// dictionary, whose compound level holds some 70 000 patterns, that takes
// seconds of CPU (its table of states has a fixed number of buckets, so
// every look-up walks a long chain).  What it builds is plain data in the
// public structures of hyphen.h, so a large dictionary's machine is
// written to a file once and read back by later processes in a few
// milliseconds.  Reading checks everything libhyphen will rely on (a
// checksum, the dictionary file's size, time and inode, every state index
// in range, fallbacks to shorter states only, matches no longer than
// their state's depth allows), and anything amiss sends the load back to
// libhyphen.  Machines with replacements (non-standard hyphenation) are
// not kept.
#include "text/dictionary-tables.hh"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velto {

namespace {

// Opens every tables file. The rest of the header describes the dictionary and the payload, not
// the layout, so a change to what write_level emits needs a new value here, or read_tables will go
// on accepting files in the old layout.
constexpr char kMagic[8] = {'V', 'H', 'Y', 'P', 'H', 'T', 'B', '1'};
// Shared by write_level and read_level, so a machine too large to be read back is not written. It
// also bounds what read_level allocates for states, whose count is not measured against the bytes
// left.
constexpr int kMaxStates = 1 << 24;

struct Header {
    char magic[8];
    int64_t size, mtime_ns; // of the dictionary file
    uint64_t inode;
    uint64_t payload, checksum;
};

bool identity_of(const std::string &path, Header *h)
{
    GStatBuf st;
    if (g_stat(path.c_str(), &st) != 0)
        return false;
    // Seconds and nanoseconds are folded into one number: 5 s and 20 ns give 5000000020. Two
    // writes of the dictionary within the same second can thus still be told apart.
    h->size = (int64_t) st.st_size;
    h->mtime_ns = (int64_t) st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    h->inode = (uint64_t) st.st_ino;
    return true;
}

uint64_t checksum(const char *data, size_t n)
{
    uint64_t h = 14695981039346656037ull; // FNV-1a
    for (size_t i = 0; i < n; i++)
        h = (h ^ (unsigned char) data[i]) * 1099511628211ull;
    return h;
}

// ------------------------------------------------------------- writing

struct Writer {
    std::string out;
    void u8(uint8_t v) { out.push_back((char) v); }
    void i32(int32_t v) { out.append((const char *) &v, sizeof v); }
    void bytes(const char *p, size_t n) { out.append(p, n); }
};

// The bytes of a level's forbidden sequences: nohyphenl + 1 strings.
size_t nohyphen_bytes(const HyphenDict *d)
{
    // The strings lie end to end, so n is both the running total and the offset of the next one.
    // With nohyphenl 1 and the strings "-" and "=", it goes 0, 2, 4.
    size_t n = 0;
    for (int i = 0; i <= d->nohyphenl; i++)
        n += strlen(d->nohyphen + n) + 1;
    return n;
}

// Appends one level in the exact field order read_level expects; the two must change together.
// False means the level cannot be kept, and write_tables then drops the whole dictionary, levels
// already appended included.
bool write_level(const HyphenDict *d, Writer &w)
{
    if (d->num_states <= 0 || d->num_states > kMaxStates || d->nohyphenl < 0)
        return false;
    // Summed in 64 bits so that the totals cannot wrap before they are compared with INT_MAX; they
    // are stored as 32-bit values.
    int64_t trans = 0, matches = 0;
    for (int s = 0; s < d->num_states; s++) {
        const HyphenState &st = d->states[s];
        if (st.repl)
            return false;
        trans += st.num_trans;
        matches += st.match ? (int64_t) strlen(st.match) : 0;
    }
    if (trans > INT_MAX || matches > INT_MAX)
        return false;
    w.u8((uint8_t) d->lhmin);
    w.u8((uint8_t) d->rhmin);
    w.u8((uint8_t) d->clhmin);
    w.u8((uint8_t) d->crhmin);
    w.bytes(d->cset, sizeof d->cset);
    w.i32(d->utf8);
    if (d->nohyphen) {
        size_t n = nohyphen_bytes(d);
        w.i32(d->nohyphenl);
        w.i32((int32_t) n);
        w.bytes(d->nohyphen, n);
    } else {
        // A byte count of -1 stands for a null nohyphen pointer, which read_level leaves null in
        // turn.
        w.i32(0);
        w.i32(-1);
    }
    w.i32(d->num_states);
    w.i32((int32_t) trans);
    w.i32((int32_t) matches);
    for (int s = 0; s < d->num_states; s++) {
        const HyphenState &st = d->states[s];
        w.i32(st.fallback_state);
        w.i32(st.num_trans);
        // -1 keeps a state without a match apart from one whose match is an empty string, which is
        // stored as 0.
        int len = st.match ? (int) strlen(st.match) : -1;
        w.i32(len);
        if (len > 0)
            w.bytes(st.match, (size_t) len);
        w.u8((uint8_t) st.replindex);
        w.u8((uint8_t) st.replcut);
        for (int t = 0; t < st.num_trans; t++) {
            w.u8((uint8_t) st.trans[t].ch);
            w.i32(st.trans[t].new_state);
        }
    }
    return true;
}

void write_tables(const HyphenDict *dict, const std::string &dir, const std::string &file,
                  const Header &identity)
{
    Writer w;
    // Room for the header, which can be filled in only at the end, when the payload's size and
    // checksum are known.
    w.out.resize(sizeof(Header));
    for (const HyphenDict *d = dict; d; d = d->nextlevel) {
        if (!write_level(d, w))
            return;
        // One byte after each level tells read_tables whether another follows.
        w.u8(d->nextlevel ? 1 : 0);
    }
    Header h = identity;
    memcpy(h.magic, kMagic, sizeof kMagic);
    h.payload = w.out.size() - sizeof(Header);
    h.checksum = checksum(w.out.data() + sizeof(Header), h.payload);
    memcpy(&w.out[0], &h, sizeof h);
    // Failures from here on are not reported: the caller already holds a working dictionary, and a
    // later process simply builds it again.
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0)
        return;
    // Written to a temporary file and renamed: a reader never sees half.
    g_file_set_contents(file.c_str(), w.out.data(), (gssize) w.out.size(), nullptr);
}

// ------------------------------------------------------------- reading

struct Level {
    // The structure libhyphen sees. Its pointers lead into the vectors below, so these must not
    // grow or be replaced once read_level has set them, and a Level must not be copied.
    HyphenDict dict{};
    std::vector<HyphenState> states;
    std::vector<HyphenTrans> trans;
    std::vector<char> matches; // NUL-terminated, one after another
    std::vector<char> nohyphen;
};

struct Tables {
    // Held by pointer so that each Level keeps its address while this vector grows: the nextlevel
    // links point straight at the dict inside.
    std::vector<std::unique_ptr<Level>> levels;
};

struct Reader {
    const char *p, *end;
    bool ok = true;
    // Once one read fails, every later one fails too and the integer readers return 0. A caller
    // can therefore read several fields in a row and test ok once, before relying on them.
    bool take(void *out, size_t n)
    {
        if (!ok || (size_t) (end - p) < n)
            return ok = false;
        memcpy(out, p, n);
        p += n;
        return true;
    }
    uint8_t u8()
    {
        uint8_t v = 0;
        take(&v, 1);
        return v;
    }
    int32_t i32()
    {
        int32_t v = 0;
        take(&v, sizeof v);
        return v;
    }
};

// The depth of every state (its distance from state 0 along the
// transitions), which must form a tree over all the states; false if not.
bool depths(const Level &l, std::vector<int> &depth)
{
    // Indexes depth by new_state without a check, so read_level must have verified the range of
    // every transition, and that there is at least one state, before calling this.
    const int n = (int) l.states.size();
    depth.assign((size_t) n, -1);
    std::vector<int> queue{0};
    depth[0] = 0;
    for (size_t q = 0; q < queue.size(); q++) {
        const HyphenState &st = l.states[(size_t) queue[q]];
        for (int t = 0; t < st.num_trans; t++) {
            int to = st.trans[t].new_state;
            // Reached a second time, by another path or through a cycle: not a tree.
            if (depth[(size_t) to] >= 0)
                return false;
            depth[(size_t) to] = depth[(size_t) queue[q]] + 1;
            queue.push_back(to);
        }
    }
    // A shorter queue means that some states cannot be reached from state 0 and have no depth.
    return (int) queue.size() == n;
}

std::unique_ptr<Level> read_level(Reader &r)
{
    auto l = std::make_unique<Level>();
    HyphenDict &d = l->dict;
    d.lhmin = (char) r.u8();
    d.rhmin = (char) r.u8();
    d.clhmin = (char) r.u8();
    d.crhmin = (char) r.u8();
    r.take(d.cset, sizeof d.cset);
    // The name is later used as a C string, so it must end inside the array whatever the file
    // holds.
    d.cset[sizeof d.cset - 1] = 0;
    d.utf8 = r.i32();
    d.nohyphenl = r.i32();
    int32_t nohyphen = r.i32();
    if (nohyphen >= 0) {
        // Since nohyphenl + 1 strings need at least that many bytes, a count of 0 bytes is refused
        // here too, which lets back() below rely on a non-empty vector.
        if (nohyphen > r.end - r.p || d.nohyphenl < 0 || d.nohyphenl >= nohyphen)
            return nullptr;
        l->nohyphen.resize((size_t) nohyphen);
        r.take(l->nohyphen.data(), (size_t) nohyphen);
        // nohyphenl + 1 strings, each ended, and nothing after.
        int strings = 0;
        for (char c : l->nohyphen)
            strings += c == 0;
        if (strings != d.nohyphenl + 1 || l->nohyphen.back() != 0)
            return nullptr;
        d.nohyphen = l->nohyphen.data();
    }
    const int32_t n = r.i32(), trans = r.i32(), matches = r.i32();
    // Checked before anything is sized from these counts. A transition takes 5 bytes, one for its
    // character and four for its state, so 1000 of them need at least 5000 bytes still unread.
    if (!r.ok || n <= 0 || n > kMaxStates || trans < 0 || matches < 0 ||
        (int64_t) trans * 5 > r.end - r.p || (int64_t) matches > r.end - r.p)
        return nullptr;
    l->states.resize((size_t) n);
    l->trans.resize((size_t) trans);
    l->matches.reserve((size_t) matches + (size_t) n);
    // Holds each match's offset in l->matches, or -1 for none. Pointers are set only after the
    // loop, since an append may still move the buffer.
    std::vector<int> match_len((size_t) n, -1);
    size_t next_trans = 0;
    for (int s = 0; s < n && r.ok; s++) {
        HyphenState &st = l->states[(size_t) s];
        st.fallback_state = r.i32();
        st.num_trans = r.i32();
        int len = r.i32();
        if (!r.ok || st.fallback_state < -1 || st.fallback_state >= n || st.num_trans < 0 ||
            (size_t) st.num_trans > l->trans.size() - next_trans || len < -1 || len > r.end - r.p)
            return nullptr;
        if (len >= 0) {
            size_t at = l->matches.size();
            l->matches.insert(l->matches.end(), r.p, r.p + len);
            l->matches.push_back(0);
            r.p += len;
            // Admitting digits only also rules out a NUL inside the match, which would make strlen
            // below stop short of the stored length.
            for (size_t i = at; i < at + (size_t) len; i++) {
                if (l->matches[i] < '0' || l->matches[i] > '9')
                    return nullptr;
            }
            match_len[(size_t) s] = (int) at; // the offset for now
        }
        st.replindex = (signed char) r.u8();
        st.replcut = (signed char) r.u8();
        st.repl = nullptr;
        // Can be set at once: trans got its full size before the loop and does not move.
        st.trans = st.num_trans ? &l->trans[next_trans] : nullptr;
        for (int t = 0; t < st.num_trans; t++) {
            HyphenTrans &tr = l->trans[next_trans++];
            tr.ch = (char) r.u8();
            tr.new_state = r.i32();
            if (tr.new_state < 0 || tr.new_state >= n)
                return nullptr;
        }
    }
    // The transitions must add up to exactly the announced total. The matches may take up to their
    // total plus one terminator for each state.
    if (!r.ok || next_trans != l->trans.size() || l->matches.size() > (size_t) matches + n)
        return nullptr;
    std::vector<int> depth;
    if (!depths(*l, depth))
        return nullptr;
    for (int s = 0; s < n; s++) {
        HyphenState &st = l->states[(size_t) s];
        // Each fallback from a state other than 0 must lead to a shallower one, so a chain of them
        // cannot circle: from depth 3 it takes at most three steps to reach state 0 or end at -1.
        if (s > 0 && st.fallback_state >= 0 &&
            depth[(size_t) st.fallback_state] >= depth[(size_t) s])
            return nullptr;
        st.match = nullptr;
        if (match_len[(size_t) s] >= 0) {
            st.match = &l->matches[(size_t) match_len[(size_t) s]];
            // A state at depth 3 stands for three characters, which leave at most four places for
            // a digit: before each one and after the last.
            if ((int) strlen(st.match) > depth[(size_t) s] + 1)
                return nullptr;
        }
    }
    d.num_states = n;
    d.states = l->states.data();
    d.nextlevel = nullptr;
    return l;
}

std::shared_ptr<HyphenDict> read_tables(const std::string &file, const Header &identity)
{
    gchar *contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr))
        return nullptr;
    std::unique_ptr<gchar, decltype(&g_free)> hold(contents, g_free);
    Header h;
    if (length < sizeof h)
        return nullptr;
    memcpy(&h, contents, sizeof h);
    const char *payload = contents + sizeof h;
    // The order matters: the payload length is compared with the real one before checksum runs, so
    // the sum never reads past the contents.
    if (memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.size != identity.size ||
        h.mtime_ns != identity.mtime_ns || h.inode != identity.inode ||
        h.payload != length - sizeof h || h.checksum != checksum(payload, h.payload))
        return nullptr;
    auto tables = std::make_shared<Tables>();
    Reader r{payload, payload + h.payload};
    while (true) {
        std::unique_ptr<Level> level = read_level(r);
        if (!level)
            return nullptr;
        if (!tables->levels.empty())
            tables->levels.back()->dict.nextlevel = &level->dict;
        tables->levels.push_back(std::move(level));
        uint8_t more = r.u8();
        if (!r.ok || tables->levels.size() > 8)
            return nullptr;
        if (!more)
            break;
    }
    if (r.p != r.end)
        return nullptr;
    // Points at the first level but shares ownership of the whole Tables, so all levels live as
    // long as the dictionary is in use. The vectors own this memory, so hnj_hyphen_free must not
    // be called on it.
    return std::shared_ptr<HyphenDict>(tables, &tables->levels[0]->dict);
}

int states_of(const HyphenDict *dict)
{
    int64_t n = 0;
    for (const HyphenDict *d = dict; d; d = d->nextlevel)
        n += d->num_states;
    return (int) std::min<int64_t>(n, INT_MAX);
}

} // namespace

std::string hyphen_tables_dir()
{
    gchar *dir = g_build_filename(g_get_user_cache_dir(), "velto", "hyphen", nullptr);
    std::string out = dir;
    g_free(dir);
    return out;
}

std::shared_ptr<HyphenDict> load_hyphen_dictionary(const std::string &path,
                                                   const std::string &tables_dir, int min_states,
                                                   bool *from_tables)
{
    if (from_tables)
        *from_tables = false;
    Header identity{};
    std::string file;
    // The identity is taken before libhyphen reads the file. If the dictionary is replaced in
    // between, the tables are saved under the old identity and the next process refuses them.
    if (!tables_dir.empty() && identity_of(path, &identity)) {
        // Named after the file the path leads to: its links share it.
        char *real = realpath(path.c_str(), nullptr);
        gchar *base = g_path_get_basename(real ? real : path.c_str());
        gchar *name = g_strconcat(base, ".tables", nullptr);
        gchar *full = g_build_filename(tables_dir.c_str(), name, nullptr);
        file = full;
        g_free(full);
        g_free(name);
        g_free(base);
        free(real);
        if (std::shared_ptr<HyphenDict> kept = read_tables(file, identity)) {
            if (from_tables)
                *from_tables = true;
            return kept;
        }
    }
    HyphenDict *d = hnj_hyphen_load(path.c_str());
    if (!d)
        return nullptr;
    // Smaller machines are left to libhyphen each time. The count covers all levels together.
    if (!file.empty() && states_of(d) >= min_states)
        write_tables(d, tables_dir, file, identity);
    return std::shared_ptr<HyphenDict>(d, hnj_hyphen_free);
}

} // namespace velto
