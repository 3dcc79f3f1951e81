// SPDX-License-Identifier: MIT
// Scaling with threads: short mixed-script markup layouts (Latin, Arabic,
// Han, varied sizes), laid out alone, laid out and drawn into a cairo
// image surface per thread, or also encoded as PNG (cairo's writer, into
// memory, as a batch of label pictures does), by 1, 2, 4 and 8 threads, with one font map
// shared by all threads or one map per thread.  Prints layouts per second
// and the speed-up over one thread, and layouts per second of CPU time
// (user and system): where that stays flat as threads are added, nothing
// serializes them and the speed-up is what the free cores allow.  On a
// virtual machine the last column, the share of the machine's CPU time
// the host took for others while the threads ran (steal in /proc/stat),
// tells how many cores there really were.  A plain
// program (not Google Benchmark): the threads and their clocks are the
// measurement.
//
//   bench-threads [--layouts N] [--repetitions R] [--map shared|own]
//                 [--work layout|draw|png] [--threads T] [--keep-heap]
//     N layouts per thread (default 10000); each figure the median of R
//     runs (default 3; a shared machine's load comes and goes); only the
//     shared map or only maps of their own, only layout, only layout +
//     draw or only layout + draw + PNG (default all three); only T threads
//     (default 1, 2, 4 and 8; for a profiler); --keep-heap keeps freed
//     memory in the allocator's heaps, as velto-view --batch does (a
//     freed image or zlib state unmapped or trimmed makes the kernel stop
//     every thread of the process)
#include <velto/velto.h>
#include <velto/velto-cairo.h>

#include <cairo.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const texts[] = {
    "<span size=\"%d\">Hello world</span> \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
    "\xe6\x97\xa5\xe6\x9c\xac",
    "<b>Bold</b> and <i>italic</i> <span size=\"%d\">text</span> \xe4\xb8\xad\xe6\x96\x87",
    "<span size=\"%d\" "
    "foreground=\"#a03000\">\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85</span> office",
    "The quick brown fox <span size=\"%d\">jumps</span> over the lazy dog.",
};
// A handful of sizes, as an application's few styles would use.
const int sizes[] = {10 * 1024, 12 * 1024, 14 * 1024, 20 * 1024};

enum class Work {
    layout,
    draw,
    png
};

const char *work_name(Work w)
{
    return w == Work::layout ? "layout" : w == Work::draw ? "layout+draw" : "layout+draw+png";
}

struct Job {
    VeltoFontMap *map; // NULL: the thread makes its own
    Work what;
    int layouts;
    std::barrier<> *start; // every thread waits here once its caches are warm
};

// A PNG stream that keeps nothing: the encoding is what is measured.
cairo_status_t count_bytes(void *closure, const unsigned char *data, unsigned int length)
{
    *static_cast<size_t *>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

void lay_out(VeltoContext *context, cairo_t *cr, Work what, int layouts)
{
    size_t png_bytes = 0;
    bool draw = what != Work::layout;
    char markup[512];
    for (int i = 0; i < layouts; i++) {
        snprintf(markup, sizeof markup, texts[i % 4], sizes[(i / 4) % 4]);
        VeltoLayout *layout = velto_layout_new(context);
        velto_layout_set_markup(layout, markup, -1);
        if (draw) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_move_to(cr, 2, 2);
            velto_cairo_show_layout(cr, layout);
            if (what == Work::png)
                cairo_surface_write_to_png_stream(cairo_get_target(cr), count_bytes, &png_bytes);
        } else {
            VeltoRectangle logical;
            velto_layout_get_extents(layout, nullptr, &logical);
        }
        g_object_unref(layout);
    }
}

void work(Job job)
{
    VeltoFontMap *map =
        job.map ? static_cast<VeltoFontMap *>(g_object_ref(job.map)) : velto_cairo_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 60);
    cairo_t *cr = cairo_create(surface);
    // Warm caches, as a long-running program has them.
    lay_out(context, cr, job.what, 64);
    job.start->arrive_and_wait();
    lay_out(context, cr, job.what, job.layouts);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    g_object_unref(context);
    g_object_unref(map);
}

double cpu_seconds()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The machine's CPU time so far, all of it and what the host stole, in
// clock ticks; zeros where /proc/stat cannot be read.
struct MachineTime {
    unsigned long long total = 0, steal = 0;
};

MachineTime machine_time()
{
    MachineTime t;
    FILE *f = fopen("/proc/stat", "r");
    if (!f)
        return t;
    unsigned long long v[8] = {};
    if (fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3], &v[4],
               &v[5], &v[6], &v[7]) == 8) {
        for (unsigned long long x : v)
            t.total += x;
        t.steal = v[7];
    }
    fclose(f);
    return t;
}

struct Rate {
    double wall, cpu; // layouts per second of wall time, of CPU time
    double stolen;    // share of the machine's time stolen meanwhile, 0 to 1
};

Rate run(int threads, bool shared, Work what, int layouts)
{
    VeltoFontMap *map = shared ? velto_cairo_font_map_new() : nullptr;
    std::barrier<> ready(threads + 1);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back(work, Job{map, what, layouts, &ready});
    ready.arrive_and_wait();
    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    MachineTime machine_start = machine_time();
    for (auto &t : pool)
        t.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = cpu_seconds() - cpu_start;
    MachineTime machine_end = machine_time();
    if (map)
        g_object_unref(map);
    unsigned long long total = machine_end.total - machine_start.total;
    double stolen = total ? double(machine_end.steal - machine_start.steal) / total : 0;
    return {threads * layouts / seconds, threads * layouts / cpu, stolen};
}

// The median of repetitions runs, by wall rate.
Rate median_run(int repetitions, int threads, bool shared, Work what, int layouts)
{
    std::vector<Rate> rates;
    for (int r = 0; r < repetitions; r++)
        rates.push_back(run(threads, shared, what, layouts));
    std::sort(rates.begin(), rates.end(),
              [](const Rate &a, const Rate &b) { return a.wall < b.wall; });
    return rates[rates.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int layouts = 10000;
    int repetitions = 3;
    bool want_shared = true, want_own = true;
    bool want[3] = {true, true, true}; // by Work
    int only_threads = 0;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--layouts") == 0 && i + 1 < argc)
            layouts = std::max(1, atoi(argv[++i]));
        else if (strcmp(argv[i], "--repetitions") == 0 && i + 1 < argc)
            repetitions = std::max(1, atoi(argv[++i]));
        else if (strcmp(argv[i], "--map") == 0 && i + 1 < argc) {
            i++;
            want_shared = strcmp(argv[i], "own") != 0;
            want_own = strcmp(argv[i], "shared") != 0;
        } else if (strcmp(argv[i], "--work") == 0 && i + 1 < argc) {
            i++;
            want[0] = strcmp(argv[i], "layout") == 0;
            want[1] = strcmp(argv[i], "draw") == 0;
            want[2] = strcmp(argv[i], "png") == 0;
        } else if (strcmp(argv[i], "--keep-heap") == 0) {
            mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
            mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
        } else if (strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            only_threads = std::max(1, atoi(argv[++i]));
        }
        // Google Benchmark options (bench/run.sh passes them to every program) do not apply.
    }
    printf("%-16s %-10s %8s %14s %8s %16s %8s\n", "work", "font map", "threads", "layouts/s",
           "scaling", "layouts/CPU s", "stolen");
    for (Work what : {Work::layout, Work::draw, Work::png}) {
        if (!want[static_cast<int>(what)])
            continue;
        for (bool shared : {true, false}) {
            if (shared ? !want_shared : !want_own)
                continue;
            double one = 0;
            for (int threads : {1, 2, 4, 8}) {
                if (only_threads)
                    threads = only_threads;
                Rate rate = median_run(repetitions, threads, shared, what, layouts);
                if (threads == 1)
                    one = rate.wall;
                char scaling[16] = "-"; // no one-thread run to compare with
                if (one > 0)
                    snprintf(scaling, sizeof scaling, "%.2f", rate.wall / one);
                printf("%-16s %-10s %8d %14.0f %8s %16.0f %7.0f%%\n", work_name(what),
                       shared ? "shared" : "per thread", threads, rate.wall, scaling, rate.cpu,
                       rate.stolen * 100);
                fflush(stdout);
                if (only_threads)
                    break;
            }
        }
    }
    return 0;
}
