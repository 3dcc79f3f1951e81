// SPDX-License-Identifier: MIT
// Paragraph typography: how ragged and how stretched the lines of a prose
// corpus come out with the greedy and optimal wrap strategies, without and
// with hyphenation from dictionaries, and the time of each strategy on a
// 10 KB paragraph.  A plain program that prints Markdown tables.
//
// The corpus is bench/corpus/{en,de,fr}.txt, paragraphs separated by
// blank lines, each laid out at three widths in DejaVu Serif 11 on an FT2
// font map at 96 dpi.  Raggedness: the sum over the lines but the last of
// the squared slack as a share of the width (not justified).  Stretch: the
// widening of a justified line's spaces, as a multiple of the space's own
// width (the largest of the corpus, and the mean of each paragraph's
// largest).  Hyphens: lines that end with one.  The least raggedness
// any choice of breaks reaches, found by trying every break candidate as
// every line's start, bounds what a strategy can do on this measure.
#include "layout/hyphens.hh"
#include "layout/layout-internal.hh"

#include <velto/velto-ft2.h>
#include <velto/velto.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char *const kLanguages[] = {"en", "de", "fr"};
const int kWidths[] = {240, 320, 400}; // points

std::vector<std::string> paragraphs_of(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> out;
    std::string line, para;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!para.empty())
                out.push_back(para);
            para.clear();
            continue;
        }
        para += (para.empty() ? "" : " ") + line;
    }
    if (!para.empty())
        out.push_back(para);
    return out;
}

struct Setup {
    VeltoContext *context;
    VeltoFontDescription *desc;
};

VeltoLayout *make(const Setup &s, const std::string &text, const char *lang, int width,
                  VeltoWrapStrategy strategy, VeltoHyphens hyphens, bool justify)
{
    VeltoLayout *layout = velto_layout_new(s.context);
    velto_layout_set_font_description(layout, s.desc);
    velto_layout_set_text(layout, text.data(), (int) text.size());
    VeltoAttrList *attrs = velto_attr_list_new();
    velto_attr_list_insert(attrs, velto_attr_language_new(velto_language_from_string(lang)));
    velto_layout_set_attributes(layout, attrs);
    velto_attr_list_unref(attrs);
    if (width > 0)
        velto_layout_set_width(layout, width);
    velto_layout_set_wrap(layout, VELTO_WRAP_WORD);
    velto_layout_set_wrap_strategy(layout, strategy);
    velto_layout_set_hyphens(layout, hyphens);
    velto_layout_set_justify(layout, justify);
    return layout;
}

int natural_width(const Setup &s, const std::string &text)
{
    VeltoLayout *layout =
        make(s, text, "en", -1, VELTO_WRAP_STRATEGY_GREEDY, VELTO_HYPHENS_MANUAL, false);
    int w;
    velto_layout_get_size(layout, &w, nullptr);
    g_object_unref(layout);
    return w;
}

struct Figures {
    double raggedness = 0;
    double max_stretch = 0, sum_para_max = 0;
    int paragraphs = 0, hyphens = 0, lines = 0;
};

bool hyphenated(VeltoLayout *layout, int i)
{
    for (const auto &run : layout->impl->lines[(size_t) i]->runs)
        if (run.hyphen)
            return true;
    return false;
}

void measure(const Setup &s, const std::string &text, const char *lang, int width,
             VeltoWrapStrategy strategy, VeltoHyphens hyphens, int space_w, Figures &f)
{
    VeltoLayout *ragged = make(s, text, lang, width, strategy, hyphens, false);
    int n = velto_layout_get_line_count(ragged);
    for (int i = 0; i < n; i++) {
        VeltoRectangle r;
        velto_layout_line_get_extents(velto_layout_get_line_readonly(ragged, i), nullptr, &r);
        if (i + 1 < n)
            f.raggedness +=
                ((double) (width - r.width) / width) * ((double) (width - r.width) / width);
        f.hyphens += hyphenated(ragged, i);
    }
    f.lines += n;
    g_object_unref(ragged);

    VeltoLayout *justified = make(s, text, lang, width, strategy, hyphens, true);
    n = velto_layout_get_line_count(justified);
    double para_max = 0;
    for (int i = 0; i + 1 < n; i++) {
        auto *line = velto_layout_get_line_readonly(justified, i);
        std::string t = text.substr((size_t) line->start_index, (size_t) line->length);
        while (!t.empty() && t.back() == ' ')
            t.pop_back();
        int spaces = (int) std::count(t.begin(), t.end(), ' ');
        if (hyphenated(justified, i))
            t += "\u2010";
        if (spaces == 0)
            continue;
        double stretch = (double) (width - natural_width(s, t)) / ((double) spaces * space_w);
        para_max = std::max(para_max, stretch);
    }
    f.max_stretch = std::max(f.max_stretch, para_max);
    f.sum_para_max += para_max;
    f.paragraphs++;
    g_object_unref(justified);
}

// The least raggedness of any breaks of the text, from the advances of
// its characters (which the lines' widths are the sums of) and the width
// of the hyphen at each break that shows one.
double least_raggedness(const Setup &s, const std::string &text, const char *lang, int width,
                        VeltoHyphens hyphens)
{
    VeltoLayout *layout = make(s, text, lang, width, VELTO_WRAP_STRATEGY_GREEDY, hyphens, false);
    velto_layout_get_line_count(layout);
    LayoutImpl *impl = layout->impl;
    const velto::Paragraph &p = impl->paragraphs[0];
    const int n = p.n_chars();
    std::vector<int64_t> before(n + 1, 0);
    std::vector<int> ink_end(n + 1, 0), cands;
    for (int i = 0; i < n; i++) {
        before[i + 1] = before[i] + p.char_width[i];
        ink_end[i + 1] = p.attrs[i].is_white ? ink_end[i] : i + 1;
    }
    std::vector<int> hyphen(n + 1, 0);
    for (int i = 1; i < n; i++) {
        if (!p.attrs[i].is_line_break)
            continue;
        cands.push_back(i);
        if (velto::break_needs_hyphen(impl, p, i))
            hyphen[i] = velto::hyphen_run(impl, p, i).width;
    }
    cands.push_back(n);
    auto cost = [&](int a, int b) {
        int e = std::max(a, ink_end[b]);
        double w = (double) (before[e] - before[a] + hyphen[b]);
        if (w > width)
            return std::numeric_limits<double>::infinity();
        double share = (width - w) / width;
        return b < n ? share * share : 0.0;
    };
    std::vector<double> best(cands.size());
    for (size_t k = 0; k < cands.size(); k++) {
        best[k] = cost(0, cands[k]);
        for (size_t j = 0; j < k; j++)
            best[k] = std::min(best[k], best[j] + cost(cands[j], cands[k]));
    }
    g_object_unref(layout);
    return best.back();
}

// The licence texts of /usr/share/common-licenses (its files, links left
// out, in name order), a paragraph from each block between blank lines,
// white space collapsed: about 200 KB of English prose, the same on every
// Debian machine.
std::vector<std::string> licence_paragraphs()
{
    const std::string dir = "/usr/share/common-licenses";
    std::vector<std::string> names, out;
    if (GDir *d = g_dir_open(dir.c_str(), 0, nullptr)) {
        while (const char *name = g_dir_read_name(d))
            if (!g_file_test((dir + "/" + name).c_str(), G_FILE_TEST_IS_SYMLINK))
                names.push_back(name);
        g_dir_close(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        std::ifstream in(dir + "/" + name);
        std::string line, para;
        auto flush = [&] {
            if (!para.empty())
                out.push_back(para);
            para.clear();
        };
        while (std::getline(in, line)) {
            // A rule of = or * under a heading parts paragraphs as a blank line does.
            if (std::none_of(line.begin(), line.end(), [](char c) { return g_ascii_isalnum(c); }))
                line.clear();
            bool blank = true;
            for (char c : line) {
                bool white = c == ' ' || c == '\t' || c == '\f' || c == '\r' || c == '\v';
                if (!white) {
                    if (blank && !para.empty() && para.back() != ' ')
                        para += ' ';
                    para += c;
                } else if (!para.empty() && para.back() != ' ') {
                    para += ' ';
                }
                blank = blank && white;
            }
            if (blank)
                flush();
            else if (!para.empty() && para.back() != ' ')
                para += ' ';
        }
        flush();
        for (std::string &p : out)
            while (!p.empty() && p.back() == ' ')
                p.pop_back();
    }
    return out;
}

// A justified book page's figures: the stretch of each line's spaces
// (their set width over their natural width, on justified lines of two
// spaces or more, the spaces after . ! ? : left out), hyphens, and lines
// wider than the measure.
struct Page {
    int lines = 0, measured = 0, past_1_5 = 0, hyphenated = 0, longest_run = 0;
    int too_wide = 0, wide_words = 0;
    double sum = 0, largest = 0;
};

void set_page(VeltoLayout *layout, int width, int indent, Page &f)
{
    int w, h;
    velto_layout_get_size(layout, &w, &h);
    LayoutImpl *impl = layout->impl;
    const char *text = velto_layout_get_text(layout);
    int run = 0;
    for (size_t i = 0; i < impl->lines.size(); i++) {
        const auto &line = *impl->lines[i];
        const velto::Paragraph &p = impl->paragraphs[(size_t) line.paragraph];
        f.lines++;
        bool hyphen = hyphenated(layout, (int) i);
        f.hyphenated += hyphen;
        run = hyphen ? run + 1 : 0;
        f.longest_run = std::max(f.longest_run, run);
        VeltoRectangle r;
        velto_layout_line_get_extents(velto_layout_get_line_readonly(layout, (int) i), nullptr, &r);
        int ink_end = line.end_char, inner = 0;
        while (ink_end > line.first_char && p.attrs[ink_end - 1].is_white)
            ink_end--;
        for (int c = line.first_char; c < ink_end; c++)
            inner += p.attrs[c].is_white;
        if (r.width > width - (line.is_paragraph_start ? indent : 0))
            (inner ? f.too_wide : f.wide_words)++;
        if (line.last_of_paragraph || inner < 2)
            continue;
        double set = 0, natural = 0;
        for (const auto &run_ : line.runs)
            for (const auto &g : run_.glyphs) {
                int c = p.char_at_byte((int) g.cluster);
                if (c >= ink_end || !p.attrs[c].is_white || p.char_offset[c] != (int) g.cluster)
                    continue;
                int k = c;
                while (k > line.first_char && p.attrs[k - 1].is_white)
                    k--;
                if (k > 0 && strchr(".!?:", text[p.char_offset[k - 1]]))
                    continue;
                set += g.advance;
                natural += p.char_width[c];
            }
        if (natural <= 0)
            continue;
        double stretch = set / natural;
        f.measured++;
        f.sum += stretch;
        f.largest = std::max(f.largest, stretch);
        f.past_1_5 += stretch > 1.5;
    }
}

double time_layout(const Setup &s, const std::string &text, VeltoWrapStrategy strategy,
                   VeltoHyphens hyphens)
{
    std::vector<double> runs;
    for (int k = 0; k < 15; k++) {
        auto t0 = std::chrono::steady_clock::now();
        VeltoLayout *layout = make(s, text, "en", 320 * VELTO_SCALE, strategy, hyphens, true);
        int w, h;
        velto_layout_get_size(layout, &w, &h);
        auto t1 = std::chrono::steady_clock::now();
        g_object_unref(layout);
        runs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main()
{
    VeltoFontMap *map = velto_ft2_font_map_new();
    Setup s{velto_font_map_create_context(map),
            velto_font_description_from_string("DejaVu Serif 11")};
    const int space_w = natural_width(s, "a a") - natural_width(s, "aa");

    struct Config {
        const char *name;
        VeltoWrapStrategy strategy;
        VeltoHyphens hyphens;
    };
    const Config configs[] = {
        {"greedy", VELTO_WRAP_STRATEGY_GREEDY, VELTO_HYPHENS_MANUAL},
        {"optimal", VELTO_WRAP_STRATEGY_OPTIMAL, VELTO_HYPHENS_MANUAL},
        {"greedy + hyphens", VELTO_WRAP_STRATEGY_GREEDY, VELTO_HYPHENS_AUTO},
        {"optimal + hyphens", VELTO_WRAP_STRATEGY_OPTIMAL, VELTO_HYPHENS_AUTO},
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> corpus;
    int count = 0;
    for (const char *lang : kLanguages) {
        corpus.push_back(
            {lang, paragraphs_of(std::string(BENCH_CORPUS_DIR) + "/" + lang + ".txt")});
        count += (int) corpus.back().second.size();
    }
    // Dictionaries are opened once, before anything is timed.
    for (const auto &entry : corpus)
        g_object_unref(make(s, entry.second[0], entry.first.c_str(), 1, VELTO_WRAP_STRATEGY_GREEDY,
                            VELTO_HYPHENS_AUTO, false));

    printf("Corpus: %d paragraphs (en, de, fr) at %d, %d and %d pixels, %d layouts per row.\n\n",
           count, kWidths[0], kWidths[1], kWidths[2], count * 3);
    printf("| strategy | raggedness | vs greedy | largest stretch | mean largest stretch | "
           "lines | hyphens |\n|---|---|---|---|---|---|---|\n");
    double greedy_ragged = 0;
    for (const Config &c : configs) {
        Figures f;
        for (const auto &entry : corpus)
            for (const std::string &p : entry.second)
                for (int w : kWidths)
                    measure(s, p, entry.first.c_str(), w * VELTO_SCALE, c.strategy, c.hyphens,
                            space_w, f);
        if (c.strategy == VELTO_WRAP_STRATEGY_GREEDY && c.hyphens == VELTO_HYPHENS_MANUAL)
            greedy_ragged = f.raggedness;
        printf("| %s | %.3f | %+.0f %% | %.2f | %.2f | %d | %d |\n", c.name, f.raggedness,
               100 * (f.raggedness / greedy_ragged - 1), f.max_stretch,
               f.sum_para_max / f.paragraphs, f.lines, f.hyphens);
    }
    for (VeltoHyphens h : {VELTO_HYPHENS_MANUAL, VELTO_HYPHENS_AUTO}) {
        double least = 0;
        for (const auto &entry : corpus)
            for (const std::string &p : entry.second)
                for (int w : kWidths)
                    least += least_raggedness(s, p, entry.first.c_str(), w * VELTO_SCALE, h);
        printf("| least possible%s | %.3f | %+.0f %% | | | | |\n",
               h == VELTO_HYPHENS_AUTO ? " + hyphens" : "", least,
               100 * (least / greedy_ragged - 1));
    }

    // One paragraph of 10 KB of English prose, justified at 320 points.
    std::string big;
    while (big.size() < 10240)
        for (const std::string &p : corpus[0].second)
            big += (big.empty() ? "" : " ") + p;
    big.resize(10240);
    big.erase(big.find_last_of(' '));
    printf("\nA %zu-byte paragraph, justified at 320 pixels (median of 15 layouts):\n\n",
           big.size());
    printf("| strategy | manual hyphens | dictionary hyphens |\n|---|---|---|\n");
    double base[2] = {0, 0};
    for (VeltoWrapStrategy st :
         {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_OPTIMAL, VELTO_WRAP_STRATEGY_BALANCED}) {
        double t[2] = {time_layout(s, big, st, VELTO_HYPHENS_MANUAL),
                       time_layout(s, big, st, VELTO_HYPHENS_AUTO)};
        if (st == VELTO_WRAP_STRATEGY_GREEDY)
            base[0] = t[0], base[1] = t[1];
        const char *names[] = {"greedy", "optimal", "balanced"};
        printf("| %s | %.2f ms (%.2fx) | %.2f ms (%.2fx) |\n", names[st], t[0], t[0] / base[0],
               t[1], t[1] / base[1]);
    }
    // Licence texts justified at 487 points (A4 less 54-point margins),
    // DejaVu Serif 11 at 72 dpi, dictionary hyphens.
    VeltoFontMap *map72 = velto_ft2_font_map_new();
    velto_ft2_font_map_set_resolution(map72, 72, 72);
    Setup book{velto_font_map_create_context(map72), s.desc};
    const std::vector<std::string> licences = licence_paragraphs();
    size_t bytes = 0;
    for (const std::string &p : licences)
        bytes += p.size() + 1;
    printf("\nThe licence texts of /usr/share/common-licenses (%zu paragraphs, %zu bytes), "
           "justified at 487 points, DejaVu Serif 11 at 72 dpi, dictionary hyphens:\n\n",
           licences.size(), bytes);
    printf("| strategy | mean stretch | largest | lines past 1.5 | hyphenated lines | "
           "hyphens in a row | lines wider than the measure | time |\n"
           "|---|---|---|---|---|---|---|---|\n");
    // Last, with plain TeX's paragraph indent (20 points), which changes
    // every paragraph's first line.
    struct Book {
        const char *name;
        VeltoWrapStrategy strategy;
        int indent;
    };
    for (const Book &b : {Book{"greedy", VELTO_WRAP_STRATEGY_GREEDY, 0},
                          Book{"optimal", VELTO_WRAP_STRATEGY_OPTIMAL, 0},
                          Book{"optimal, 20 pt indent", VELTO_WRAP_STRATEGY_OPTIMAL, 20}}) {
        Page f;
        double ms = 0;
        for (const std::string &p : licences) {
            auto t0 = std::chrono::steady_clock::now();
            VeltoLayout *layout =
                make(book, p, "en-us", 487 * VELTO_SCALE, b.strategy, VELTO_HYPHENS_AUTO, true);
            velto_layout_set_indent(layout, b.indent * VELTO_SCALE);
            int w, h;
            velto_layout_get_size(layout, &w, &h);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                      .count();
            set_page(layout, 487 * VELTO_SCALE, b.indent * VELTO_SCALE, f);
            g_object_unref(layout);
        }
        printf("| %s | %.3f | %.2f | %d of %d (%.1f %%) | %d of %d (%.1f %%) | %d | %d (and %d "
               "single words) | %.0f ms |\n",
               b.name, f.sum / f.measured, f.largest, f.past_1_5, f.measured,
               100.0 * f.past_1_5 / f.measured, f.hyphenated, f.lines,
               100.0 * f.hyphenated / f.lines, f.longest_run, f.too_wide, f.wide_words, ms);
    }
    g_object_unref(book.context);
    g_object_unref(map72);

    velto_font_description_free(s.desc);
    g_object_unref(s.context);
    g_object_unref(map);
    return 0;
}
