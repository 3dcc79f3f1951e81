// SPDX-License-Identifier: MIT
// Paragraph typography: hyphenation from dictionaries, checked against
// libhyphen itself, and the optimal and balanced wrap strategies, checked
// against greedy breaking and with the other settings of a layout.
#include "layout-fixture.h"
#include "layout/hyphens.hh"
#include "layout/optimal-breaking.hh"
#include "text/dictionary-hyphens.hh"
#include "text/dictionary-tables.hh"

#include <glib/gstdio.h>
#include <hyphen.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

class ParagraphTest : public LayoutTest {
protected:
    VeltoLayout *layout_in(const char *lang, const char *text, VeltoHyphens hyphens)
    {
        VeltoLayout *layout = make_layout("DejaVu Serif 12", text);
        VeltoAttrList *attrs = velto_attr_list_new();
        velto_attr_list_insert(attrs, velto_attr_language_new(velto_language_from_string(lang)));
        velto_layout_set_attributes(layout, attrs);
        velto_attr_list_unref(attrs);
        velto_layout_set_hyphens(layout, hyphens);
        return layout;
    }
    // The text of the lines, laid out one piece per line, joined by '='
    // after a line that ends with a hyphen and by '|' after one without.
    static std::string pieces(VeltoLayout *layout)
    {
        velto_layout_set_width(layout, 1);
        velto_layout_set_wrap(layout, VELTO_WRAP_WORD);
        const char *text = velto_layout_get_text(layout);
        std::string out;
        int n = velto_layout_get_line_count(layout);
        for (int i = 0; i < n; i++) {
            auto *line = velto_layout_get_line_readonly(layout, i);
            out.append(text + line->start_index, (size_t) line->length);
            bool hyphen = false;
            for (const auto &run : layout->impl->lines[i]->runs)
                hyphen = hyphen || run.hyphen;
            if (i + 1 < n)
                out += hyphen ? '=' : '|';
            else
                EXPECT_FALSE(hyphen);
        }
        return out;
    }
    static std::vector<int> widths(VeltoLayout *layout)
    {
        std::vector<int> w;
        for (int i = 0; i < velto_layout_get_line_count(layout); i++) {
            VeltoRectangle r;
            velto_layout_line_get_extents(velto_layout_get_line_readonly(layout, i), nullptr, &r);
            w.push_back(r.width);
        }
        return w;
    }
    static std::vector<int> starts(VeltoLayout *layout)
    {
        std::vector<int> s;
        for (int i = 0; i < velto_layout_get_line_count(layout); i++)
            s.push_back(velto_layout_get_line_readonly(layout, i)->start_index);
        return s;
    }
    // Sum over the lines but the last of the squared slack as a share of
    // the width.
    static double raggedness(VeltoLayout *layout)
    {
        std::vector<int> w = widths(layout);
        double width = velto_layout_get_width(layout), sum = 0;
        for (size_t i = 0; i + 1 < w.size(); i++)
            sum += std::pow((width - w[i]) / width, 2);
        return sum;
    }
};

// libhyphen's own answer for word: "hy=phen=ation", lower case, in UTF-8.
std::string libhyphen_answer(HyphenDict *dict, const char *word)
{
    char *lower = g_utf8_strdown(word, -1);
    std::string spelled = lower;
    g_free(lower);
    if (!dict->utf8) {
        gsize n = 0;
        char *c = g_convert(spelled.data(), -1, dict->cset, "UTF-8", nullptr, &n, nullptr);
        spelled.assign(c, n);
        g_free(c);
    }
    std::vector<char> hyphens(spelled.size() + 5), out(spelled.size() * 2 + 5);
    char **rep = nullptr;
    int *pos = nullptr, *cut = nullptr;
    hnj_hyphen_hyphenate3(dict, spelled.data(), (int) spelled.size(), hyphens.data(), out.data(),
                          &rep, &pos, &cut, dict->lhmin, dict->rhmin, dict->clhmin, dict->crhmin);
    std::string answer = out.data();
    if (!dict->utf8) {
        char *c = g_convert(answer.data(), -1, "UTF-8", dict->cset, nullptr, nullptr, nullptr);
        answer = c;
        g_free(c);
    }
    if (rep) {
        for (size_t i = 0; i < spelled.size(); i++)
            free(rep[i]);
        free(rep);
    }
    free(pos);
    free(cut);
    return answer;
}

// The paragraphs of a file of the benchmark corpus, blank-line separated.
std::vector<std::string> corpus_paragraphs(const char *name)
{
    const char *root = g_getenv("VELTO_SOURCE_DIR");
    std::string path = std::string(root ? root : ".") + "/bench/corpus/" + name;
    gchar *data = nullptr;
    std::vector<std::string> out;
    if (!g_file_get_contents(path.c_str(), &data, nullptr, nullptr))
        return out;
    std::istringstream in(data);
    g_free(data);
    std::string line, para;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!para.empty())
                out.push_back(para);
            para.clear();
        } else {
            para += (para.empty() ? "" : " ") + line;
        }
    }
    if (!para.empty())
        out.push_back(para);
    return out;
}

// Every installed language breaks its words where its dictionary does,
// whatever the dictionary's character set, and shows a hyphen there.
TEST_F(ParagraphTest, WordsBreakAtTheDictionarysPoints)
{
    struct Case {
        const char *lang, *file;
        std::vector<const char *> words;
    };
    const Case cases[] = {
        {"en-us", "hyph_en_US.dic", {"hyphenation", "typesetting", "justification", "dictionary"}},
        {"en", "hyph_en_US.dic", {"paragraph", "rivers"}},
        {"de", "hyph_de_DE.dic", {"Silbentrennung", "Wörterbuch", "Zeitschrift", "übermäßig"}},
        {"fr", "hyph_fr.dic", {"événement", "dictionnaire", "typographie", "paragraphe"}},
        {"es", "hyph_es_AR.dic", {"diccionario", "tipografía", "ortografía"}},
        {"es-es", "hyph_es_ES.dic", {"diccionario", "separación"}},
        {"nl", "hyph_nl.dic", {"woordenboek", "lettergreep", "typografie"}},
        {"ru", "hyph_ru_RU.dic", {"словарь", "переносы", "типография"}},
    };
    for (const Case &c : cases) {
        std::string path = std::string("/usr/share/hyphen/") + c.file;
        HyphenDict *dict = hnj_hyphen_load(path.c_str());
        ASSERT_NE(dict, nullptr) << path;
        int broken = 0;
        for (const char *word : c.words) {
            SCOPED_TRACE(std::string(c.lang) + " " + word);
            std::string answer = libhyphen_answer(dict, word);
            VeltoLayout *layout = layout_in(c.lang, word, VELTO_HYPHENS_AUTO);
            char *lower = g_utf8_strdown(pieces(layout).c_str(), -1);
            EXPECT_EQ(lower, answer);
            broken += answer.find('=') != std::string::npos;
            g_free(lower);
            g_object_unref(layout);
        }
        hnj_hyphen_free(dict);
        EXPECT_GT(broken, 0) << c.lang << ": a case that shows nothing";
    }
}

// Dictionary points only for words of five letters or more, without
// digits, '@' or '/', in auto mode and with a dictionary; none removes
// the soft hyphens' breaks too.
TEST_F(ParagraphTest, WhatIsNotHyphenated)
{
    struct Case {
        const char *lang, *text;
        VeltoHyphens mode;
        const char *expected;
    };
    const Case cases[] = {
        {"fr", "cela", VELTO_HYPHENS_AUTO, "cela"}, // "ce=la" by the dictionary
        {"fr", "bébé", VELTO_HYPHENS_AUTO, "bébé"},
        {"en", "hyphenation2024", VELTO_HYPHENS_AUTO, "hyphenation2024"},
        {"en", "hyphenation@typesetting.org", VELTO_HYPHENS_AUTO, "hyphenation@typesetting.org"},
        {"en", "/usr/share/hyphenation", VELTO_HYPHENS_AUTO, "/|usr/|share/|hyphenation"},
        {"en", "hyphenation", VELTO_HYPHENS_MANUAL, "hyphenation"},
        {"en", "hyphenation", VELTO_HYPHENS_NONE, "hyphenation"},
        {"en", "hy\u00ADphen\u00ADation", VELTO_HYPHENS_MANUAL, "hy\u00AD=phen\u00AD=ation"},
        {"en", "hy\u00ADphen\u00ADation", VELTO_HYPHENS_NONE, "hy\u00ADphen\u00ADation"},
        // A word with soft hyphens breaks only at them, its neighbours by
        // the dictionary.
        {"en", "inter\u00ADnational\u00ADization", VELTO_HYPHENS_AUTO,
         "inter\u00AD=national\u00AD=ization"},
        {"en", "typesetting inter\u00ADnationalization", VELTO_HYPHENS_AUTO,
         "type=set=ting |inter\u00AD=nationalization"},
        {"ja", "hyphenation", VELTO_HYPHENS_AUTO, "hyphenation"}, // no dictionary: manual
        {"xx-yy", "hyphenation", VELTO_HYPHENS_AUTO, "hyphenation"},
        // The parts of a compound with a hyphen break on their own.
        {"en", "well-typesetting", VELTO_HYPHENS_AUTO, "well-|type=set=ting"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.text);
        VeltoLayout *layout = layout_in(c.lang, c.text, c.mode);
        std::string got = pieces(layout);
        EXPECT_EQ(got, c.expected);
        g_object_unref(layout);
    }
    // The attribute overrides the layout's setting, both ways.
    VeltoLayout *layout = markup_layout(
        "DejaVu Serif 12",
        "<span lang='en'>typesetting <span hyphens='manual'>hyphenation</span></span>");
    velto_layout_set_hyphens(layout, VELTO_HYPHENS_AUTO);
    EXPECT_EQ(velto_layout_get_hyphens(layout), VELTO_HYPHENS_AUTO);
    velto_layout_set_width(layout, 1);
    velto_layout_set_wrap(layout, VELTO_WRAP_WORD);
    EXPECT_EQ(velto_layout_get_line_count(layout), 4); // type-set-ting hyphenation
    velto_layout_set_markup(layout, "<span lang='en' hyphens='auto'>hyphenation</span>", -1);
    velto_layout_set_hyphens(layout, VELTO_HYPHENS_MANUAL);
    EXPECT_EQ(velto_layout_get_line_count(layout), 3);
    // Text that allows no breaks gets no dictionary points either.
    velto_layout_set_markup(
        layout, "<span lang='en' hyphens='auto' allow_breaks='false'>internationalization</span>",
        -1);
    EXPECT_EQ(velto_layout_get_line_count(layout), 1);
    g_object_unref(layout);
}

// A dictionary is opened once per process and language, and never for
// text that does not hyphenate by dictionary.
TEST_F(ParagraphTest, DictionariesOpenOnceAndOnlyForAuto)
{
    const int before = velto::dictionaries_opened();
    for (VeltoHyphens mode : {VELTO_HYPHENS_MANUAL, VELTO_HYPHENS_NONE}) {
        VeltoLayout *layout = layout_in("fr-ca", "typographie dictionnaire", mode);
        velto_layout_set_width(layout, 1);
        velto_layout_get_line_count(layout);
        g_object_unref(layout);
    }
    EXPECT_EQ(velto::dictionaries_opened(), before);
    for (int round = 0; round < 3; round++) {
        VeltoLayout *layout = layout_in("fr-ca", "typographie dictionnaire", VELTO_HYPHENS_AUTO);
        velto_layout_set_width(layout, 1);
        EXPECT_GT(velto_layout_get_line_count(layout), 2);
        g_object_unref(layout);
        EXPECT_EQ(velto::dictionaries_opened(), before + 1);
    }
}

// Whether two dictionaries hold the same machine, level by level.
void expect_same_dictionary(const HyphenDict *a, const HyphenDict *b)
{
    for (int level = 0; a || b; level++, a = a->nextlevel, b = b->nextlevel) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(std::string(a->cset), b->cset);
        EXPECT_EQ(a->utf8, b->utf8);
        EXPECT_EQ((int) a->lhmin * 1000 + a->rhmin, (int) b->lhmin * 1000 + b->rhmin);
        EXPECT_EQ((int) a->clhmin * 1000 + a->crhmin, (int) b->clhmin * 1000 + b->crhmin);
        EXPECT_EQ(a->nohyphenl, b->nohyphenl);
        ASSERT_EQ(!a->nohyphen, !b->nohyphen);
        for (int i = 0, at = 0; a->nohyphen && i <= a->nohyphenl; i++) {
            EXPECT_STREQ(a->nohyphen + at, b->nohyphen + at);
            at += (int) strlen(a->nohyphen + at) + 1;
        }
        ASSERT_EQ(a->num_states, b->num_states);
        int differ = 0;
        for (int i = 0; i < a->num_states; i++) {
            const HyphenState &x = a->states[i], &y = b->states[i];
            bool same = x.fallback_state == y.fallback_state && x.num_trans == y.num_trans &&
                        std::string(x.match ? x.match : "-") == (y.match ? y.match : "-") &&
                        !y.repl;
            for (int t = 0; same && t < x.num_trans; t++)
                same =
                    x.trans[t].ch == y.trans[t].ch && x.trans[t].new_state == y.trans[t].new_state;
            differ += !same;
        }
        EXPECT_EQ(differ, 0);
    }
}

// Removes path and, when it is a folder, everything in it.
void remove_tree(const std::string &path)
{
    if (GDir *d = g_dir_open(path.c_str(), 0, nullptr)) {
        while (const char *name = g_dir_read_name(d))
            remove_tree(path + "/" + name);
        g_dir_close(d);
        g_rmdir(path.c_str());
        return;
    }
    g_remove(path.c_str());
}

// A dictionary's tables, once libhyphen has built them, are kept in a
// file and read back the same by the next load, in each character set;
// a file that is damaged, cut short or written for another version of
// the dictionary is not used, and small dictionaries are neither kept
// nor read.
TEST(DictionaryTables, KeptAndReadBackOnlyWhenWhole)
{
    gchar *dir = g_dir_make_tmp("velto-tables-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    const std::string tables = std::string(dir) + "/cache";
    struct Case {
        const char *file, *word;
    };
    const Case cases[] = {
        {"hyph_en_US.dic", "hyphenation"},
        {"hyph_nl.dic", "woordenboek"},
        {"hyph_ru_RU.dic", "типография"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string("/usr/share/hyphen/") + c.file;
        HyphenDict *own = hnj_hyphen_load(path.c_str());
        ASSERT_NE(own, nullptr);
        bool from_tables = true;
        auto built = velto::load_hyphen_dictionary(path, tables, 0, &from_tables);
        ASSERT_TRUE(built);
        EXPECT_FALSE(from_tables);
        auto kept = velto::load_hyphen_dictionary(path, tables, 0, &from_tables);
        ASSERT_TRUE(kept);
        EXPECT_TRUE(from_tables);
        expect_same_dictionary(own, kept.get());
        EXPECT_EQ(libhyphen_answer(kept.get(), c.word), libhyphen_answer(own, c.word));
        hnj_hyphen_free(own);
    }
    // Damage the kept file of a copy of a dictionary in several ways.
    const std::string copy = std::string(dir) + "/hyph_xx.dic";
    const std::string kept_file = tables + "/velto/hyphen/hyph_xx.dic.tables";
    gchar *source = nullptr;
    gsize size = 0;
    ASSERT_TRUE(g_file_get_contents("/usr/share/hyphen/hyph_en_US.dic", &source, &size, nullptr));
    ASSERT_TRUE(g_file_set_contents(copy.c_str(), source, (gssize) size, nullptr));
    enum Damage {
        kNone,
        kCut,
        kFlipped,
        kFlippedMinimum,
        kDictionaryChanged,
        kTooSmallToKeep,
        kTooSmallToRead
    };
    for (Damage damage : {kNone, kCut, kFlipped, kFlippedMinimum, kDictionaryChanged,
                          kTooSmallToKeep, kTooSmallToRead}) {
        SCOPED_TRACE(damage);
        g_remove(kept_file.c_str());
        bool from_tables = true;
        size_t min_bytes = damage == kTooSmallToKeep ? 1 << 20 : 0;
        ASSERT_TRUE(velto::load_hyphen_dictionary(copy, tables, min_bytes, &from_tables));
        EXPECT_FALSE(from_tables);
        EXPECT_EQ(g_file_test(kept_file.c_str(), G_FILE_TEST_EXISTS), damage != kTooSmallToKeep);
        gchar *data = nullptr;
        gsize n = 0;
        if (g_file_get_contents(kept_file.c_str(), &data, &n, nullptr)) {
            if (damage == kCut)
                n /= 2;
            if (damage == kFlipped)
                data[n / 2] ^= 0x10;
            // The first level's right minimum, after the 48 bytes of the
            // header: a change that nothing but the checksum shows.
            if (damage == kFlippedMinimum)
                data[48 + 3] ^= 0x01;
            ASSERT_TRUE(g_file_set_contents(kept_file.c_str(), data, (gssize) n, nullptr));
            g_free(data);
        }
        if (damage == kDictionaryChanged) {
            std::string changed = std::string(source, size) + "% one more line\n";
            ASSERT_TRUE(g_file_set_contents(copy.c_str(), changed.data(), (gssize) changed.size(),
                                            nullptr));
        }
        // A kept file of a dictionary whose plain load is fast is not read.
        if (damage == kTooSmallToRead)
            min_bytes = 1 << 20;
        auto again = velto::load_hyphen_dictionary(copy, tables, min_bytes, &from_tables);
        ASSERT_TRUE(again);
        EXPECT_EQ(from_tables, damage == kNone);
        EXPECT_EQ(libhyphen_answer(again.get(), "hyphenation"), "hy=phen=ation");
        if (damage == kDictionaryChanged) {
            ASSERT_TRUE(g_file_set_contents(copy.c_str(), source, (gssize) size, nullptr));
        }
    }
    g_free(source);
    EXPECT_FALSE(velto::load_hyphen_dictionary(std::string(dir) + "/missing.dic", tables, 0));
    remove_tree(tables);
    g_remove(copy.c_str());
    g_rmdir(dir);
    g_free(dir);
}

// Two builds of one dictionary's tables write the same bytes, whatever
// the memory libhyphen's earlier loads left behind: nothing of the file
// comes from fields libhyphen leaves unset.
TEST(DictionaryTables, TwoBuildsWriteTheSameBytes)
{
    gchar *dir = g_dir_make_tmp("velto-tables-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
    const std::string cache = std::string(dir) + "/cache";
    const std::string copy = std::string(dir) + "/hyph_xx.dic";
    const std::string kept_file = cache + "/velto/hyphen/hyph_xx.dic.tables";
    gchar *source = nullptr;
    gsize size = 0;
    ASSERT_TRUE(g_file_get_contents("/usr/share/hyphen/hyph_en_US.dic", &source, &size, nullptr));
    ASSERT_TRUE(g_file_set_contents(copy.c_str(), source, (gssize) size, nullptr));
    g_free(source);
    std::string built[2];
    for (std::string &bytes : built) {
        // Freed memory full of ones for libhyphen to take up again.
        for (size_t block = 64; block <= (1 << 20); block *= 2) {
            std::vector<void *> held;
            for (int i = 0; i < 8; i++) {
                held.push_back(malloc(block));
                memset(held.back(), 0xff, block);
            }
            for (void *p : held)
                free(p);
        }
        g_remove(kept_file.c_str());
        bool from_tables = true;
        ASSERT_TRUE(velto::load_hyphen_dictionary(copy, cache, 0, &from_tables));
        EXPECT_FALSE(from_tables);
        gchar *data = nullptr;
        gsize n = 0;
        ASSERT_TRUE(g_file_get_contents(kept_file.c_str(), &data, &n, nullptr));
        bytes.assign(data, n);
        g_free(data);
    }
    EXPECT_EQ(built[0].size(), built[1].size());
    EXPECT_TRUE(built[0] == built[1]);
    remove_tree(dir);
    g_free(dir);
}

const char kProse[] =
    "Typesetting systems have done better for decades: dictionary patterns and total-fit "
    "breaking bring justified paragraphs without rivers of space, even in narrow columns "
    "where every word counts and the reader's eye follows the lines.";

// Optimal breaks differ from greedy's somewhere, never leave more slack,
// and keep every line within the width; with hyphenation (whose hyphens
// cost a little of their own) they leave less slack than greedy without.
TEST_F(ParagraphTest, OptimalBreaksCostLessThanGreedy)
{
    int differ = 0, better = 0;
    for (int width : {150, 180, 210, 240, 270}) {
        SCOPED_TRACE(width);
        double cost[2][2];
        for (VeltoHyphens h : {VELTO_HYPHENS_MANUAL, VELTO_HYPHENS_AUTO}) {
            std::vector<int> at[2];
            for (VeltoWrapStrategy s : {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_OPTIMAL}) {
                VeltoLayout *layout = layout_in("en", kProse, h);
                velto_layout_set_width(layout, width * VELTO_SCALE);
                velto_layout_set_wrap_strategy(layout, s);
                EXPECT_EQ(velto_layout_get_wrap_strategy(layout), s);
                cost[h == VELTO_HYPHENS_AUTO][s] = raggedness(layout);
                for (int w : widths(layout))
                    EXPECT_LE(w, width * VELTO_SCALE);
                at[s] = starts(layout);
                g_object_unref(layout);
            }
            if (h == VELTO_HYPHENS_MANUAL)
                differ += at[0] != at[1];
        }
        EXPECT_LE(cost[0][1], cost[0][0] * 1.001);
        EXPECT_LE(cost[1][1], cost[0][0] * 1.001);
        better += cost[1][1] < cost[0][0] * 0.9;
    }
    EXPECT_GE(differ, 2);
    EXPECT_GE(better, 3);
}

// The cost the optimal strategy minimises, for the first paragraph of a
// laid-out layout, from its characters' advances (and the pieces at line
// edges inside ligatures shaped again).  Ragged: each line but the last
// costs its squared slack as a share of the width, a hyphen at its end
// costs more, more again after a hyphenated line, and on the last full
// line.  Justified: TeX's demerits of each line from the glue of its
// spaces, with fitness classes, and a first pass without hyphens kept
// when no line's badness passes the pretolerance.
struct ParagraphCost {
    const LayoutImpl *impl;
    const velto::Paragraph &p;
    velto::EdgeWidths edges;
    int room_first, room_rest;
    std::vector<int64_t> width_before;
    std::vector<double> stretch_before, shrink_before;
    std::vector<int> ink_end, hyphen, cands;
    static constexpr double kInf = std::numeric_limits<double>::infinity();

    ParagraphCost(VeltoLayout *layout, int indent)
        : impl(layout->impl), p(layout->impl->paragraphs[0]), edges(layout->impl, p),
          room_first(velto_layout_get_width(layout) - indent),
          room_rest(velto_layout_get_width(layout))
    {
        const int n = p.n_chars();
        width_before.assign(n + 1, 0);
        stretch_before.assign(n + 1, 0);
        shrink_before.assign(n + 1, 0);
        ink_end.assign(n + 1, 0);
        hyphen.assign(n + 1, 0);
        for (int i = 0; i < n; i++) {
            bool white = p.attrs[i].is_white;
            velto::Glue glue = white ? velto::space_glue(impl, p, i) : velto::Glue{0, 0};
            width_before[i + 1] = width_before[i] + p.char_width[i];
            stretch_before[i + 1] = stretch_before[i] + glue.stretch * p.char_width[i];
            shrink_before[i + 1] = shrink_before[i] + glue.shrink * p.char_width[i];
            ink_end[i + 1] = white ? ink_end[i] : i + 1;
        }
        for (int i = 1; i < n; i++) {
            if (!p.attrs[i].is_line_break)
                continue;
            cands.push_back(i);
            if (velto::break_needs_hyphen(impl, p, i))
                hyphen[i] = velto::hyphen_run(const_cast<LayoutImpl *>(impl), p, i).width;
        }
        cands.push_back(p.n_chars());
    }
    struct Line {
        double cost, badness;
        int fitness;
    };
    // The line [a, b); a hyphen at a ended the line before.
    Line line(int a, int b) const
    {
        const double room = a == 0 ? room_first : room_rest;
        const int e = std::max(a, ink_end[b]);
        const bool last = b == p.n_chars();
        const double w = (double) (width_before[e] - width_before[a] + hyphen[b] + edges.fix(a, e));
        if (impl->justify) {
            const velto::LineDemerits &d = velto::kLineDemerits;
            double badness = 0;
            int fitness = velto::kDecent;
            if (w > room) {
                double shrink = last ? 0 : shrink_before[e] - shrink_before[a];
                if (w - shrink > room)
                    return {kInf, kInf, fitness};
                badness = 100 * std::pow((w - room) / shrink, 3);
                fitness = badness > 12 ? velto::kTight : velto::kDecent;
            } else if (!last) {
                double stretch = std::max(stretch_before[e] - stretch_before[a], 0.01 * room);
                badness = 100 * std::pow((room - w) / stretch, 3);
                fitness = badness > 99   ? velto::kVeryLoose
                          : badness > 12 ? velto::kLoose
                                         : velto::kDecent;
            }
            double cost = std::pow(d.line_penalty + badness, 2);
            if (hyphen[b] > 0)
                cost += d.hyphen_penalty * d.hyphen_penalty + (hyphen[a] > 0 ? d.double_hyphen : 0);
            if (last && hyphen[a] > 0)
                cost += d.final_hyphen;
            return {cost, badness, fitness};
        }
        if (w > room)
            return {kInf, kInf, 0};
        double cost = 0;
        if (!last) {
            double share = (room - w) / room;
            cost = share * share;
        }
        const velto::HyphenCosts &costs = velto::kRaggedHyphenCosts;
        if (hyphen[b] > 0)
            cost += costs.hyphen + (hyphen[a] > 0 ? costs.consecutive : 0);
        if (last && hyphen[a] > 0)
            cost += costs.final;
        return {cost, 0, 0};
    }
    // What two lines in a row cost on top of their own: fitness classes
    // two apart, a third hyphen in a row (after_hyphen: the line before
    // started after one).
    double between(const Line &before, const Line &after, bool after_hyphen, int a, int b) const
    {
        if (!impl->justify)
            return 0;
        double cost =
            std::abs(before.fitness - after.fitness) > 1 ? velto::kLineDemerits.adjacent : 0;
        if (after_hyphen && hyphen[a] > 0 && hyphen[b] > 0)
            cost += velto::kLineDemerits.triple_hyphen;
        return cost;
    }
    double of_lines(VeltoLayout *layout) const
    {
        double sum = 0;
        Line before{0, 0, velto::kDecent};
        bool after_hyphen = false;
        for (const auto &l : layout->impl->lines) {
            Line here = line(l->first_char, l->end_char);
            sum += here.cost + between(before, here, after_hyphen, l->first_char, l->end_char);
            after_hyphen = hyphen[l->first_char] > 0;
            before = here;
        }
        return sum;
    }
    // The least cost over every choice of breaks (with hyphens false,
    // of those that end no line with a hyphen and keep every line within
    // the pretolerance), by a dynamic program that tries every earlier
    // candidate as the start of each line, by the state of the line before.
    double least(bool hyphens) const
    {
        const int states = 2 * velto::kFitnessClasses;
        const size_t m = cands.size();
        std::vector<double> best(m * states, kInf);
        auto usable = [&](size_t k) { return hyphens || k + 1 == m || hyphen[cands[k]] == 0; };
        for (size_t k = 0; k < m; k++) {
            if (!usable(k))
                continue;
            for (long j = -1; j < (long) k; j++) {
                if (j >= 0 && !usable((size_t) j))
                    continue;
                const int a = j < 0 ? 0 : cands[(size_t) j];
                const Line here = line(a, cands[k]);
                if (here.cost == kInf || (!hyphens && here.badness > velto::kPretolerance))
                    continue;
                const bool after_hyphen = hyphen[a] > 0;
                const size_t at = k * states + (size_t) (here.fitness * 2 + after_hyphen);
                for (int st = 0; st < states; st++) {
                    double prev = j < 0 ? (st == velto::kDecent * 2 ? 0 : kInf)
                                        : best[(size_t) j * states + (size_t) st];
                    if (prev == kInf)
                        continue;
                    // Only the fitness of the state before matters here.
                    Line before{0, 0, st / 2};
                    double total = prev + here.cost + between(before, here, st & 1, a, cands[k]);
                    best[at] = std::min(best[at], total);
                }
            }
        }
        size_t at = (m - 1) * states;
        for (int st = 1; st < states; st++)
            if (best[(m - 1) * states + (size_t) st] < best[at])
                at = (m - 1) * states + (size_t) st;
        return best[at];
    }
    // What the optimal strategy reaches: justified, the breaks without
    // hyphens where some keep within the pretolerance.
    double least() const
    {
        double plain = impl->justify ? least(false) : kInf;
        return plain < kInf ? plain : least(true);
    }
};

// Optimal breaks cost what the least costly choice of breaks does, found
// by trying every candidate as every line's start: ragged and justified
// (TeX's demerits), with manual and dictionary hyphens (whose hyphens
// cost, and cost more on consecutive lines and on the last full line),
// an indented first line, lines that hold many candidates, and thirty
// paragraphs in all.  Greedy breaks never cost less than the least of
// all breaks, and on some of these paragraphs they cost more.
TEST_F(ParagraphTest, OptimalBreaksCostTheLeastOfAllBreaks)
{
    const char *french =
        "Les bibliothèques municipales sont nées des sociétés de lecture, où des négociants "
        "payaient une cotisation annuelle pour lire les journaux et emprunter parfois un récit "
        "de voyage; au siècle suivant, elles ouvrirent leurs portes à tous les habitants.";
    std::string tiny;
    for (int i = 0; i < 120; i++)
        tiny += i % 3 ? "a " : "bc ";
    const std::vector<std::string> en = corpus_paragraphs("en.txt"),
                                   de = corpus_paragraphs("de.txt"),
                                   fr = corpus_paragraphs("fr.txt");
    ASSERT_GE(en.size(), 9u);
    const std::string long_en = en[0] + " " + en[1] + " " + en[2] + " " + en[3];
    ASSERT_GE(de.size(), 4u);
    ASSERT_GE(fr.size(), 3u);
    struct Case {
        const char *lang, *text;
        int width, indent;
        VeltoHyphens hyphens;
        bool justify;
    };
    const Case cases[] = {
        {"en", kProse, 150, 0, VELTO_HYPHENS_MANUAL, false},
        {"en", kProse, 210, 0, VELTO_HYPHENS_MANUAL, false},
        {"en", kProse, 270, 0, VELTO_HYPHENS_MANUAL, false},
        {"en", kProse, 150, 0, VELTO_HYPHENS_AUTO, false},
        {"en", kProse, 180, 0, VELTO_HYPHENS_AUTO, false},
        {"en", kProse, 240, 0, VELTO_HYPHENS_AUTO, false},
        {"en", kProse, 180, 0, VELTO_HYPHENS_MANUAL, true},
        {"en", kProse, 150, 0, VELTO_HYPHENS_AUTO, true},
        {"en", kProse, 210, 0, VELTO_HYPHENS_AUTO, true},
        {"en", kProse, 200, 60, VELTO_HYPHENS_AUTO, false},
        {"fr", french, 170, 0, VELTO_HYPHENS_MANUAL, false},
        {"fr", french, 170, 0, VELTO_HYPHENS_AUTO, false},
        {"fr", french, 230, 0, VELTO_HYPHENS_AUTO, true},
        {"en", tiny.c_str(), 400, 0, VELTO_HYPHENS_MANUAL, false},
        // Paragraphs of the benchmark's corpus, justified.
        {"en", en[0].c_str(), 240, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[1].c_str(), 240, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[2].c_str(), 320, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[3].c_str(), 320, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[4].c_str(), 520, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[5].c_str(), 200, 20, VELTO_HYPHENS_AUTO, true},
        {"en", en[6].c_str(), 280, 0, VELTO_HYPHENS_MANUAL, true},
        {"en", en[7].c_str(), 600, 0, VELTO_HYPHENS_AUTO, true},
        {"de", de[0].c_str(), 240, 0, VELTO_HYPHENS_AUTO, true},
        {"de", de[1].c_str(), 300, 0, VELTO_HYPHENS_AUTO, true},
        {"de", de[2].c_str(), 560, 0, VELTO_HYPHENS_AUTO, true},
        {"de", de[3].c_str(), 260, 0, VELTO_HYPHENS_MANUAL, true},
        {"fr", fr[0].c_str(), 240, 0, VELTO_HYPHENS_AUTO, true},
        {"fr", fr[1].c_str(), 640, 0, VELTO_HYPHENS_AUTO, true},
        {"fr", fr[2].c_str(), 200, 0, VELTO_HYPHENS_AUTO, false},
        {"en", en[8].c_str(), 180, 0, VELTO_HYPHENS_AUTO, false},
        {"en", long_en.c_str(), 700, 0, VELTO_HYPHENS_AUTO, true},
        {"en", long_en.c_str(), 560, 0, VELTO_HYPHENS_AUTO, true},
        {"en", long_en.c_str(), 900, 0, VELTO_HYPHENS_AUTO, true},
        {"en", kProse, 500, 0, VELTO_HYPHENS_AUTO, true},
        {"en", tiny.c_str(), 300, 0, VELTO_HYPHENS_AUTO, true},
        // Set without hyphens, though hyphens would cost less.
        {"en", en[0].c_str(), 450, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[1].c_str(), 650, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[6].c_str(), 610, 0, VELTO_HYPHENS_AUTO, true},
        {"de", de[3].c_str(), 590, 0, VELTO_HYPHENS_AUTO, true},
        // Lines whose fitness classes lie apart cost more here.
        {"en", en[3].c_str(), 360, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[1].c_str(), 640, 0, VELTO_HYPHENS_AUTO, true},
        {"en", en[5].c_str(), 470, 0, VELTO_HYPHENS_AUTO, true},
    };
    int greedy_dearer = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << " width " << c.width << " indent " << c.indent
                                        << " hyphens " << c.hyphens << " justify " << c.justify);
        double cost[2], least_of_all = 0;
        std::vector<int> at[2];
        for (VeltoWrapStrategy s : {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_OPTIMAL}) {
            VeltoLayout *layout = layout_in(c.lang, c.text, c.hyphens);
            velto_layout_set_width(layout, c.width * VELTO_SCALE);
            velto_layout_set_indent(layout, c.indent * VELTO_SCALE);
            velto_layout_set_justify(layout, c.justify);
            velto_layout_set_wrap_strategy(layout, s);
            velto_layout_get_line_count(layout);
            ParagraphCost model(layout, c.indent * VELTO_SCALE);
            cost[s] = model.of_lines(layout);
            at[s] = starts(layout);
            if (s == VELTO_WRAP_STRATEGY_OPTIMAL) {
                double least = model.least();
                EXPECT_NEAR(cost[s], least, 1e-9 * least);
                least_of_all = model.least(true);
            }
            g_object_unref(layout);
        }
        EXPECT_GE(cost[0], least_of_all - 1e-9 * least_of_all);
        greedy_dearer += at[0] != at[1] && cost[0] > cost[1] * 1.01;
    }
    EXPECT_GE(greedy_dearer, 6);
}

// Balanced keeps greedy's number of lines and narrows the spread of their
// lengths: the heading's last line no longer holds one word.
TEST_F(ParagraphTest, BalancedLinesAreCloserInLength)
{
    const char *heading = "A heading that greedy breaking leaves with one word";
    std::vector<int> w[3];
    for (VeltoWrapStrategy s : {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_BALANCED}) {
        VeltoLayout *layout = make_layout("DejaVu Sans Bold 14", heading);
        velto_layout_set_width(layout, 360 * VELTO_SCALE);
        velto_layout_set_wrap_strategy(layout, s);
        w[s] = widths(layout);
        g_object_unref(layout);
    }
    ASSERT_EQ(w[0].size(), 2u);
    ASSERT_EQ(w[2].size(), w[0].size());
    auto spread = [](const std::vector<int> &v) {
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    EXPECT_LT(spread(w[2]), spread(w[0]));
    EXPECT_GT(w[2].back(), w[0].back());
    // A longer paragraph keeps its number of lines too, each within the
    // width, and its shortest line grows.
    for (int width : {150, 210, 270}) {
        SCOPED_TRACE(width);
        std::vector<int> lines[3];
        for (VeltoWrapStrategy s : {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_BALANCED}) {
            VeltoLayout *layout = layout_in("en", kProse, VELTO_HYPHENS_AUTO);
            velto_layout_set_width(layout, width * VELTO_SCALE);
            velto_layout_set_wrap_strategy(layout, s);
            lines[s] = widths(layout);
            g_object_unref(layout);
        }
        ASSERT_EQ(lines[2].size(), lines[0].size());
        EXPECT_LE(*std::max_element(lines[2].begin(), lines[2].end()), width * VELTO_SCALE);
        EXPECT_GT(*std::min_element(lines[2].begin(), lines[2].end()),
                  *std::min_element(lines[0].begin(), lines[0].end()));
    }
    EXPECT_LE(*std::max_element(w[2].begin(), w[2].end()), 360 * VELTO_SCALE);
}

// Word-char wrapping breaks a word only when it is wider than the line
// by itself, in every strategy, justified or not and whatever the
// hyphens: a loose line costs less than a word cut at any letter.
TEST_F(ParagraphTest, WordCharBreaksOnlyWordsWiderThanTheLine)
{
    struct Case {
        const char *lang, *file;
        int width;
    };
    const Case cases[] = {
        {"de", "de.txt", 240}, {"de", "de.txt", 100}, {"en", "en.txt", 120}, {"en", "en.txt", 240}};
    int cut = 0;
    for (const Case &c : cases) {
        std::vector<std::string> paragraphs = corpus_paragraphs(c.file);
        ASSERT_FALSE(paragraphs.empty()) << c.file;
        for (VeltoWrapStrategy s : {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_OPTIMAL,
                                    VELTO_WRAP_STRATEGY_BALANCED})
            for (bool justify : {false, true})
                for (VeltoHyphens h : {VELTO_HYPHENS_NONE, VELTO_HYPHENS_MANUAL}) {
                    SCOPED_TRACE(testing::Message()
                                 << c.file << " width " << c.width << " strategy " << s
                                 << " justify " << justify << " hyphens " << h);
                    for (const std::string &text : paragraphs) {
                        VeltoLayout *layout = layout_in(c.lang, text.c_str(), h);
                        const int width = c.width * VELTO_SCALE;
                        velto_layout_set_width(layout, width);
                        velto_layout_set_wrap(layout, VELTO_WRAP_WORD_CHAR);
                        velto_layout_set_wrap_strategy(layout, s);
                        velto_layout_set_justify(layout, justify);
                        velto_layout_get_line_count(layout);
                        for (const auto &line : layout->impl->lines) {
                            const velto::Paragraph &p = layout->impl->paragraphs[line->paragraph];
                            const int end = line->end_char, n = p.n_chars();
                            if (end >= n || p.attrs[end].is_line_break)
                                continue;
                            int a = end, b = end;
                            while (a > 0 && !p.attrs[a].is_line_break)
                                a--;
                            while (b < n && !p.attrs[b].is_line_break)
                                b++;
                            while (b > a && p.attrs[b - 1].is_white)
                                b--;
                            int64_t word = 0;
                            for (int i = a; i < b; i++)
                                word += p.char_width[i];
                            EXPECT_GT(word, width)
                                << text.substr((size_t) p.char_offset[a],
                                               (size_t) (p.char_offset[b] - p.char_offset[a]));
                            cut++;
                        }
                        g_object_unref(layout);
                    }
                }
    }
    // The narrow German column has words wider than itself.
    EXPECT_GT(cut, 0);
}

// A line that starts or ends inside a ligature (of-fer, ef-fected,
// speci-fic) is measured as drawn, shaped again, so that no line runs past
// the width: ragged and justified, at every fifth width from 100 to 400
// pixels, in every strategy, with dictionary hyphens and with char wrap.
TEST_F(ParagraphTest, LinesBrokenInsideLigaturesFitTheWidth)
{
    const char *text = "the extent such circumvention is effected by exercising rights under this "
                       "License with respect to the office, an offer of specific affluent "
                       "suffixes, effortless officials offering difficult fjords and baffling "
                       "efficiency";
    int inside = 0;
    for (VeltoWrapMode mode : {VELTO_WRAP_WORD, VELTO_WRAP_CHAR})
        for (VeltoWrapStrategy s : {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_OPTIMAL,
                                    VELTO_WRAP_STRATEGY_BALANCED})
            for (bool justify : {false, true})
                for (int width = 100; width <= 400; width += 5) {
                    SCOPED_TRACE(testing::Message()
                                 << "wrap " << mode << " strategy " << s << " justify " << justify
                                 << " width " << width);
                    VeltoLayout *layout = make_layout("DejaVu Serif 11", text);
                    VeltoAttrList *attrs = velto_attr_list_new();
                    velto_attr_list_insert(
                        attrs, velto_attr_language_new(velto_language_from_string("en-us")));
                    velto_layout_set_attributes(layout, attrs);
                    velto_attr_list_unref(attrs);
                    velto_layout_set_hyphens(layout, VELTO_HYPHENS_AUTO);
                    velto_layout_set_width(layout, width * VELTO_SCALE);
                    velto_layout_set_wrap(layout, mode);
                    velto_layout_set_wrap_strategy(layout, s);
                    velto_layout_set_justify(layout, justify);
                    std::vector<int> w = widths(layout);
                    for (size_t i = 0; i < w.size(); i++) {
                        EXPECT_LE(w[i], width * VELTO_SCALE) << "line " << i;
                        const auto &line = *layout->impl->lines[i];
                        const velto::Paragraph &p = layout->impl->paragraphs[line.paragraph];
                        if (line.end_char < p.n_chars() &&
                            text[p.char_offset[line.end_char]] == 'f' &&
                            text[p.char_offset[line.end_char] - 1] == 'f')
                            inside++;
                    }
                    g_object_unref(layout);
                }
    // Some lines end between two letters of a ligature.
    EXPECT_GT(inside, 20);
}

// Justified optimal lines may shrink their spaces, never past a third of
// their width nor past the measure, and every line but the last fills
// the width; English spaces a sentence's end more than its other spaces,
// French does not.
TEST_F(ParagraphTest, JustifiedSpacesStretchAndShrinkByTheirGlue)
{
    const char *text = "The keeper climbed the stairs. He lit the lamp at dusk, and the ships "
                       "passed safely. Nobody thanked him; nobody ever did. The sea kept its own "
                       "counsel, and so did he, through storms and calm nights alike.";
    int shrunk = 0, wider_after_stop[2] = {0, 0};
    for (const char *lang : {"en", "fr"})
        for (int width = 150; width <= 400; width += 10) {
            SCOPED_TRACE(testing::Message() << lang << " width " << width);
            VeltoLayout *layout = layout_in(lang, text, VELTO_HYPHENS_AUTO);
            velto_layout_set_width(layout, width * VELTO_SCALE);
            velto_layout_set_justify(layout, true);
            velto_layout_set_wrap_strategy(layout, VELTO_WRAP_STRATEGY_OPTIMAL);
            std::vector<int> w = widths(layout);
            for (size_t i = 0; i < w.size(); i++) {
                const auto &line = *layout->impl->lines[i];
                const velto::Paragraph &p = layout->impl->paragraphs[line.paragraph];
                EXPECT_LE(w[i], width * VELTO_SCALE) << "line " << i;
                if (line.last_of_paragraph)
                    continue;
                EXPECT_NEAR(w[i], width * VELTO_SCALE, 1) << "line " << i;
                int after_stop = -1, other = -1;
                for (const auto &run : line.runs)
                    for (const auto &g : run.glyphs) {
                        int c = p.char_at_byte((int) g.cluster);
                        if (!p.attrs[c].is_white || c + 1 >= line.end_char)
                            continue;
                        EXPECT_GE(3 * g.advance, 2 * p.char_width[c] - 3) << "line " << i;
                        shrunk += g.advance < p.char_width[c];
                        (text[p.char_offset[c] - 1] == '.' ? after_stop : other) = g.advance;
                    }
                if (after_stop >= 0 && other >= 0 && after_stop > other + 1)
                    wider_after_stop[lang[0] == 'f']++;
            }
            g_object_unref(layout);
        }
    EXPECT_GT(shrunk, 10);
    EXPECT_GT(wider_after_stop[0], 5);
    EXPECT_EQ(wider_after_stop[1], 0);
}

// With every strategy, the lines cover the text in order, fit the width
// (a single overlong word aside) and keep what the other settings ask:
// justified lines fill the width, an indent shortens the first line,
// ellipsizing keeps its line count, right-to-left paragraphs and mandatory
// breaks inside a paragraph hold.
TEST_F(ParagraphTest, StrategiesWorkWithTheOtherSettings)
{
    enum Setting {
        kPlain,
        kJustify,
        kIndent,
        kHanging,
        kEllipsize,
        kRtl,
        kSeparator,
        kLongWord
    };
    const char *rtl = "\u05D6\u05D4\u05D5 \u05D8\u05E7\u05E1\u05D8 \u05E2\u05D1\u05E8\u05D9 "
                      "\u05D0\u05E8\u05D5\u05DA \u05E9\u05E0\u05E9\u05D1\u05E8 \u05DC\u05E9\u05D5"
                      "\u05E8\u05D5\u05EA \u05E8\u05D1\u05D5\u05EA \u05D1\u05E6\u05D5\u05E8\u05D4 "
                      "\u05D8\u05D5\u05D1\u05D4 \u05D9\u05D5\u05EA\u05E8 \u05DE\u05D4\u05E8\u05D2"
                      "\u05D9\u05DC \u05D5\u05E9\u05D5\u05D1 \u05D5\u05E9\u05D5\u05D1.";
    const std::string separated = std::string(kProse).insert(60, "\u2028");
    const std::string long_word =
        std::string(kProse).insert(40, "Donaudampfschifffahrtsgesellschaftskapitän ");
    for (Setting setting :
         {kPlain, kJustify, kIndent, kHanging, kEllipsize, kRtl, kSeparator, kLongWord}) {
        for (VeltoWrapStrategy s : {VELTO_WRAP_STRATEGY_GREEDY, VELTO_WRAP_STRATEGY_OPTIMAL,
                                    VELTO_WRAP_STRATEGY_BALANCED}) {
            for (VeltoWrapMode mode : {VELTO_WRAP_WORD, VELTO_WRAP_WORD_CHAR, VELTO_WRAP_CHAR}) {
                SCOPED_TRACE(testing::Message()
                             << "setting " << setting << " strategy " << s << " wrap " << mode);
                const char *text = setting == kRtl         ? rtl
                                   : setting == kSeparator ? separated.c_str()
                                   : setting == kLongWord  ? long_word.c_str()
                                                           : kProse;
                VeltoLayout *layout = layout_in("en", text, VELTO_HYPHENS_AUTO);
                const int width = 160 * VELTO_SCALE;
                velto_layout_set_width(layout, width);
                velto_layout_set_wrap(layout, mode);
                velto_layout_set_wrap_strategy(layout, s);
                velto_layout_set_justify(layout, setting == kJustify);
                velto_layout_set_single_paragraph_mode(layout, setting == kSeparator);
                const int indent = 30 * VELTO_SCALE;
                if (setting == kIndent || setting == kHanging)
                    velto_layout_set_indent(layout, setting == kIndent ? indent : -indent);
                if (setting == kEllipsize) {
                    velto_layout_set_ellipsize(layout, VELTO_ELLIPSIZE_END);
                    velto_layout_set_height(layout, -3);
                }
                const int n = velto_layout_get_line_count(layout);
                std::vector<int> w = widths(layout);
                int at = 0;
                for (int i = 0; i < n; i++) {
                    auto *line = velto_layout_get_line_readonly(layout, i);
                    EXPECT_EQ(line->start_index, at) << i;
                    at += line->length;
                    int room = width;
                    if ((setting == kIndent && i == 0) || (setting == kHanging && i > 0))
                        room -= indent;
                    bool overlong = setting == kLongWord && mode == VELTO_WRAP_WORD;
                    if (!overlong) {
                        EXPECT_LE(w[i], room) << i;
                    }
                    const auto &impl_line = *layout->impl->lines[i];
                    if (setting == kJustify && !impl_line.last_of_paragraph) {
                        EXPECT_NEAR(w[i], width, VELTO_SCALE) << i;
                    }
                }
                EXPECT_EQ(at, (int) strlen(text));
                if (setting == kEllipsize) {
                    EXPECT_EQ(n, 3);
                    EXPECT_TRUE(layout->impl->lines.back()->ellipsized);
                }
                if (setting == kRtl) {
                    EXPECT_EQ(velto_layout_get_line_readonly(layout, 0)->resolved_dir,
                              VELTO_DIRECTION_RTL);
                }
                if (setting == kSeparator) {
                    EXPECT_GT(n, 2);
                }
                g_object_unref(layout);
            }
        }
    }
}

} // namespace
