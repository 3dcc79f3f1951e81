// SPDX-License-Identifier: MIT
// Costs that must grow linearly with what a caller hands over: font files
// added to one map (each a path of its own to the same small font), and
// tab stops of a layout whose paragraph holds 3,000 tabs.  Google
// Benchmark fits the growth (the BigO rows).
#include <velto/velto-ft2.h>
#include <velto/velto.h>

#include <benchmark/benchmark.h>
#include <glib/gstdio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A small font every test machine has; DejaVu Sans where it is missing.
const char *font_file()
{
    static const char *const candidates[] = {
        "/usr/share/fonts/truetype/noto/NotoSansNabataean-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char *c : candidates)
        if (g_file_test(c, G_FILE_TEST_IS_REGULAR))
            return c;
    return candidates[1];
}

// n links to the font, in a folder of their own, made once.
struct FontLinks {
    char *dir = nullptr;
    std::vector<std::string> paths;

    explicit FontLinks(int n)
    {
        dir = g_dir_make_tmp("velto-bench-fonts-XXXXXX", nullptr);
        for (int i = 0; i < n; i++) {
            std::string path = std::string(dir) + "/font-" + std::to_string(i) + ".ttf";
            if (symlink(font_file(), path.c_str()) == 0)
                paths.push_back(path);
        }
    }
    ~FontLinks()
    {
        for (const std::string &p : paths)
            g_unlink(p.c_str());
        g_rmdir(dir);
        g_free(dir);
    }
};

void BM_AddFontFiles(benchmark::State &state)
{
    const int n = (int) state.range(0);
    FontLinks links(n);
    for (auto _ : state) {
        VeltoFontMap *map = velto_ft2_font_map_new();
        for (const std::string &p : links.paths)
            if (!velto_font_map_add_font_file(map, p.c_str(), 0, nullptr, nullptr))
                state.SkipWithError("a font file was refused");
        g_object_unref(map);
    }
    state.SetComplexityN(n);
    state.counters["files/s"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AddFontFiles)
    ->Arg(125)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_TabStops(benchmark::State &state)
{
    const int n = (int) state.range(0);
    constexpr int kTabs = 3000;
    std::string text;
    for (int i = 0; i < kTabs; i++)
        text += "ab\t";
    // The stops spread over 64,000 pixels, wider than the paragraph, so
    // that the tabs land on stops all through the array.
    VeltoTabArray *tabs = velto_tab_array_new(n, FALSE);
    const int64_t span = 64000LL * VELTO_SCALE;
    for (int i = 0; i < n; i++)
        velto_tab_array_set_tab(tabs, i, VELTO_TAB_LEFT, int(8 * VELTO_SCALE + span * i / n));
    VeltoFontMap *map = velto_ft2_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    for (auto _ : state) {
        VeltoLayout *layout = velto_layout_new(context);
        velto_layout_set_tabs(layout, tabs);
        velto_layout_set_text(layout, text.c_str(), (int) text.size());
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        benchmark::DoNotOptimize(logical);
        g_object_unref(layout);
    }
    state.SetComplexityN(n);
    g_object_unref(context);
    g_object_unref(map);
    velto_tab_array_free(tabs);
}
BENCHMARK(BM_TabStops)
    ->RangeMultiplier(2)
    ->Range(1 << 17, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
