// SPDX-License-Identifier: MIT
// The path field of velto-querymodules' modules file on arbitrary paths.
// The program's own unit is compiled in, its main renamed, so the target
// checks the very quoting functions the program prints with: a reader that
// splits a line at its first blank must get every path back unchanged.
#define main querymodules_main
#include "../querymodules/querymodules.cc"
#undef main

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace {

// GLib's ASCII white space, written out independently: unlike C's
// isspace it leaves out the vertical tab.
bool is_ascii_space(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

[[noreturn]] void fault(const char *what, const std::string &path)
{
    std::fprintf(stderr, "modules quoting: %s (path of %zu bytes)\n", what, path.size());
    std::abort();
}

// Reads the path field back from the start of a modules-file line: a
// quoted field ends at the first unescaped double quote, a plain one at
// the first blank.  Returns false when the line cannot be read.
bool read_path_field(const std::string &line, std::string *path, size_t *end)
{
    path->clear();
    if (line.empty() || line[0] != '"') {
        size_t blank = line.find(' ');
        if (blank == std::string::npos)
            return false;
        *path = line.substr(0, blank);
        *end = blank;
        return true;
    }
    for (size_t i = 1; i < line.size(); i++) {
        char c = line[i];
        if (c == '"') {
            *end = i + 1;
            return true;
        }
        if (c == '\n')
            return false; // a raw line feed would split the record
        if (c == '\\') {
            if (++i == line.size())
                return false;
            switch (line[i]) {
            case 'n': path->push_back('\n'); break;
            case '"': path->push_back('"'); break;
            case '\\': path->push_back('\\'); break;
            default: return false;
            }
        } else {
            path->push_back(c);
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A path is a C string: it ends at the first NUL.
    std::string path(reinterpret_cast<const char *>(data), size);
    path.resize(std::strlen(path.c_str()));

    bool special = false;
    for (unsigned char c : path)
        special = special || c == '"' || c == '\\' || is_ascii_space(c);
    gboolean quoted = string_needs_escape(path.c_str());
    if (bool(quoted) != special)
        fault("string_needs_escape disagrees with the quoting rule", path);

    std::string line;
    if (quoted) {
        char *escaped = escape_string(path.c_str());
        line = std::string("\"") + escaped + "\"";
        g_free(escaped);
    } else {
        line = path;
    }
    line += " Id EngineKind RenderKind\n";

    if (line.find('\n') != line.size() - 1)
        fault("the path field holds a raw line feed", path);

    std::string read;
    size_t end = 0;
    if (!read_path_field(line, &read, &end))
        fault("the path field cannot be read back", path);
    if (read != path)
        fault("the path field reads back as another path", path);
    if (line.compare(end, std::string::npos, " Id EngineKind RenderKind\n") != 0)
        fault("the fields after the path are shifted", path);
    return 0;
}
