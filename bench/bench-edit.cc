// SPDX-License-Identifier: MIT
// Editing a document: a 100 KB text of 100 paragraphs, laid out at a
// width, then changed as an editor changes it, with the text set again (or
// edited in place) and the extents asked after every change: one letter of
// one paragraph changed (a keystroke), a letter typed and erased, a
// paragraph inserted, a paragraph deleted, the width changed.  A fresh
// layout of the same document is the baseline.  Then the same keystroke
// in a 10 MB document and in a 100 KB paragraph of its own (also in other
// scripts, and under the optimal strategy), a paste, the keystroke (and a
// letter typed and erased) in 10 MB whose every paragraph has attributes,
// and the log attrs asked after a keystroke, of the whole text and of a
// line; and a letter typed or erased in 10 MB followed by one query near it
// (a motion, word and sentence bounds, a selection's rectangles, the line
// at a height, a motion down a line), and the sentence at an index of a
// 100 KB paragraph.
// Every keystroke changes the text (a letter is never set to the one it
// replaces), and only the layout's calls are timed, not the making of the
// bench's own text.  And the cursor queries on one long line (8,000 and
// 32,000 characters, Latin with Hebrew words): a motion, a hit test, the x
// ranges of a selection and its rectangles, and an iterator's pass over
// its clusters; and a hit test in documents of 100 KB to 10 MB.
#include <velto/velto-ft2.h>
#include <velto/velto.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kParagraphs = 100;
constexpr size_t kParagraphBytes = 1000;

std::vector<std::string> document(int count = kParagraphs, size_t bytes = kParagraphBytes)
{
    static const char *const words[] = {"the",    "quick", "brown",  "fox",    "jumps", "over",
                                        "lazy",   "dog",   "while",  "editor", "keeps", "paragraph",
                                        "layout", "text",  "shaped", "lines",  "wraps", "office",
                                        "waffle", "never", "again",  "under",  "width", "change"};
    std::vector<std::string> paragraphs;
    unsigned k = 0;
    for (int p = 0; p < count; p++) {
        std::string s;
        while (s.size() < bytes) {
            s += words[(k * 7 + p) % 24];
            s += (++k % 11) ? " " : ". ";
        }
        s.resize(bytes);
        paragraphs.push_back(s);
    }
    return paragraphs;
}

std::string joined(const std::vector<std::string> &paragraphs)
{
    std::string text;
    for (size_t i = 0; i < paragraphs.size(); i++) {
        if (i)
            text += '\n';
        text += paragraphs[i];
    }
    return text;
}

struct Editor {
    VeltoFontMap *map = velto_ft2_font_map_new();
    VeltoContext *context = velto_font_map_create_context(map);
    VeltoLayout *layout = nullptr;

    Editor()
    {
        VeltoFontDescription *desc = velto_font_description_from_string("DejaVu Sans 12");
        velto_context_set_font_description(context, desc);
        velto_font_description_free(desc);
    }
    ~Editor()
    {
        if (layout)
            g_object_unref(layout);
        g_object_unref(context);
        g_object_unref(map);
    }
    VeltoLayout *make(const std::string &text, int width)
    {
        VeltoLayout *l = velto_layout_new(context);
        velto_layout_set_width(l, width * VELTO_SCALE);
        velto_layout_set_text(l, text.data(), (int) text.size());
        return l;
    }
    void open(const std::string &text)
    {
        layout = make(text, 600);
        measure();
    }
    int measure()
    {
        VeltoRectangle logical;
        velto_layout_get_extents(layout, nullptr, &logical);
        return logical.height;
    }
    void set(const std::string &text)
    {
        velto_layout_set_text(layout, text.data(), (int) text.size());
    }
};

// The baseline: the whole document laid out by a new layout.
void BM_FreshLayout(benchmark::State &state)
{
    Editor e;
    const std::string text = joined(document());
    for (auto _ : state) {
        VeltoLayout *l = e.make(text, 600);
        VeltoRectangle logical;
        velto_layout_get_extents(l, nullptr, &logical);
        benchmark::DoNotOptimize(logical);
        g_object_unref(l);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (int64_t) text.size());
}

// The byte a keystroke changes: one of a middle paragraph's letters, a
// different place each time, set to a letter it is not.
struct Keys {
    size_t from, size; // of the paragraph
    unsigned k = 0;
    size_t next(std::string &text)
    {
        size_t at = from + (size_t) (k++ * 37) % size;
        while (text[at] == ' ' || text[at] == '.')
            at = from + (at - from + 1) % size;
        text[at] = text[at] == 'x' ? 'y' : 'x';
        return at;
    }
};

// One letter of a middle paragraph changed per keystroke.
void BM_Keystroke(benchmark::State &state)
{
    Editor e;
    std::string text = joined(document());
    e.open(text);
    Keys keys{(kParagraphs / 2) * (kParagraphBytes + 1), kParagraphBytes};
    for (auto _ : state) {
        state.PauseTiming();
        keys.next(text);
        state.ResumeTiming();
        e.set(text);
        benchmark::DoNotOptimize(e.measure());
    }
}

// The same keystroke through replace_text.
void BM_KeystrokeInPlace(benchmark::State &state)
{
    Editor e;
    std::string text = joined(document());
    e.open(text);
    Keys keys{(kParagraphs / 2) * (kParagraphBytes + 1), kParagraphBytes};
    for (auto _ : state) {
        size_t at = keys.next(text);
        velto_layout_replace_text(e.layout, (int) at, 1, &text[at], 1);
        benchmark::DoNotOptimize(e.measure());
    }
}

// A letter typed into a middle paragraph, then erased: every paragraph
// after it moves by a byte.
void BM_TypeAndErase(benchmark::State &state)
{
    Editor e;
    std::vector<std::string> paragraphs = document();
    e.open(joined(paragraphs));
    unsigned k = 0;
    for (auto _ : state) {
        std::string &p = paragraphs[kParagraphs / 2];
        if (k++ % 2 == 0)
            p.insert(p.size() / 2, 1, 'x');
        else
            p.erase(p.size() / 2 - 1, 1);
        e.set(joined(paragraphs));
        benchmark::DoNotOptimize(e.measure());
    }
}

// The document changed to edited (timed), then (untimed) put back.
void time_edit(benchmark::State &state, const std::string &text, const std::string &edited)
{
    Editor e;
    e.open(text);
    for (auto _ : state) {
        e.set(edited);
        benchmark::DoNotOptimize(e.measure());
        state.PauseTiming();
        e.set(text);
        e.measure();
        state.ResumeTiming();
    }
}

// A paragraph inserted in the middle, then (untimed) taken out again.
void BM_InsertParagraph(benchmark::State &state)
{
    std::vector<std::string> paragraphs = document();
    std::vector<std::string> longer = paragraphs;
    longer.insert(longer.begin() + kParagraphs / 2, "A new paragraph typed in the middle.");
    time_edit(state, joined(paragraphs), joined(longer));
}

// A middle paragraph deleted, then (untimed) put back.
void BM_DeleteParagraph(benchmark::State &state)
{
    std::vector<std::string> paragraphs = document();
    std::vector<std::string> shorter = paragraphs;
    shorter.erase(shorter.begin() + kParagraphs / 2);
    time_edit(state, joined(paragraphs), joined(shorter));
}

// The width changed, as when a window is resized.
void BM_WidthChange(benchmark::State &state)
{
    Editor e;
    e.open(joined(document()));
    unsigned k = 0;
    for (auto _ : state) {
        velto_layout_set_width(e.layout, (500 + (int) (k++ % 2) * 100) * VELTO_SCALE);
        benchmark::DoNotOptimize(e.measure());
    }
}

// The same text set again.
void BM_SameText(benchmark::State &state)
{
    Editor e;
    const std::string text = joined(document());
    e.open(text);
    for (auto _ : state) {
        e.set(text);
        benchmark::DoNotOptimize(e.measure());
    }
}

// The attributes of a 10 MB document of `count` paragraphs of `bytes`
// bytes: in every paragraph a bold word, a coloured span, a larger span,
// and in one paragraph a language.
VeltoAttrList *document_attributes(int count, size_t bytes)
{
    VeltoAttrList *list = velto_attr_list_new();
    auto add = [&](VeltoAttribute *a, size_t start, size_t end) {
        a->start_index = (guint) start;
        a->end_index = (guint) end;
        velto_attr_list_insert(list, a);
    };
    for (int p = 0; p < count; p++) {
        const size_t at = (size_t) p * (bytes + 1);
        add(velto_attr_weight_new(VELTO_WEIGHT_BOLD), at + 4, at + 9);
        add(velto_attr_foreground_new(0xffff, 0, 0), at + 100, at + 160);
        add(velto_attr_size_new(14 * VELTO_SCALE), at + 300, at + 340);
        if (p == count / 3)
            add(velto_attr_language_new(velto_language_from_string("de")), at, at + bytes);
    }
    return list;
}

// A document of 10 MB (10,000 paragraphs of 1 KB), with document_attributes
// when attributed, laid out once for the rows that edit it.
Editor &big_document(std::string **text, bool attributed = false)
{
    static std::unique_ptr<Editor> editors[2];
    static std::string bigs[2];
    std::unique_ptr<Editor> &editor = editors[attributed];
    std::string &big = bigs[attributed];
    if (!editor) {
        big = joined(document(10000, 1000));
        editor = std::make_unique<Editor>();
        editor->layout = editor->make(big, 600);
        if (attributed) {
            VeltoAttrList *attrs = document_attributes(10000, 1000);
            velto_layout_set_attributes(editor->layout, attrs);
            velto_attr_list_unref(attrs);
        }
        editor->measure();
    }
    *text = &big;
    return *editor;
}

// After an edit at a byte: the extents and the caret there, as an editor
// asks them.
int settle(Editor &e, size_t at)
{
    VeltoRectangle strong;
    velto_layout_get_cursor_pos(e.layout, (int) at, &strong, nullptr);
    return e.measure() + strong.x;
}

// Keystrokes in the middle of a 10 MB document (text, laid out by e),
// through replace_text.
void keystrokes_10mb(benchmark::State &state, Editor &e, std::string &text)
{
    Keys keys{5000 * 1001, 1000};
    for (auto _ : state) {
        size_t at = keys.next(text);
        velto_layout_replace_text(e.layout, (int) at, 1, &text[at], 1);
        benchmark::DoNotOptimize(settle(e, at));
    }
}

// The same keystrokes with the whole 10 MB set again each time.
void keystrokes_10mb_set_text(benchmark::State &state, Editor &e, std::string &text)
{
    Keys keys{5000 * 1001 + 7, 900};
    for (auto _ : state) {
        state.PauseTiming();
        size_t at = keys.next(text);
        state.ResumeTiming();
        e.set(text);
        benchmark::DoNotOptimize(settle(e, at));
    }
}

// A keystroke in the middle of 10 MB, through replace_text.
void BM_Keystroke10MB(benchmark::State &state)
{
    std::string *text;
    Editor &e = big_document(&text);
    keystrokes_10mb(state, e, *text);
}

// The same keystroke with the whole 10 MB set again.
void BM_Keystroke10MBSetText(benchmark::State &state)
{
    std::string *text;
    Editor &e = big_document(&text);
    keystrokes_10mb_set_text(state, e, *text);
}

// A letter typed in the middle of 10 MB through replace_text, and erased
// at the next keystroke, each followed by one query near it, as an editor
// asks after each key.  The paragraphs after the edit move by a byte: the
// query lays out the edited paragraph and should leave them as they are.
template <typename Query>
void keystroke_then(benchmark::State &state, Query query)
{
    std::string *text;
    Editor &e = big_document(&text);
    Keys keys{5000 * 1001, 1000};
    size_t typed = 0;
    bool erase = false;
    for (auto _ : state) {
        if (erase) {
            velto_layout_replace_text(e.layout, (int) typed, 1, "", 0);
            text->erase(typed, 1);
        } else {
            typed = keys.from + (size_t) (keys.k++ * 37) % keys.size;
            velto_layout_replace_text(e.layout, (int) typed, 0, "x", 1);
            text->insert(typed, 1, 'x');
        }
        benchmark::DoNotOptimize(query(e.layout, (int) typed));
        erase = !erase;
    }
    // The other rows edit the same document.
    if (erase) {
        velto_layout_replace_text(e.layout, (int) typed, 1, "", 0);
        text->erase(typed, 1);
    }
    e.measure();
}

void BM_Keystroke10MBThenMotion(benchmark::State &state)
{
    keystroke_then(state, [](VeltoLayout *layout, int at) {
        int index, trailing;
        velto_layout_move_cursor_visually(layout, TRUE, at, 0, 1, &index, &trailing);
        return index;
    });
}

void BM_Keystroke10MBThenWord(benchmark::State &state)
{
    keystroke_then(state, [](VeltoLayout *layout, int at) {
        int start, end;
        velto_layout_get_word_boundary(layout, at, &start, &end);
        return start + end;
    });
}

void BM_Keystroke10MBThenSentence(benchmark::State &state)
{
    keystroke_then(state, [](VeltoLayout *layout, int at) {
        int start, end;
        velto_layout_get_sentence_boundary(layout, at, &start, &end);
        return start + end;
    });
}

void BM_Keystroke10MBThenSelection(benchmark::State &state)
{
    keystroke_then(state, [](VeltoLayout *layout, int at) {
        VeltoRectangle *rects = nullptr;
        int n = 0;
        velto_layout_get_selection_rects(layout, at - 300, at + 300, &rects, &n);
        g_free(rects);
        return n;
    });
}

void BM_Keystroke10MBThenLineAtY(benchmark::State &state)
{
    keystroke_then(state, [](VeltoLayout *layout, int at) {
        VeltoRectangle strong;
        velto_layout_get_cursor_pos(layout, at, &strong, nullptr);
        gboolean inside;
        return velto_layout_get_line_at_y(layout, strong.y + 1, &inside);
    });
}

void BM_Keystroke10MBThenVerticalMotion(benchmark::State &state)
{
    keystroke_then(state, [](VeltoLayout *layout, int at) {
        int goal = -1, index, trailing;
        velto_layout_move_cursor_vertically(layout, TRUE, at, 0, 1, &goal, &index, &trailing);
        return index;
    });
}



// A keystroke in the middle of the attributed 10 MB, through replace_text
// (the layout's attributes move with it).
void BM_Keystroke10MBAttributes(benchmark::State &state)
{
    std::string *text;
    Editor &e = big_document(&text, true);
    keystrokes_10mb(state, e, *text);
}

// A letter typed into the middle of the attributed 10 MB, then erased:
// every paragraph and attribute after it moves by a byte.
void BM_TypeAndErase10MBAttributes(benchmark::State &state)
{
    std::string *text;
    Editor &e = big_document(&text, true);
    const size_t at = 5000 * 1001 + 500;
    unsigned k = 0;
    for (auto _ : state) {
        if (k++ % 2 == 0)
            velto_layout_replace_text(e.layout, (int) at, 0, "x", 1);
        else
            velto_layout_replace_text(e.layout, (int) at, 1, "", 0);
        benchmark::DoNotOptimize(settle(e, at));
    }
    // The other rows edit the same document, laid out.
    if (k % 2)
        velto_layout_replace_text(e.layout, (int) at, 1, "", 0);
    e.measure();
}

// The same keystroke with the whole attributed 10 MB set again (the list
// given by set_attributes stays where it is).
void BM_Keystroke10MBAttributesSetText(benchmark::State &state)
{
    std::string *text;
    Editor &e = big_document(&text, true);
    keystrokes_10mb_set_text(state, e, *text);
}


// Three paragraphs pasted into the middle of 10 MB, then (untimed) taken
// out again.
void BM_Paste10MB(benchmark::State &state)
{
    std::string *text;
    Editor &e = big_document(&text);
    const std::string pasted = "\n" + joined(document(3, 300)) + "\n";
    const size_t at = 3000 * 1001 + 500;
    for (auto _ : state) {
        velto_layout_replace_text(e.layout, (int) at, 0, pasted.data(), (int) pasted.size());
        benchmark::DoNotOptimize(settle(e, at));
        state.PauseTiming();
        velto_layout_replace_text(e.layout, (int) at, (int) pasted.size(), "", 0);
        e.measure();
        state.ResumeTiming();
    }
}

// The log attrs after a keystroke in 1 MB: of the whole text, and of the
// edited line's bytes.
void BM_LogAttrsAfterKeystroke1MB(benchmark::State &state)
{
    Editor e;
    std::string text = joined(document(1000, 1000));
    e.open(text);
    Keys keys{500 * 1001, 1000};
    for (auto _ : state) {
        state.PauseTiming();
        size_t at = keys.next(text);
        velto_layout_replace_text(e.layout, (int) at, 1, &text[at], 1);
        e.measure();
        state.ResumeTiming();
        int n = 0;
        benchmark::DoNotOptimize(velto_layout_get_log_attrs_readonly(e.layout, &n));
    }
}

// The edited line's log attrs after a keystroke, by range (the edited
// paragraph's found again included).
void range_after_keystroke(benchmark::State &state, Editor &e, std::string &text, Keys keys)
{
    for (auto _ : state) {
        state.PauseTiming();
        size_t at = keys.next(text);
        velto_layout_replace_text(e.layout, (int) at, 1, &text[at], 1);
        e.measure();
        int line = 0;
        velto_layout_index_to_line_x(e.layout, (int) at, 0, &line, nullptr);
        VeltoLayoutLine *l = velto_layout_get_line_readonly(e.layout, line);
        state.ResumeTiming();
        VeltoLogAttr *attrs = nullptr;
        int n = 0;
        velto_layout_get_log_attrs_range(e.layout, l->start_index, l->start_index + l->length,
                                         &attrs, &n);
        benchmark::DoNotOptimize(attrs);
        g_free(attrs);
    }
}

void BM_LogAttrsRangeAfterKeystroke1MB(benchmark::State &state)
{
    Editor e;
    std::string text = joined(document(1000, 1000));
    e.open(text);
    range_after_keystroke(state, e, text, Keys{500 * 1001, 1000});
}

void BM_LogAttrsRangeAfterKeystroke10MB(benchmark::State &state)
{
    std::string *text;
    Editor &e = big_document(&text);
    range_after_keystroke(state, e, *text, Keys{4000 * 1001, 1000});
}

// The same in a 100 KB paragraph of its own, its sentences begun with
// capitals (else ICU finds one sentence): ICU goes over the sentences
// around the keystroke, not the paragraph.
void BM_LogAttrsRangeAfterKeystrokeLongParagraph(benchmark::State &state)
{
    Editor e;
    std::string text = document(1, 100000)[0];
    for (size_t i = 2; i < text.size(); i++)
        if (text[i - 2] == '.' && text[i - 1] == ' ')
            text[i] = (char) g_ascii_toupper(text[i]);
    e.open(text);
    range_after_keystroke(state, e, text, Keys{50000, 1000});
}

// The sentence holding an index of a 100 KB paragraph, its sentences
// begun with capitals, a different index each time.
void BM_LongParagraphSentence(benchmark::State &state)
{
    Editor e;
    std::string text = document(1, 100000)[0];
    for (size_t i = 2; i < text.size(); i++)
        if (text[i - 2] == '.' && text[i - 1] == ' ')
            text[i] = (char) g_ascii_toupper(text[i]);
    e.open(text);
    unsigned k = 0;
    for (auto _ : state) {
        int start, end;
        velto_layout_get_sentence_boundary(e.layout, (int) ((k++ * 7919u) % text.size()), &start,
                                           &end);
        benchmark::DoNotOptimize(start + end);
    }
}

// Keystrokes in a 100 KB paragraph of its own (about 1,600 lines), broken
// with strategy.
void keystrokes_in_long_paragraph(benchmark::State &state, VeltoWrapStrategy strategy)
{
    Editor e;
    std::string text = document(1, 100000)[0];
    e.layout = e.make(text, 600);
    velto_layout_set_wrap_strategy(e.layout, strategy);
    e.measure();
    Keys keys{50000, 1000};
    for (auto _ : state) {
        size_t at = keys.next(text);
        velto_layout_replace_text(e.layout, (int) at, 1, &text[at], 1);
        benchmark::DoNotOptimize(settle(e, at));
    }
}

void BM_KeystrokeLongParagraph(benchmark::State &state)
{
    keystrokes_in_long_paragraph(state, VELTO_WRAP_STRATEGY_GREEDY);
}

// The optimal strategy breaks the paragraph's lines again whole (its items
// are shaped again only around the edit).
void BM_KeystrokeLongParagraphOptimal(benchmark::State &state)
{
    keystrokes_in_long_paragraph(state, VELTO_WRAP_STRATEGY_OPTIMAL);
}

// A keystroke in a 100 KB paragraph of another script: Hebrew (0), Arabic
// (1), Devanagari (2), Japanese (3), or Hebrew with English words and
// numbers (4).  Each keystroke turns one of two
// letters of the script into the other, a different place each time.
void BM_KeystrokeLongParagraphScript(benchmark::State &state)
{
    struct Script {
        std::vector<std::string> words;
        const char *letters[2];
        const char *space;
    };
    static const Script scripts[] = {
        {{"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d,",
          "\xd7\xa1\xd7\xa4\xd7\xa8", "\xd7\x91\xd7\x99\xd7\xaa\xd7\x9c"},
         {"\xd7\xa9", "\xd7\x9c"},
         " "},
        {{"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "\xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85",
          "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8", "\xd8\xa8\xd9\x8a\xd8\xaa"},
         {"\xd8\xa8", "\xd8\xaa"},
         " "},
        {{"\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",
          "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\xa8\xe0\xa5\x8d\xe0\xa4\xa6\xe0\xa5\x80",
          "\xe0\xa4\x95\xe0\xa4\xbf\xe0\xa4\xa4\xe0\xa4\xbe\xe0\xa4\xac"},
         {"\xe0\xa4\x95", "\xe0\xa4\xa8"},
         " "},
        {{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae", "\xe3\x81\xb2\xe3\x82\x89\xe3\x81\x8c\xe3\x81\xaa\xe3\x81\xaf",
          "\xe3\x82\xab\xe3\x82\xbf\xe3\x82\xab\xe3\x83\x8a\xe3\x80\x81",
          "\xe6\xbc\xa2\xe5\xad\x97\xe3\x80\x82"},
         {"\xe3\x81\xae", "\xe3\x81\xaf"},
         ""},
        {{"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "office", "2027", "\xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d,",
          "\xd7\xa1\xd7\xa4\xd7\xa8", "fine words", "\xd7\x91\xd7\x99\xd7\xaa\xd7\x9c"},
         {"\xd7\xa9", "\xd7\x9c"},
         " "},
    };
    const Script &sc = scripts[state.range(0)];
    std::string text;
    for (unsigned k = 0; text.size() < 100000; k++)
        text += sc.words[(k * 7) % sc.words.size()] + sc.space;
    Editor e;
    e.open(text);
    const size_t n = strlen(sc.letters[0]);
    unsigned k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        size_t at = 40000 + (size_t) (k++ * 37) % 20000;
        while (text.compare(at, n, sc.letters[0]) != 0 && text.compare(at, n, sc.letters[1]) != 0)
            at++;
        const char *other = text.compare(at, n, sc.letters[0]) == 0 ? sc.letters[1] : sc.letters[0];
        text.replace(at, n, other);
        state.ResumeTiming();
        velto_layout_replace_text(e.layout, (int) at, (int) n, other, (int) n);
        benchmark::DoNotOptimize(settle(e, at));
    }
}

// One unwrapped line of about n characters: Latin words with a Hebrew
// word every eighth, so the line has a bidi run every few dozen
// characters.
std::string long_line(size_t n)
{
    static const char *const words[] = {
        "the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "\u05e9\u05dc\u05d5\u05dd"};
    std::string s;
    size_t chars = 0;
    for (unsigned k = 0; chars < n; k++) {
        const char *w = words[k % 8 == 7 ? 8 : (k * 5) % 8];
        s += w;
        s += ' ';
        chars += g_utf8_strlen(w, -1) + 1;
    }
    return s;
}

// A laid-out long line with its caret tables made (the first query makes
// them, as an editor's first click does).
struct LongLine {
    Editor e;
    std::string text;
    VeltoRectangle logical = {0, 0, 0, 0};
    explicit LongLine(size_t n) : text(long_line(n))
    {
        e.layout = e.make(text, -1);
        velto_layout_get_extents(e.layout, nullptr, &logical);
        VeltoRectangle caret;
        velto_layout_get_cursor_pos(e.layout, 0, &caret, nullptr);
    }
    // Byte indices spread over the line, at character starts.
    int index(unsigned k) const
    {
        size_t i = ((size_t) k * 7919) % text.size();
        while (i > 0 && ((unsigned char) text[i] & 0xC0) == 0x80)
            i--;
        return (int) i;
    }
};

void BM_LongLineMotion(benchmark::State &state)
{
    LongLine l((size_t) state.range(0));
    unsigned k = 0;
    for (auto _ : state) {
        int index, trailing;
        velto_layout_move_cursor_visually(l.e.layout, TRUE, l.index(k++), 0, 1, &index, &trailing);
        benchmark::DoNotOptimize(index);
    }
}

void BM_LongLineHitTest(benchmark::State &state)
{
    LongLine l((size_t) state.range(0));
    unsigned k = 0;
    for (auto _ : state) {
        int index, trailing;
        int x = (int) (((int64_t) (k++ * 7919) * VELTO_SCALE) % std::max(1, l.logical.width));
        velto_layout_xy_to_index(l.e.layout, x, l.logical.height / 2, &index, &trailing);
        benchmark::DoNotOptimize(index);
    }
}

// The x ranges of 200 bytes of the line, as a selection drawer asks them.
void BM_LongLineXRanges(benchmark::State &state)
{
    LongLine l((size_t) state.range(0));
    VeltoLayoutLine *line = velto_layout_get_line_readonly(l.e.layout, 0);
    unsigned k = 0;
    int64_t stretches = 0;
    for (auto _ : state) {
        int start = l.index(k++);
        int *ranges = nullptr, n = 0;
        velto_layout_line_get_x_ranges(line, start, start + 200, &ranges, &n);
        stretches += n / 2;
        g_free(ranges);
    }
    state.counters["stretches"] =
        benchmark::Counter((double) stretches, benchmark::Counter::kAvgIterations);
}

// The rectangles of the same selections.
void BM_LongLineSelection(benchmark::State &state)
{
    LongLine l((size_t) state.range(0));
    unsigned k = 0;
    int64_t stretches = 0;
    for (auto _ : state) {
        int start = l.index(k++);
        VeltoRectangle *rects = nullptr;
        int n = 0;
        velto_layout_get_selection_rects(l.e.layout, start, start + 200, &rects, &n);
        stretches += n;
        g_free(rects);
    }
    state.counters["stretches"] =
        benchmark::Counter((double) stretches, benchmark::Counter::kAvgIterations);
}

// The word a double click at an index selects.
void BM_LongLineWord(benchmark::State &state)
{
    LongLine l((size_t) state.range(0));
    unsigned k = 0;
    for (auto _ : state) {
        int start, end;
        velto_layout_get_word_boundary(l.e.layout, l.index(k++), &start, &end);
        benchmark::DoNotOptimize(start + end);
    }
}

// The first caret asked of a freshly laid-out line: it makes the line's
// caret table.
void BM_LongLineFirstCaret(benchmark::State &state)
{
    Editor e;
    const std::string text = long_line((size_t) state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        VeltoLayout *l = e.make(text, -1);
        VeltoRectangle logical;
        velto_layout_get_extents(l, nullptr, &logical);
        state.ResumeTiming();
        VeltoRectangle caret;
        velto_layout_get_cursor_pos(l, (int) text.size() / 2, &caret, nullptr);
        benchmark::DoNotOptimize(caret);
        state.PauseTiming();
        g_object_unref(l);
        state.ResumeTiming();
    }
}

// A hit test at points spread over a document of 100 KB times
// state.range(0), wrapped at 600 pixels: the line is found by its y.
void BM_DocumentHitTest(benchmark::State &state)
{
    Editor e;
    const std::string one = joined(document());
    std::string text = one;
    for (int64_t i = 1; i < state.range(0); i++)
        text += "\n" + one;
    e.open(text);
    VeltoRectangle logical;
    velto_layout_get_extents(e.layout, nullptr, &logical);
    unsigned k = 0;
    for (auto _ : state) {
        int index, trailing;
        k++;
        int y = (int) (((int64_t) k * 7919 * VELTO_SCALE) % std::max(1, logical.height));
        int x = (int) (((int64_t) k * 104729) % std::max(1, logical.width));
        velto_layout_xy_to_index(e.layout, x, y, &index, &trailing);
        benchmark::DoNotOptimize(index);
    }
}

// An iterator's pass over the line's clusters with their extents, as an
// inspector or an accessibility layer walks them.
void BM_LongLineClusters(benchmark::State &state)
{
    LongLine l((size_t) state.range(0));
    for (auto _ : state) {
        VeltoLayoutIter *iter = velto_layout_get_iter(l.e.layout);
        int64_t sum = 0;
        do {
            VeltoRectangle ink, logical;
            velto_layout_iter_get_cluster_extents(iter, &ink, &logical);
            sum += ink.width + logical.width;
        } while (velto_layout_iter_next_cluster(iter));
        velto_layout_iter_free(iter);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_FreshLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInPlace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAndErase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WidthChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBSetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBThenMotion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBThenWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBThenSentence)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBThenSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBThenLineAtY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBThenVerticalMotion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paste10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeAndErase10MBAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke10MBAttributesSetText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogAttrsAfterKeystroke1MB)->Unit(benchmark::kMillisecond);
// The untimed keystroke costs far more than the timed query: a fixed
// count keeps these rows to seconds.
BENCHMARK(BM_LogAttrsRangeAfterKeystroke1MB)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_LogAttrsRangeAfterKeystroke10MB)->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(BM_LogAttrsRangeAfterKeystrokeLongParagraph)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(100);
BENCHMARK(BM_KeystrokeLongParagraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeLongParagraphOptimal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeLongParagraphScript)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongParagraphSentence)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineMotion)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineHitTest)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineXRanges)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineWord)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineFirstCaret)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DocumentHitTest)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongLineClusters)->Arg(32000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLineSelection)->Arg(8000)->Arg(32000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
