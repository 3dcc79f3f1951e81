// SPDX-License-Identifier: MIT
// Paragraph typography: hyphenation from dictionaries, checked against
// libhyphen itself, and the optimal and balanced wrap strategies, checked
// against greedy breaking and with the other settings of a layout.
#include "layout-fixture.h"
#include "layout/optimal-breaking.hh"
#include "text/dictionary-hyphens.hh"
#include "text/dictionary-tables.hh"

#include <glib/gstdio.h>
#include <hyphen.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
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
// laid-out layout, from its characters' advances: each line but the last
// costs its squared slack as a share of the width (justified: of the
// width of its inner spaces), a hyphen at its end costs more, and more
// again after a hyphenated line.
struct ParagraphCost {
    const LayoutImpl *impl;
    const velto::Paragraph &p;
    int room_first, room_rest;
    std::vector<int64_t> width_before, space_before;
    std::vector<int> ink_end, hyphen, cands;

    ParagraphCost(VeltoLayout *layout, int indent)
        : impl(layout->impl), p(layout->impl->paragraphs[0]),
          room_first(velto_layout_get_width(layout) - indent),
          room_rest(velto_layout_get_width(layout))
    {
        const int n = p.n_chars();
        width_before.assign(n + 1, 0);
        space_before.assign(n + 1, 0);
        ink_end.assign(n + 1, 0);
        hyphen.assign(n + 1, 0);
        for (int i = 0; i < n; i++) {
            bool white = p.attrs[i].is_white;
            width_before[i + 1] = width_before[i] + p.char_width[i];
            space_before[i + 1] = space_before[i] + (white ? p.char_width[i] : 0);
            ink_end[i + 1] = white ? ink_end[i] : i + 1;
        }
        for (int i = 1; i < n; i++) {
            if (!p.attrs[i].is_line_break)
                continue;
            cands.push_back(i);
            if (velto::break_needs_hyphen(impl, p, i))
                hyphen[i] = velto::hyphen_run(const_cast<LayoutImpl *>(impl), p, i).width;
        }
        cands.push_back(n);
    }
    // The line [a, b); a hyphen at a ended the line before.
    double line(int a, int b) const
    {
        const double room = a == 0 ? room_first : room_rest;
        int e = std::max(a, ink_end[b]);
        double w = (double) (width_before[e] - width_before[a] + hyphen[b]);
        if (w > room)
            return std::numeric_limits<double>::infinity();
        double cost = 0;
        if (b < p.n_chars()) {
            double spaces = (double) (space_before[e] - space_before[a]);
            double share = (room - w) / (impl->justify ? std::max(spaces, 0.02 * room) : room);
            cost = share * share;
        }
        const velto::HyphenCosts &costs =
            impl->justify ? velto::kJustifiedHyphenCosts : velto::kRaggedHyphenCosts;
        if (hyphen[b] > 0)
            cost += costs.hyphen + (hyphen[a] > 0 ? costs.consecutive : 0);
        return cost;
    }
    double of_lines(VeltoLayout *layout) const
    {
        double sum = 0;
        for (const auto &l : layout->impl->lines)
            sum += line(l->first_char, l->end_char);
        return sum;
    }
    // The least cost over every choice of breaks, by a dynamic program
    // that tries every earlier candidate as the start of each line.
    double least() const
    {
        std::vector<double> best(cands.size(), std::numeric_limits<double>::infinity());
        for (size_t k = 0; k < cands.size(); k++) {
            best[k] = line(0, cands[k]);
            for (size_t j = 0; j < k; j++)
                best[k] = std::min(best[k], best[j] + line(cands[j], cands[k]));
        }
        return best.back();
    }
};

// Optimal breaks cost what the least costly choice of breaks does, found
// by trying every candidate as every line's start: ragged and justified,
// with manual and dictionary hyphens (whose hyphens cost, and cost more
// on consecutive lines), an indented first line, and lines that hold
// many candidates.  Greedy breaks never cost less, and on some of these
// paragraphs they cost more.
TEST_F(ParagraphTest, OptimalBreaksCostTheLeastOfAllBreaks)
{
    const char *french =
        "Les bibliothèques municipales sont nées des sociétés de lecture, où des négociants "
        "payaient une cotisation annuelle pour lire les journaux et emprunter parfois un récit "
        "de voyage; au siècle suivant, elles ouvrirent leurs portes à tous les habitants.";
    std::string tiny;
    for (int i = 0; i < 120; i++)
        tiny += i % 3 ? "a " : "bc ";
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
    };
    int greedy_dearer = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lang << " width " << c.width << " indent " << c.indent
                                        << " hyphens " << c.hyphens << " justify " << c.justify);
        double cost[2];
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
            }
            g_object_unref(layout);
        }
        EXPECT_GE(cost[0], cost[1] - 1e-9 * cost[1]);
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
