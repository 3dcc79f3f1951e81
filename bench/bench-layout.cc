// SPDX-License-Identifier: MIT
// Layout throughput: building and measuring layouts of mixed text (Latin,
// Arabic, CJK) of growing size, unwrapped, wrapped and ellipsized, and of
// text in one script, wrapped.  The
// bytes-per-second figure must stay flat as the size grows.
#include <velto/velto.h>
#include <velto/velto-ft2.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string mixed_text(size_t bytes)
{
    static const char *const pieces[] = {
        "The quick brown fox jumps over the lazy dog. ",
        "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 "
        "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85 ",
        "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe4\xbd\x93\xe5\x9b\x9e\xe9\x80\x80 ",
        "office waffle 12345 ",
    };
    std::string text;
    for (size_t i = 0; text.size() < bytes; i++)
        text += pieces[i % 4];
    text.resize(bytes);
    // Cut back to a character boundary.
    while (!text.empty() && ((unsigned char) text.back() & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty() && (unsigned char) text.back() >= 0xC0)
        text.pop_back();
    return text;
}

enum Mode {
    Unwrapped,
    Wrap400,
    Wrap40,
    Ellipsized
};

// Builds and measures a layout of text per iteration, in DejaVu Sans 12.
void measure_layouts(benchmark::State &state, const std::string &text, Mode mode)
{
    VeltoFontMap *map = velto_ft2_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 12");
    for (auto _ : state) {
        VeltoLayout *layout = velto_layout_new(context);
        velto_layout_set_font_description(layout, desc);
        if (mode == Wrap400 || mode == Ellipsized)
            velto_layout_set_width(layout, 400 * VELTO_SCALE);
        if (mode == Wrap40)
            velto_layout_set_width(layout, 40 * VELTO_SCALE);
        if (mode == Ellipsized)
            velto_layout_set_ellipsize(layout, VELTO_ELLIPSIZE_END);
        velto_layout_set_text(layout, text.data(), (int) text.size());
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        benchmark::DoNotOptimize(logical);
        g_object_unref(layout);
    }
    state.SetBytesProcessed((int64_t) state.iterations() * (int64_t) text.size());
    velto_font_description_free(desc);
    g_object_unref(context);
    g_object_unref(map);
}

void BM_Layout(benchmark::State &state)
{
    measure_layouts(state, mixed_text((size_t) state.range(0)), (Mode) state.range(1));
}

// One paragraph of a single script and font: a single item that every
// line cuts a piece from.
void BM_LayoutOneScript(benchmark::State &state)
{
    const size_t bytes = (size_t) state.range(0);
    std::string text;
    while (text.size() < bytes)
        text += "The quick brown fox jumps over the lazy dog. ";
    text.resize(bytes);
    measure_layouts(state, text, Wrap400);
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (int mode : {Unwrapped, Wrap400, Wrap40, Ellipsized})
        for (int bytes : {1 << 10, 10 << 10, 100 << 10, 1 << 20})
            b->Args({bytes, mode});
    b->ArgNames({"bytes", "mode"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Layout)->Apply(sizes);
BENCHMARK(BM_LayoutOneScript)
    ->Arg(10 << 10)
    ->Arg(100 << 10)
    ->Arg(1 << 20)
    ->ArgName("bytes")
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
