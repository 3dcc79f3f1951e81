// SPDX-License-Identifier: MIT
// Memory of long texts: 1 MB and 4 MB of English prose laid out as one
// paragraph and as 1,000 paragraphs, wrapped at 400 points and unwrapped.
// For each case the resident memory before the layout (fonts loaded, the
// text made), with the layout alive once its extents are known, the peak
// while it was made, and after it is freed and malloc_trim(0) gave back
// what the allocator could.  Each case runs in a fresh child process (this
// program again, with --case N), so a peak is that case's alone.  A plain
// program that prints a Markdown table, in megabytes (2^20 bytes).
#include <velto/velto-cairo.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kFont[] = "DejaVu Sans 12";
const double kDpi = 96.0;
const int kWidth = int(400.0 * kDpi / 72.0 * VELTO_SCALE); // 400 points in layout units

const char *const kSentences[] = {
    "The old lighthouse keeper climbed the spiral stairs every evening at dusk. ",
    "Nobody in the village remembered when the lamp had last failed to shine. ",
    "Ships passing the headland would sound their horns, and he would wave back. ",
    "In winter the storms came in from the west and rattled the iron railings. ",
    "He kept a journal of every vessel, its flag, its cargo and the weather. ",
    "His granddaughter, who visited each summer, read the pages aloud to him. ",
    "They laughed at the spelling of the early years and the drawings of whales. ",
    "When the automatic beacon was finally installed, he kept climbing anyway. ",
};

struct Case {
    const char *name;
    size_t bytes;
    int paragraphs;
    bool wrapped;
};

const Case kCases[] = {
    {"1 MB, one paragraph", 1 << 20, 1, true},  {"1 MB, 1,000 paragraphs", 1 << 20, 1000, true},
    {"4 MB, one paragraph", 4 << 20, 1, true},  {"4 MB, 1,000 paragraphs", 4 << 20, 1000, true},
    {"1 MB, one paragraph", 1 << 20, 1, false}, {"1 MB, 1,000 paragraphs", 1 << 20, 1000, false},
    {"4 MB, one paragraph", 4 << 20, 1, false}, {"4 MB, 1,000 paragraphs", 4 << 20, 1000, false},
};

// Sentences in a fixed pseudo-random order, a newline every bytes /
// paragraphs bytes (at a sentence's end), cut to the size.
std::string make_text(size_t bytes, int paragraphs)
{
    const size_t n_sentences = sizeof kSentences / sizeof kSentences[0];
    const size_t per_paragraph = bytes / size_t(paragraphs);
    std::string text;
    text.reserve(bytes + 128);
    uint32_t state = 12345;
    size_t paragraph_start = 0;
    int made = 1;
    while (text.size() < bytes) {
        state = state * 1103515245u + 12345u;
        text += kSentences[(state >> 16) % n_sentences];
        if (made < paragraphs && text.size() - paragraph_start >= per_paragraph) {
            text.back() = '\n';
            paragraph_start = text.size();
            made++;
        }
    }
    text.resize(bytes);
    return text;
}

double megabytes(long pages)
{
    return double(pages) * double(sysconf(_SC_PAGESIZE)) / double(1 << 20);
}

double resident_mb()
{
    long size = 0, resident = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    if (fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = 0;
    fclose(f);
    return megabytes(resident);
}

// VmHWM, the peak resident size (since the last reset).
double peak_mb()
{
    FILE *f = fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    double kb = 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmHWM:", 6) == 0)
            kb = atof(line + 6);
    fclose(f);
    return kb / 1024.0;
}

void reset_peak()
{
    FILE *f = fopen("/proc/self/clear_refs", "w");
    if (f) {
        fputs("5", f);
        fclose(f);
    }
}

VeltoLayout *make_layout(VeltoContext *context, const VeltoFontDescription *desc,
                         const std::string &text, bool wrapped)
{
    VeltoLayout *layout = velto_layout_new(context);
    velto_layout_set_font_description(layout, desc);
    if (wrapped)
        velto_layout_set_width(layout, kWidth);
    velto_layout_set_text(layout, text.data(), int(text.size()));
    VeltoRectangle ink, logical;
    velto_layout_get_extents(layout, &ink, &logical);
    return layout;
}

// One case in this process: prints "before alive peak after seconds".
int run_case(const Case &c)
{
    VeltoFontMap *map = velto_cairo_font_map_new();
    velto_cairo_font_map_set_resolution(map, kDpi);
    VeltoContext *context = velto_font_map_create_context(map);
    velto_context_set_language(context, velto_language_from_string("en"));
    VeltoFontDescription *desc = velto_font_description_from_string(kFont);
    // The fonts are loaded and the caches warm before the first figure.
    g_object_unref(make_layout(context, desc, make_text(4096, 1), true));
    std::string text = make_text(c.bytes, c.paragraphs);
    malloc_trim(0);
    const double before = resident_mb();
    reset_peak();
    auto start = std::chrono::steady_clock::now();
    VeltoLayout *layout = make_layout(context, desc, text, c.wrapped);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double alive = resident_mb();
    const double peak = std::max(peak_mb(), alive);
    g_object_unref(layout);
    malloc_trim(0);
    const double after = resident_mb();
    printf("%.1f %.1f %.1f %.1f %.2f\n", before, alive, peak, after, seconds);
    velto_font_description_free(desc);
    g_object_unref(context);
    g_object_unref(map);
    return 0;
}

bool run_child(const char *self, int index, double figures[5])
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::string arg = std::to_string(index);
        execl(self, self, "--case", arg.c_str(), (char *) nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           sscanf(out.c_str(), "%lf %lf %lf %lf %lf", &figures[0], &figures[1], &figures[2],
                  &figures[3], &figures[4]) == 5;
}

} // namespace

int main(int argc, char **argv)
{
    const int n_cases = int(sizeof kCases / sizeof kCases[0]);
    std::vector<int> chosen;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--case") == 0 && i + 1 < argc) {
            int index = atoi(argv[++i]);
            if (index < 0 || index >= n_cases)
                return 2;
            return run_case(kCases[index]);
        }
        // --only N runs that case alone in a child (others, such as
        // run.sh's --benchmark_min_time, are ignored).
        if (strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            chosen.push_back(atoi(argv[++i]));
    }
    if (chosen.empty())
        for (int i = 0; i < n_cases; i++)
            chosen.push_back(i);

    printf("Resident memory in MB: before the layout, with it alive (extents known), the peak\n"
           "while it was made, after it was freed and malloc_trim(0); held = alive - before,\n"
           "kept = after - before.\n\n");
    printf("| text | width | before | alive | peak | after | held | kept | seconds |\n");
    printf("|---|---|---|---|---|---|---|---|---|\n");
    int status = 0;
    for (int index : chosen) {
        if (index < 0 || index >= n_cases)
            continue;
        const Case &c = kCases[index];
        double f[5];
        if (!run_child("/proc/self/exe", index, f)) {
            printf("| %s | %s | failed |\n", c.name, c.wrapped ? "400 pt" : "none");
            status = 1;
            continue;
        }
        printf("| %s | %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f | %.2f |\n", c.name,
               c.wrapped ? "400 pt" : "none", f[0], f[1], f[2], f[3], f[1] - f[0], f[3] - f[0],
               f[4]);
        fflush(stdout);
    }
    return status;
}
