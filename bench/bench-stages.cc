// SPDX-License-Identifier: MIT
// The cost of each stage of the pipeline on its own: break analysis,
// shaping, the whole layout, drawing with cairo and with FreeType, and PNG
// encoding, on English prose, Arabic prose and mixed CJK and Latin text
// from 1 KB to 1 MB, wrapped at 400 points.  Bytes per second are
// reported, so a stage whose rate falls with the text size is not linear.
//
// Images are at most kMaxRows high (cairo's largest surface); the lines
// below are clipped, and the "drawn" counter says which share of the
// layout's height the image holds.
#include "fonts/fonts.hh"

#include <velto/velto-cairo.h>
#include <velto/velto-ft2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kFont[] = "DejaVu Sans 12";
const double kDpi = 96.0;
const int kWidth = int(400.0 * kDpi / 72.0 * VELTO_SCALE); // 400 points in layout units
const int kMaxRows = 32767;
const int kSentencesPerParagraph = 8;

struct Corpus {
    const char *name;
    const char *language;
    int bidi_level;
    std::vector<const char *> sentences;
};

const Corpus kCorpora[] = {
    {"english",
     "en",
     0,
     {"The old lighthouse keeper climbed the spiral stairs every evening at dusk. ",
      "Nobody in the village remembered when the lamp had last failed to shine. ",
      "Ships passing the headland would sound their horns, and he would wave back. ",
      "In winter the storms came in from the west and rattled the iron railings. ",
      "He kept a journal of every vessel, its flag, its cargo and the weather. ",
      "His granddaughter, who visited each summer, read the pages aloud to him. ",
      "They laughed at the spelling of the early years and the drawings of whales. ",
      "When the automatic beacon was finally installed, he kept climbing anyway. "}},
    {"arabic",
     "ar",
     1,
     {"كان الجو جميلا في ذلك الصباح، وخرج الأطفال إلى الحديقة ليلعبوا تحت الأشجار. ",
      "تعلم اللغة العربية يفتح أبوابا كثيرة للثقافة والأدب والتاريخ. ",
      "قرأت الكتاب الجديد في ليلة واحدة لأن قصته كانت مشوقة جدا. ",
      "يسافر الناس في الصيف إلى البحر ويعودون في الخريف إلى أعمالهم. ",
      "المدينة القديمة مليئة بالأسواق والمساجد والبيوت ذات الأبواب الخشبية. ",
      "جلس الشيخ على المقعد الخشبي وحكى للشباب قصصا عن أيام شبابه. ",
      "تنمو أشجار النخيل في الواحات حيث الماء قريب من سطح الأرض. ",
      "في المساء اجتمعت العائلة حول المائدة وتحدثوا عن أخبار اليوم. "}},
    {"cjk-latin",
     "zh-cn",
     0,
     {"我们在二〇二四年发布了 Velto 的第一个版本，它使用 HarfBuzz 和 ICU。",
      "这个程序可以把文本渲染成 PNG 图片，也可以显示在 X 窗口里。",
      "日本語の文章も少し混ぜます。東京は大きな都市で、人口は約一千四百万人です。",
      "排版引擎需要处理换行、双向文本和字体回退等问题，每一步都要是线性的。",
      "Unicode 标准定义了每个字符的属性，例如 line break 类别和 script 属性。",
      "한국어 문장도 조금 넣습니다. 서울은 아름다운 도시입니다. ",
      "在 400 points 的宽度下，中文可以在任意两个汉字之间换行。",
      "The quick brown fox 跳过了那只懒惰的狗，然后回家吃饭了。"}},
};

const int64_t kSizes[] = {1 << 10, 10 << 10, 100 << 10, 1 << 20};

// kSentencesPerParagraph sentences per paragraph, chosen by a fixed
// pseudo-random sequence so that lines do not repeat, cut on a character
// boundary at bytes.
std::string make_text(const Corpus &corpus, size_t bytes)
{
    std::string text;
    uint32_t state = 12345;
    for (int count = 1; text.size() < bytes; count++) {
        state = state * 1103515245u + 12345u;
        text += corpus.sentences[(state >> 16) % corpus.sentences.size()];
        if (count % kSentencesPerParagraph == 0)
            text += '\n';
    }
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        end--;
    text.resize(end);
    return text;
}

// The font maps and contexts of one process, made once so that every
// benchmark sees warm font caches, as the runs after the first of
// velto-view --runs do.
struct Maps {
    VeltoFontMap *cairo_map = velto_cairo_font_map_new();
    VeltoFontMap *ft2_map = velto_ft2_font_map_new();
    VeltoContext *cairo_context;
    VeltoContext *ft2_context;
    VeltoFontDescription *desc = velto_font_description_from_string(kFont);

    Maps()
    {
        velto_cairo_font_map_set_resolution(cairo_map, kDpi);
        velto_ft2_font_map_set_resolution(ft2_map, kDpi, kDpi);
        cairo_context = velto_font_map_create_context(cairo_map);
        ft2_context = velto_font_map_create_context(ft2_map);
    }
};

Maps &maps()
{
    static Maps shared;
    return shared;
}

VeltoLayout *make_layout(VeltoContext *context, const std::string &text)
{
    VeltoLayout *layout = velto_layout_new(context);
    velto_layout_set_font_description(layout, maps().desc);
    velto_layout_set_width(layout, kWidth);
    velto_layout_set_auto_dir(layout, TRUE);
    velto_layout_set_text(layout, text.data(), int(text.size()));
    return layout;
}

void set_language(VeltoContext *context, const Corpus &corpus)
{
    velto_context_set_language(context, velto_language_from_string(corpus.language));
}

int image_rows(VeltoLayout *layout, benchmark::State &state)
{
    int width = 0, height = 0;
    velto_layout_get_pixel_size(layout, &width, &height);
    int rows = std::clamp(height, 1, kMaxRows);
    state.counters["drawn"] = double(rows) / std::max(height, 1);
    return rows;
}

int image_columns()
{
    return kWidth / VELTO_SCALE + 1;
}

void bm_log_attrs(benchmark::State &state, const Corpus &corpus)
{
    std::string text = make_text(corpus, size_t(state.range(0)));
    int chars = int(g_utf8_strlen(text.data(), gssize(text.size())));
    std::vector<VeltoLogAttr> attrs(size_t(chars) + 1);
    VeltoLanguage *language = velto_language_from_string(corpus.language);
    for (auto _ : state) {
        velto_get_log_attrs(text.data(), int(text.size()), corpus.bidi_level, language,
                            attrs.data(), int(attrs.size()));
        benchmark::DoNotOptimize(attrs.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// One run of text in one font and one script, the way the itemizer cuts
// the text before shaping: at paragraph ends, at changes of script and at
// changes of the fallback font.
struct ShapeRun {
    velto::Font *font;
    int offset, length;
    hb_script_t script;
};

hb_direction_t run_direction(hb_script_t script)
{
    return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? HB_DIRECTION_RTL
                                                                          : HB_DIRECTION_LTR;
}

std::vector<ShapeRun> shape_runs(const std::string &text, velto::FontSet *set)
{
    std::vector<ShapeRun> runs;
    hb_unicode_funcs_t *unicode = hb_unicode_funcs_get_default();
    const char *p = text.data(), *end = p + text.size();
    while (p < end) {
        int offset = int(p - text.data());
        gunichar ch = g_utf8_get_char(p);
        p = g_utf8_next_char(p);
        if (ch == '\n')
            continue;
        hb_script_t script = hb_unicode_script(unicode, ch);
        velto::Font *font = velto::fontset_font_for_char(set, ch);
        if (!font)
            font = velto::fontset_primary(set);
        bool neutral = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED;
        ShapeRun *last = runs.empty() ? nullptr : &runs.back();
        bool joins = last && last->offset + last->length == offset &&
                     (neutral || (last->script == script && last->font == font));
        if (joins) {
            last->length = int(p - text.data()) - last->offset;
            continue;
        }
        runs.push_back({font, offset, int(p - text.data()) - offset, script});
    }
    return runs;
}

void bm_shape(benchmark::State &state, const Corpus &corpus)
{
    std::string text = make_text(corpus, size_t(state.range(0)));
    VeltoLanguage *language = velto_language_from_string(corpus.language);
    auto set = velto::font_map_load_fontset(maps().ft2_map, maps().desc, language, nullptr,
                                            VELTO_GRAVITY_SOUTH);
    std::vector<ShapeRun> runs = shape_runs(text, set.get());
    hb_language_t hb_language = hb_language_from_string(corpus.language, -1);
    // One glyph vector per run, as each item of a layout has its own.
    std::vector<std::vector<velto::Glyph>> glyphs(runs.size());
    for (auto _ : state) {
        for (size_t i = 0; i < runs.size(); i++) {
            const ShapeRun &run = runs[i];
            glyphs[i].clear();
            velto::shape(run.font, text.data(), int(text.size()), run.offset, run.length,
                         run.script, run_direction(run.script), hb_language, glyphs[i]);
        }
        benchmark::DoNotOptimize(glyphs.data());
    }
    state.counters["runs"] = double(runs.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void bm_layout(benchmark::State &state, const Corpus &corpus)
{
    std::string text = make_text(corpus, size_t(state.range(0)));
    VeltoContext *context = maps().cairo_context;
    set_language(context, corpus);
    VeltoRectangle ink, logical;
    for (auto _ : state) {
        VeltoLayout *layout = make_layout(context, text);
        velto_layout_get_extents(layout, &ink, &logical);
        benchmark::DoNotOptimize(logical);
        g_object_unref(layout);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// An image of the text drawn black on white with cairo: the source of the
// PNG stage, and the drawing the cairo stage times.
struct CairoImage {
    cairo_surface_t *surface = nullptr;
    cairo_t *cr = nullptr;
    VeltoLayout *layout = nullptr;

    CairoImage(const Corpus &corpus, const std::string &text, benchmark::State &state)
    {
        VeltoContext *context = maps().cairo_context;
        set_language(context, corpus);
        cairo_surface_t *probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t *probe_cr = cairo_create(probe);
        velto_cairo_update_context(probe_cr, context);
        layout = make_layout(context, text);
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image_columns(),
                                             image_rows(layout, state));
        cr = cairo_create(surface);
        cairo_destroy(probe_cr);
        cairo_surface_destroy(probe);
    }
    ~CairoImage()
    {
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    void draw()
    {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, 0, 0);
        velto_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
    }
};

void bm_cairo_render(benchmark::State &state, const Corpus &corpus)
{
    std::string text = make_text(corpus, size_t(state.range(0)));
    CairoImage image(corpus, text, state);
    image.draw(); // builds the draw list and fills cairo's glyph cache, outside the timing
    for (auto _ : state)
        image.draw();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void bm_ft2_render(benchmark::State &state, const Corpus &corpus)
{
    std::string text = make_text(corpus, size_t(state.range(0)));
    VeltoContext *context = maps().ft2_context;
    set_language(context, corpus);
    VeltoLayout *layout = make_layout(context, text);
    std::vector<unsigned char> pixels(size_t(image_columns()) * size_t(image_rows(layout, state)));
    FT_Bitmap bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    bitmap.width = unsigned(image_columns());
    bitmap.pitch = image_columns();
    bitmap.rows = unsigned(pixels.size() / size_t(bitmap.pitch));
    bitmap.buffer = pixels.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    for (auto _ : state) {
        std::fill(pixels.begin(), pixels.end(), 0);
        velto_ft2_render_layout(&bitmap, layout, 0, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    g_object_unref(layout);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

cairo_status_t append_png(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void bm_png_encode(benchmark::State &state, const Corpus &corpus)
{
    std::string text = make_text(corpus, size_t(state.range(0)));
    CairoImage image(corpus, text, state);
    image.draw();
    std::string png;
    for (auto _ : state) {
        png.clear();
        cairo_surface_write_to_png_stream(image.surface, append_png, &png);
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = double(png.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

using StageFn = void (*)(benchmark::State &, const Corpus &);

struct Stage {
    const char *name;
    StageFn fn;
};

const Stage kStages[] = {
    {"BM_LogAttrs", bm_log_attrs},   {"BM_Shape", bm_shape},
    {"BM_Layout", bm_layout},        {"BM_CairoRender", bm_cairo_render},
    {"BM_Ft2Render", bm_ft2_render}, {"BM_PngEncode", bm_png_encode},
};

// The 1 MB cases take up to seconds each: a few iterations are enough to
// see whether the rate per byte holds.
void register_stages()
{
    for (const Stage &stage : kStages)
        for (const Corpus &corpus : kCorpora)
            for (int64_t size : kSizes) {
                std::string name = std::string(stage.name) + "/" + corpus.name;
                auto *b = benchmark::RegisterBenchmark(
                    name.c_str(),
                    [fn = stage.fn, &corpus](benchmark::State &state) { fn(state, corpus); });
                b->Arg(size)->Unit(benchmark::kMicrosecond);
                if (size >= (1 << 20))
                    b->Iterations(3);
            }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    register_stages();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
