// SPDX-License-Identifier: MIT
// Loading libhyphen dictionaries.  libhyphen builds a dictionary's state
// machine from its patterns whenever it loads one; for the German
// dictionary, whose compound level holds some 70 000 patterns, that takes
// over a second of CPU (its table of states has a fixed number of buckets,
// so every look-up walks a long chain).  What it builds is plain data in
// the public structures of hyphen.h, so a large dictionary's machine is
// written to a file once and read back by later processes in a few
// milliseconds.
//
// The file lives in the user's cache, where other programs of the user's
// and, through a careless link or mode, other users may write; libhyphen
// trusts its tables completely.  So the folders are the user's own and
// private (not links, not writable by others), an entry is opened without
// following links and read only if it is a regular file of the user's no
// larger than its dictionary can make, and reading proves everything
// libhyphen relies on: a checksum, the dictionary file's size, time and
// inode, every index in range, transitions that form a tree, fallbacks
// that lead strictly toward the root, matches that fit before the word's
// start, no empty forbidden sequence.  Anything amiss sends the load back
// to libhyphen, whose tables then replace the entry.  Machines with
// replacements (non-standard hyphenation) are not kept.
#include "text/dictionary-tables.hh"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velto {

namespace {

constexpr char kMagic[8] = {'V', 'H', 'Y', 'P', 'H', 'T', 'B', '2'};
constexpr int kMaxStates = 1 << 24;
constexpr int kMaxLevels = 8;

struct Header {
    char magic[8];
    int64_t size, mtime_ns; // of the dictionary file
    uint64_t inode;
    uint64_t payload, checksum;
};

// The most bytes a kept file of a dictionary of dictionary_size bytes
// takes: each byte of a pattern makes at most one state (12 bytes, 5 for
// the transition into it, a match digit), libhyphen adds a few patterns of
// its own, and the forbidden sequences are copied from the file.
uint64_t kept_size_bound(int64_t dictionary_size)
{
    return 65536 + 24 * (uint64_t) std::max<int64_t>(dictionary_size, 0);
}

bool identity_of(const std::string &path, Header *h)
{
    GStatBuf st;
    if (g_stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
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

// A file descriptor closed when it goes.
struct Fd {
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A descriptor of the folder name in the folder dir, made with mode 0700
// when create and missing; -1 unless it is a folder (not a link) of this
// user's that no one else may write in.
int open_private_dir(int dir, const char *name, bool create)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = openat(dir, name, flags);
    if (fd < 0 && errno == ENOENT && create) {
        if (mkdirat(dir, name, 0700) != 0 && errno != EEXIST)
            return -1;
        fd = openat(dir, name, flags);
    }
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A descriptor of cache_dir/velto/hyphen, as open_private_dir gives it;
// cache_dir itself (often a link to a larger disk) is the user's choice.
int open_tables_dir(const std::string &cache_dir, bool create)
{
    if (create)
        g_mkdir_with_parents(cache_dir.c_str(), 0700);
    Fd root(open(cache_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.fd < 0)
        return -1;
    Fd velto(open_private_dir(root.fd, "velto", create));
    if (velto.fd < 0)
        return -1;
    return open_private_dir(velto.fd, "hyphen", create);
}

bool write_all(int fd, const char *p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= (size_t) w;
    }
    return true;
}

bool read_all(int fd, char *p, size_t n)
{
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= (size_t) r;
    }
    return true;
}

// ------------------------------------------------------------- writing

// Every byte written comes from a value set here or from a string up to
// its end: libhyphen leaves fields it does not use (the replacement
// positions of ordinary states, the character set's name past its end)
// uninitialised, and two builds of one dictionary give the same file.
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

bool write_level(const HyphenDict *d, Writer &w)
{
    if (d->num_states <= 0 || d->num_states > kMaxStates || d->nohyphenl < 0)
        return false;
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
    char cset[sizeof d->cset] = {};
    memcpy(cset, d->cset, strnlen(d->cset, sizeof cset - 1));
    w.bytes(cset, sizeof cset);
    w.i32(d->utf8 ? 1 : 0);
    if (d->nohyphen) {
        size_t n = nohyphen_bytes(d);
        w.i32(d->nohyphenl);
        w.i32((int32_t) n);
        w.bytes(d->nohyphen, n);
    } else {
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
        int len = st.match ? (int) strlen(st.match) : -1;
        w.i32(len);
        if (len > 0)
            w.bytes(st.match, (size_t) len);
        for (int t = 0; t < st.num_trans; t++) {
            w.u8((uint8_t) st.trans[t].ch);
            w.i32(st.trans[t].new_state);
        }
    }
    return true;
}

void write_tables(const HyphenDict *dict, const std::string &cache_dir, const std::string &name,
                  const Header &identity)
{
    Writer w;
    w.out.resize(sizeof(Header));
    for (const HyphenDict *d = dict; d; d = d->nextlevel) {
        if (!write_level(d, w))
            return;
        w.u8(d->nextlevel ? 1 : 0);
    }
    Header h = identity;
    memcpy(h.magic, kMagic, sizeof kMagic);
    h.payload = w.out.size() - sizeof(Header);
    h.checksum = checksum(w.out.data() + sizeof(Header), h.payload);
    memcpy(&w.out[0], &h, sizeof h);

    Fd dir(open_tables_dir(cache_dir, true));
    if (dir.fd < 0)
        return;
    // A new file beside the entry, renamed over it once it is whole and on
    // the disk: a reader sees the old file or the new one, and the rename
    // replaces whatever the entry was (a link is replaced, not followed).
    for (int attempt = 0; attempt < 8; attempt++) {
        gchar *temp =
            g_strdup_printf("%s.%d-%08x.tmp", name.c_str(), (int) getpid(), g_random_int());
        int fd = openat(dir.fd, temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            g_free(temp);
            if (errno == EEXIST)
                continue;
            return;
        }
        bool ok = write_all(fd, w.out.data(), w.out.size()) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (ok && renameat(dir.fd, temp, dir.fd, name.c_str()) == 0)
            fsync(dir.fd);
        else
            unlinkat(dir.fd, temp, 0);
        g_free(temp);
        return;
    }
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
// transitions), which must form a tree over all the states, and whether
// its path starts with the '.' that libhyphen puts before a word; false if
// they do not form a tree.
bool depths(const Level &l, std::vector<int> &depth, std::vector<bool> &dotted)
{
    const int n = (int) l.states.size();
    depth.assign((size_t) n, -1);
    dotted.assign((size_t) n, false);
    std::vector<int> queue{0};
    depth[0] = 0;
    for (size_t q = 0; q < queue.size(); q++) {
        const int from = queue[q];
        const HyphenState &st = l.states[(size_t) from];
        for (int t = 0; t < st.num_trans; t++) {
            int to = st.trans[t].new_state;
            if (depth[(size_t) to] >= 0)
                return false;
            depth[(size_t) to] = depth[(size_t) from] + 1;
            dotted[(size_t) to] = from == 0 ? st.trans[t].ch == '.' : dotted[(size_t) from];
            queue.push_back(to);
        }
    }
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
    d.cset[sizeof d.cset - 1] = 0;
    d.utf8 = r.i32();
    d.nohyphenl = r.i32();
    int32_t nohyphen = r.i32();
    if (!r.ok)
        return nullptr;
    if (nohyphen >= 0) {
        if (nohyphen > r.end - r.p || d.nohyphenl < 0 || d.nohyphenl >= nohyphen)
            return nullptr;
        l->nohyphen.resize((size_t) nohyphen);
        r.take(l->nohyphen.data(), (size_t) nohyphen);
        // nohyphenl + 1 strings, each ended, none empty (libhyphen looks
        // for each in the word, and an empty one matches past its end), and
        // nothing after.
        int strings = 0;
        for (size_t i = 0; i < l->nohyphen.size(); i++) {
            if (l->nohyphen[i] != 0)
                continue;
            if (i == 0 || l->nohyphen[i - 1] == 0)
                return nullptr;
            strings++;
        }
        if (strings != d.nohyphenl + 1 || l->nohyphen.back() != 0)
            return nullptr;
        d.nohyphen = l->nohyphen.data();
    }
    const int32_t n = r.i32(), trans = r.i32(), matches = r.i32();
    if (!r.ok || n <= 0 || n > kMaxStates || trans < 0 || matches < 0 ||
        (int64_t) trans * 5 > r.end - r.p || (int64_t) matches > r.end - r.p ||
        (int64_t) n * 12 > r.end - r.p)
        return nullptr;
    l->states.resize((size_t) n);
    l->trans.resize((size_t) trans);
    l->matches.reserve((size_t) matches + (size_t) n);
    std::vector<int> match_at((size_t) n, -1);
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
            if (at + (size_t) len + 1 > (size_t) matches + (size_t) n)
                return nullptr;
            l->matches.insert(l->matches.end(), r.p, r.p + len);
            l->matches.push_back(0);
            r.p += len;
            for (size_t i = at; i < at + (size_t) len; i++) {
                if (l->matches[i] < '0' || l->matches[i] > '9')
                    return nullptr;
            }
            match_at[(size_t) s] = (int) at;
        }
        st.replindex = 0;
        st.replcut = 0;
        st.repl = nullptr;
        st.trans = st.num_trans ? &l->trans[next_trans] : nullptr;
        for (int t = 0; t < st.num_trans; t++) {
            HyphenTrans &tr = l->trans[next_trans++];
            tr.ch = (char) r.u8();
            tr.new_state = r.i32();
            if (tr.new_state < 0 || tr.new_state >= n)
                return nullptr;
        }
    }
    if (!r.ok || next_trans != l->trans.size())
        return nullptr;
    std::vector<int> depth;
    std::vector<bool> dotted;
    if (!depths(*l, depth, dotted))
        return nullptr;
    // libhyphen follows fallbacks until a state has a transition for the
    // next character, and at -1 starts again from the root with the
    // character after: the root must end that chain, and every other
    // state fall back to a state nearer the root.  Then the state reached
    // at each character of ".word." is at most one deeper than the
    // characters read, and exactly that deep only along the path from the
    // leading '.', so a match (which lands on the characters of the state's
    // path and the place before them) is at most one longer than its
    // state's depth, and no longer than it on such a path.
    if (l->states[0].fallback_state != -1)
        return nullptr;
    for (int s = 0; s < n; s++) {
        HyphenState &st = l->states[(size_t) s];
        if (s > 0 && st.fallback_state >= 0 &&
            depth[(size_t) st.fallback_state] >= depth[(size_t) s])
            return nullptr;
        st.match = nullptr;
        if (match_at[(size_t) s] >= 0) {
            st.match = &l->matches[(size_t) match_at[(size_t) s]];
            int longest = depth[(size_t) s] + (dotted[(size_t) s] ? 0 : 1);
            if ((int) strlen(st.match) > longest)
                return nullptr;
        }
    }
    d.num_states = n;
    d.states = l->states.data();
    d.nextlevel = nullptr;
    return l;
}

std::shared_ptr<HyphenDict> read_tables(int dir, const std::string &name, const Header &identity)
{
    // Not blocking: a FIFO put in the entry's place must not hang us.
    Fd fd(openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        st.st_size < (off_t) sizeof(Header) ||
        (uint64_t) st.st_size > kept_size_bound(identity.size))
        return nullptr;
    std::vector<char> contents((size_t) st.st_size);
    if (!read_all(fd.fd, contents.data(), contents.size()))
        return nullptr;
    Header h;
    memcpy(&h, contents.data(), sizeof h);
    const char *payload = contents.data() + sizeof h;
    if (memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.size != identity.size ||
        h.mtime_ns != identity.mtime_ns || h.inode != identity.inode ||
        h.payload != contents.size() - sizeof h || h.checksum != checksum(payload, h.payload))
        return nullptr;
    return parse_hyphen_tables(payload, h.payload);
}

} // namespace

std::shared_ptr<HyphenDict> parse_hyphen_tables(const char *payload, size_t size)
{
    if (!payload)
        return nullptr;
    auto tables = std::make_shared<Tables>();
    Reader r{payload, payload + size};
    while (true) {
        std::unique_ptr<Level> level = read_level(r);
        if (!level)
            return nullptr;
        if (!tables->levels.empty())
            tables->levels.back()->dict.nextlevel = &level->dict;
        tables->levels.push_back(std::move(level));
        uint8_t more = r.u8();
        if (!r.ok || more > 1 || (more && (int) tables->levels.size() >= kMaxLevels))
            return nullptr;
        if (!more)
            break;
    }
    if (r.p != r.end)
        return nullptr;
    return std::shared_ptr<HyphenDict>(tables, &tables->levels[0]->dict);
}

std::string hyphen_cache_dir()
{
    return g_get_user_cache_dir();
}

std::shared_ptr<HyphenDict> load_hyphen_dictionary(const std::string &path,
                                                   const std::string &cache_dir, size_t min_bytes,
                                                   bool *from_tables)
{
    if (from_tables)
        *from_tables = false;
    Header identity{};
    std::string name;
    if (!cache_dir.empty() && identity_of(path, &identity) &&
        (uint64_t) identity.size >= (uint64_t) min_bytes) {
        // Named after the file the path leads to: its links share it.
        char *real = realpath(path.c_str(), nullptr);
        gchar *base = g_path_get_basename(real ? real : path.c_str());
        name = std::string(base) + ".tables";
        g_free(base);
        free(real);
        Fd dir(open_tables_dir(cache_dir, false));
        if (dir.fd >= 0) {
            if (std::shared_ptr<HyphenDict> kept = read_tables(dir.fd, name, identity)) {
                if (from_tables)
                    *from_tables = true;
                return kept;
            }
        }
    }
    HyphenDict *d = hnj_hyphen_load(path.c_str());
    if (!d)
        return nullptr;
    if (!name.empty())
        write_tables(d, cache_dir, name, identity);
    return std::shared_ptr<HyphenDict>(d, hnj_hyphen_free);
}

} // namespace velto
