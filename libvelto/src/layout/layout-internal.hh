// SPDX-License-Identifier: MIT
// Internals of the layout engine: the state of a VeltoLayout and the data
// that the stages of its pipeline hand on.
//
// Pipeline, one stage per file, each declaring what the others call from
// it in a header of its own: the cleaned text gets its styles (styles.cc)
// and is cut into paragraphs (paragraphs.cc); each paragraph is itemized
// (itemize.cc: bidi levels in bidi.cc, scripts in script-runs.cc, fonts in
// font-choice.cc) and every item shaped once (item-shaping.cc); the
// breaker cuts paragraphs into lines of runs, pieces of items
// (line-breaking.cc), ending a line inside a word with a hyphen where
// hyphens.cc allows one; lines are put in visual order and positioned
// (lines.cc); the draw list is made from the positioned lines on demand
// (draw-list.cc), and the ink measured only when asked for (ink.cc).
#pragma once

#include "base/style.hh"
#include "base/units.hh"
#include "fonts/fonts.hh"
#include "layout/tabs.hh"
#include "text/emoji.hh"
#include "velto-internal.hh"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velto {

// Glyph ids outside any font's range mark glyphs the engine draws itself.
constexpr uint32_t kGlyphEmpty = 0x0FFFFFFFu;       // draws nothing (tabs, separators)
constexpr uint32_t kGlyphUnknownFlag = 0x10000000u; // | code point: a hex box

inline bool glyph_is_unknown(uint32_t g)
{
    return (g & kGlyphUnknownFlag) != 0;
}

// The bytes [start, end) of the text painted by one style (an index into
// LayoutImpl::styles): its colours, background and lines.
struct PaintRange {
    int start, end, style;
};

// What an item is shaped as, besides its bytes.
struct ItemProps {
    int level = 0; // bidi embedding level
    VeltoScript script = G_UNICODE_SCRIPT_COMMON;
    int style = 0;                 // index into LayoutImpl::styles
    Font *font = nullptr;          // NULL only when no font exists at all
    bool missing = false;          // no font covers the text: hex boxes
    bool separator = false;        // paragraph separators shown in single-paragraph mode
    bool shown_ignorables = false; // default-ignorable characters shown as hex boxes
    bool synthetic_caps = false;   // letters shown as capitals of a smaller font (small caps)
    VeltoGravity gravity = VELTO_GRAVITY_SOUTH;
    bool operator==(const ItemProps &) const = default;
};

// A stretch of one paragraph with one bidi level, script, style, font and
// gravity, shaped once.  Its style is the one shaping reads; the paint of
// its bytes comes from LayoutImpl::paints.
struct Item : ItemProps {
    int offset = 0, length = 0; // bytes of the layout text
    std::vector<Glyph> glyphs;  // visual order
};

// The log attributes of one character as a paragraph keeps them: those
// of VeltoLogAttr in a byte instead of a word.
struct CharAttr {
    uint8_t is_line_break : 1;
    uint8_t is_mandatory_break : 1;
    uint8_t is_char_break : 1;
    uint8_t is_white : 1;
    uint8_t is_cursor_position : 1;
    uint8_t is_word_start : 1;
    uint8_t is_word_end : 1;
    bool operator==(const CharAttr &) const = default;
};
inline CharAttr pack_log_attr(const VeltoLogAttr &a)
{
    CharAttr c{};
    c.is_line_break = a.is_line_break;
    c.is_mandatory_break = a.is_mandatory_break;
    c.is_char_break = a.is_char_break;
    c.is_white = a.is_white;
    c.is_cursor_position = a.is_cursor_position;
    c.is_word_start = a.is_word_start;
    c.is_word_end = a.is_word_end;
    return c;
}

struct Paragraph {
    int offset = 0, length = 0; // bytes, without the separator
    int separator_length = 0;
    VeltoDirection dir = VELTO_DIRECTION_LTR;
    int level = 0;           // paragraph embedding level
    int style_at_start = 0;  // style of the first byte (metrics of an empty paragraph)
    std::vector<Item> items; // logical order
    // Per character: byte offsets (n + 1 entries, the last the end),
    // log attributes (n + 1) and the advance of each character.
    std::vector<int> char_offset;
    std::vector<CharAttr> attrs;
    std::vector<int> char_width;
    std::vector<int> char_item; // index of the item holding each character
    // Per character (n + 1, or none): 1 where a hyphenation dictionary lets
    // a line end before it with a hyphen.
    std::vector<uint8_t> hyphen_points;
    // Kept with the paragraph across edits (reuse.cc): the hex boxes its
    // items count and the font sets that hold the fonts of its items and
    // lines.
    int unknown_glyphs = 0;
    std::vector<std::shared_ptr<FontSet>> held;
    // Every character is at the paragraph's level (bidi.cc).
    bool one_level = false;
    // No bracket pair and no explicit embedding, override or isolate: a
    // character's level depends on the text between the strong characters
    // around it alone (bidi.cc).
    bool local_levels = false;
    // The public log attributes of its characters and its separator (one
    // entry more), packed (log-attrs.hh), made when first asked for and
    // kept across edits with the language and separator they were made
    // with: they depend on nothing else.
    std::vector<uint16_t> log_attrs;
    VeltoLanguage *log_attrs_language = nullptr;
    std::string log_attrs_separator;
    // Its lines: impl->lines[first_line, first_line + n_lines), their top
    // `top` and the sum of their pitches `height`; `logical` is the union
    // of their logical rectangles, y from `top`, and `box_need` the widest
    // of them with its indent (what an unset width makes the box).
    int first_line = 0, n_lines = 0;
    int top = 0, height = 0;
    VeltoRectangle logical = {0, 0, 0, 0};
    int box_need = 0;
    // How many of its lines end at a wrap, and how many are ellipsized.
    int wrapped_lines = 0, ellipsized_lines = 0;
    // After an edit before it, `offset` and `top` are current at once, and
    // the rest lags (see settle_paragraph in layout.cc): its items, glyphs
    // and characters are `lag` bytes behind, its lines' starts, runs and
    // glyphs too, their y `lag_y` units above, their paragraph number old.
    bool stale = false;
    int lag = 0, lag_y = 0;

    int n_chars() const { return (int) char_offset.size() - 1; }
    int char_at_byte(int byte) const; // the character containing byte
};

// The log attributes of a paragraph of an earlier pass that no paragraph
// of the next one kept, with the bytes (its own and its separator's) and
// language they were found for: a paragraph edited from it has ICU find
// again only the sentences around the edit (log-attrs.cc).
struct StashedLogAttrs {
    std::string text;
    std::vector<uint16_t> attrs;
    VeltoLanguage *language = nullptr;
};

// A paragraph's characters as itemizing reads them, one entry per
// character, filled stage by stage (paragraphs, bidi, script runs) and
// gone once the paragraph's items are made.
struct ParagraphChars {
    std::vector<gunichar> chars;
    std::vector<int> levels; // bidi embedding levels
    std::vector<VeltoScript> scripts;
    std::vector<EmojiSequence> sequences;
};

// A piece of one item on one line.
struct Run {
    const Item *item = nullptr;
    int offset = 0, length = 0; // bytes of the layout text
    std::vector<Glyph> glyphs;  // visual order
    int x = 0;                  // left edge, from the line's left edge
    int width = 0;
    int level = 0; // visual ordering level
    bool ellipsis = false;
    bool hyphen = false;  // the hyphen ending a line broken inside a word (length 0)
    Font *font = nullptr; // the item's font, or the ellipsis's
    int style = 0;
};

// Whether the run's glyphs run from its right edge: turned upside down
// (north) or counter to the line (west).
inline bool reversed_gravity(const Run &run)
{
    return run.item &&
           (run.item->gravity == VELTO_GRAVITY_NORTH || run.item->gravity == VELTO_GRAVITY_WEST);
}
// The left edge of each glyph's advance box from the run's left edge, one
// glyph after the other in the run's order.
class GlyphLefts {
public:
    explicit GlyphLefts(const Run &run) : width_(run.width), reversed_(reversed_gravity(run)) {}
    int next(int advance)
    {
        const int left = advances_;
        advances_ = unit_add(advances_, advance);
        return reversed_ ? width_ - advances_ : left;
    }

private:
    int width_;
    bool reversed_;
    int advances_ = 0;
};
// Left edge of each glyph's advance box, from the run's left edge.  Glyphs
// turned upside down (north) or counter to the line (west) run from the
// right.
inline void run_glyph_lefts(const Run &run, std::vector<int> &lefts)
{
    lefts.resize(run.glyphs.size());
    GlyphLefts edges(run);
    for (size_t i = 0; i < run.glyphs.size(); i++)
        lefts[i] = edges.next(run.glyphs[i].advance);
}
// The byte where the cluster of glyph g of run starts, clipped to the
// run's text.
inline int glyph_cluster_start(const Run &run, const Glyph &g)
{
    return std::clamp((int) g.cluster, run.offset, run.offset + run.length);
}
// Where the clusters of run's glyphs start, each once, in text order: a
// cluster ends where the next one starts, the last at the run's end.
inline void run_cluster_starts(const Run &run, std::vector<int> &starts)
{
    starts.clear();
    for (const Glyph &g : run.glyphs)
        starts.push_back(glyph_cluster_start(run, g));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
}

struct CaretTable; // cursor.hh

struct Line : VeltoLayoutLine {
    int paragraph = 0;
    int first_char = 0, end_char = 0; // characters of the paragraph
    std::vector<Run> runs;            // visual order after positioning
    int width = 0;                    // logical width of the runs
    int hang = 0;                     // trailing white space past the width
    int ascent = 0, descent = 0;
    int pitch = 0;        // from this line's top to the next line's top
    int x = 0, y = 0;     // left edge and top in the layout
    bool wrapped = false; // ended at a wrap, not at a paragraph's end
    bool ellipsized = false;
    bool last_of_paragraph = false;
    bool ordered = false; // runs in visual order and justified (lines.cc)
    // Relative to the start at baseline 0; measured on first use (see line_ink
    // in ink.hh).
    bool ink_known = false;
    VeltoRectangle ink = {0, 0, 0, 0};
    // Made on the first cursor query, dropped when the line is positioned
    // again (cursor.hh).
    mutable std::shared_ptr<const CaretTable> carets;
    // A copy (velto_layout_line_copy) keeps the layout's text_serial of
    // when it was made: across a change of the text it no longer describes
    // it.  The layout's own lines describe it once the layout is laid out
    // again (line_describes_text).
    bool is_copy = false;
    unsigned text_serial = 0;
    // The last character of the paragraph that greedy breaking looked at
    // to end this line, its shaping's context counted apart (see
    // paragraph-edit.cc); -1 when it was broken another way.
    int reach = -1;
};

// The logical rectangle of a positioned line in layout coordinates:
// trailing white space of a wrapped line takes no width.
inline VeltoRectangle line_logical(const Line &line)
{
    bool rtl = line.resolved_dir == VELTO_DIRECTION_RTL;
    return {unit_add(line.x, rtl ? line.hang : 0), line.y, std::max(0, line.width - line.hang),
            line.ascent + line.descent};
}

// HarfBuzz glyph extents looked up once per (font, glyph) while one layout
// measures its lines' ink.
class InkCache {
public:
    // NULL when the font has no extents for the glyph.
    const hb_glyph_extents_t *extents(const Font *font, uint32_t glyph);
    // Forgets every entry (the fonts may be gone).
    void clear() { entries_.clear(); }

private:
    static constexpr int kBits = 10;
    static constexpr size_t kSize = size_t(1) << kBits;
    struct Entry {
        const Font *font = nullptr;
        uint32_t glyph = 0;
        bool used = false, known = false;
        hb_glyph_extents_t extents = {};
    };
    std::vector<Entry> entries_;
};

// Members of the reuse keys held by pointer, compared by what they point
// to, so that the keys can compare with a defaulted ==.
struct DescValue : DescPtr {
    using DescPtr::DescPtr;
    bool operator==(const DescValue &o) const
    {
        return get() && o.get() ? velto_font_description_equal(get(), o.get()) : get() == o.get();
    }
};
struct TabsValue : std::shared_ptr<const VeltoTabArray> {
    using std::shared_ptr<const VeltoTabArray>::shared_ptr;
    bool operator==(const TabsValue &o) const { return tab_arrays_equal(get(), o.get()); }
};

// Reuse across edits (reuse.cc).  The settings that the items of a
// paragraph depend on besides its own bytes and attributes: a paragraph
// whose bytes and attributes are unchanged keeps its items as long as
// these are equal.  A new member joins the comparison by itself.
struct ShapeSettings {
    unsigned context_serial = 0, fontmap_serial = 0; // the context's settings, the map's fonts
    DescValue desc;                                  // the layout's font description
    bool auto_dir = true;
    bool single_paragraph = false;
    bool wrapping = false; // a width is set: break opportunities are found
    VeltoHyphens hyphens = VELTO_HYPHENS_MANUAL;
    bool operator==(const ShapeSettings &) const = default;
};
// The settings that the lines of a paragraph depend on besides its items
// (alignment is not among them: the lines are placed afresh every time).
struct BreakSettings {
    int width = -1, height = -1;
    VeltoWrapMode wrap = VELTO_WRAP_WORD;
    VeltoWrapStrategy wrap_strategy = VELTO_WRAP_STRATEGY_GREEDY;
    VeltoEllipsizeMode ellipsize = VELTO_ELLIPSIZE_NONE;
    int indent = 0;
    bool justify = false;
    int spacing = 0;
    float line_spacing = 0;
    // The tab stops the lines were measured with (a copy; NULL: the default).
    TabsValue tabs;
    bool operator==(const BreakSettings &) const = default;
};

// What LayoutImpl::laid_attrs holds of the attributes of the last pass:
// those the paragraphs were made from; those moved since by
// velto_attr_list_update as the edits moved the text (right for the
// paragraphs the edits did not touch, at their new places); or neither,
// so that no paragraph with attributes is known.
enum class OldAttrs { kLaid, kMoved, kLost };
} // namespace velto

// The state of a VeltoLayout (global, as the instance struct names it).
struct LayoutImpl {
    VeltoLayout *layout = nullptr;
    VeltoContext *context = nullptr; // a reference
    std::string text;
    VeltoAttrList *attrs = nullptr; // a reference
    bool attrs_from_markup = false; // set_text drops them
    velto::DescPtr desc;
    int width = -1, height = -1;
    VeltoWrapMode wrap = VELTO_WRAP_WORD;
    VeltoWrapStrategy wrap_strategy = VELTO_WRAP_STRATEGY_GREEDY;
    VeltoHyphens hyphens = VELTO_HYPHENS_MANUAL;
    VeltoEllipsizeMode ellipsize = VELTO_ELLIPSIZE_NONE;
    int indent = 0;
    VeltoAlignment alignment = VELTO_ALIGN_LEFT;
    bool justify = false;
    bool auto_dir = true;
    bool single_paragraph = false;
    int spacing = 0;
    float line_spacing = 0;

    // Tab stops (owned); NULL: every 8 space widths.  Shaping keeps tabs
    // empty glyphs, so the stops matter from line breaking on.
    std::unique_ptr<VeltoTabArray> tabs;

    // Laid-out state, valid while `valid`.
    bool valid = false;
    unsigned context_serial = 0, fontmap_serial = 0;
    std::vector<velto::Style> styles;
    // The style that paints each stretch of the text, in text order,
    // covering it (one empty range for an empty text).
    std::vector<velto::PaintRange> paints;
    // 8 per style: by gravity, then the same for emoji; loaded on demand.
    // Holding them keeps every font of the laid-out state alive.
    std::vector<std::shared_ptr<velto::FontSet>> fontsets;
    std::vector<std::shared_ptr<velto::FontSet>> held_fontsets; // others the items use
    std::vector<velto::Paragraph> paragraphs;
    std::vector<std::unique_ptr<velto::Line>> lines;
    VeltoRectangle logical = {0, 0, 0, 0};
    // The ink is measured only when asked for: drawing and sizing need none.
    bool ink_known = false;
    VeltoRectangle ink = {0, 0, 0, 0};
    velto::InkCache ink_cache;
    velto::DrawList ink_scratch;
    int unknown_glyphs = 0;
    // The paragraphs' sums, made after every pass (see sum_paragraphs).
    int wrapped_lines = 0, ellipsized_lines = 0;
    bool draw_list_valid = false;
    velto::DrawList draw_list;
    // The whole text's log attributes with word bounds, made when asked
    // for from the paragraphs' (log-attrs.cc).
    bool log_attrs_known = false;
    std::vector<VeltoLogAttr> log_attrs;
    // Of the paragraphs the last passes dropped, the latest few.
    std::vector<velto::StashedLogAttrs> log_attrs_stash;
    // Paragraphs of fewer characters find theirs whole (tests lower it).
    int log_attrs_splice_from = 1024;

    // Reuse across edits (reuse.cc): what the laid-out paragraphs were made
    // from, so that the next pass keeps those that did not change.
    bool shaped = false; // paragraphs hold the items of the last pass under shaped_settings
    velto::ShapeSettings shaped_settings;
    velto::BreakSettings broken_settings; // of the lines
    // Counts the changes of text; laid_text_serial is its value at the last
    // pass: a line lent before a change, or copied before one, no longer
    // describes the text.
    unsigned text_serial = 0, laid_text_serial = 0;
    // A copy of the attributes the paragraphs were made with (the layout's
    // own), moved with the text by replace_text while the layout's list
    // moves the same way: laid_attrs_state tells which.
    VeltoAttrList *laid_attrs = nullptr;
    // Lines kept for the paragraph of the same index (break_lines takes them).
    std::vector<std::vector<std::unique_ptr<velto::Line>>> kept_lines;
    unsigned paragraphs_shaped = 0; // paragraphs itemized and shaped over the layout's life
    unsigned paragraph_edits = 0;   // edits laid out inside their paragraph, ditto
    // Paragraphs of fewer bytes take an edit by being laid out whole
    // (paragraph-edit.cc; tests lower it).
    int paragraph_edit_from = 2048;
    unsigned paragraph_log_attrs_made = 0; // paragraphs whose log attributes ICU found, ditto
    uint64_t log_attr_chars_found = 0;     // and the characters it went over for them
    // For tests: the reuse keys' comparison forgets this member (the
    // order of forget_key_member), -1 none.
    int forgotten_key_member = -1;

    // Bumped by every pass that lays the text out again: what an iterator
    // walks is the pass it was made in.
    unsigned laid_out_serial = 0;
    // The edit since the last pass, in bytes of the text it was laid out
    // from: [edit_start, edit_old_end) became [edit_start, edit_new_end).
    // A pass that knows it lays out only the paragraphs around it.
    bool edit_known = false;
    int edit_start = 0, edit_old_end = 0, edit_new_end = 0;
    std::string edit_old_text;                          // the bytes [edit_start, edit_old_end) were
    VeltoAlignment placed_alignment = VELTO_ALIGN_LEFT; // of the lines' x
    int box_width = 0;                                  // the lines were placed in
    bool stale = false;                                 // some paragraph is stale
    // What laid_attrs holds of the last pass's attributes.
    velto::OldAttrs laid_attrs_state = velto::OldAttrs::kLaid;
    // Whether attrs holds the same attributes as laid_attrs, as long as
    // attrs's serial is attrs_serial (a change in place shows there).
    bool attrs_match_laid = true;
    guint64 attrs_serial = 0;
    bool attrs_owned = false; // attrs is a copy the layout made
    // Passes that laid out only the paragraphs around an edit, over the
    // layout's life (tests read it).
    unsigned edits_laid_out = 0;

    ~LayoutImpl();
    void invalidate();
    // Lays the text out when it changed, every line and paragraph current.
    void ensure();
    // The same, leaving paragraphs after an edit stale: each paragraph's
    // offset, top, line numbers and extents are current, the layout's
    // extents too; settle_paragraph makes the rest of one current.
    void ensure_lazy();
    // Makes every stale paragraph current.
    void settle();
    // For calls on what the layout lent (lines, iterators): lays the text
    // out only when a setter asked for it.  A change of the context or the
    // font map waits for the owner's next layout call, so that another
    // thread adding a font frees no line the owner holds.
    void ensure_laid_out()
    {
        if (!valid)
            ensure();
        else
            settle();
    }
};

#define VELTO_IS_LAYOUT(obj) G_TYPE_CHECK_INSTANCE_TYPE((obj), VELTO_TYPE_LAYOUT)

namespace velto {

// The state of layout (layout.cc).
LayoutImpl *layout_impl(VeltoLayout *layout);
// Whether line still describes the layout's text (see Line::is_copy).
inline bool line_describes_text(const LayoutImpl *impl, const Line &line)
{
    return line.is_copy ? line.text_serial == impl->text_serial
                        : impl->laid_text_serial == impl->text_serial;
}
// Makes paragraph pi and its lines current (see Paragraph::stale).
void settle_paragraph(LayoutImpl *impl, size_t pi);
// After ensure_lazy: the number of the line holding byte index, as
// line_number_at gives it, with that line's paragraph made current; -1
// for a layout without lines.
int settled_line_at(LayoutImpl *impl, int index);
// After ensure_lazy: the first line whose bottom is below y (the last
// line when none is), its paragraph made current; -1 without lines.
int settled_line_at_y(LayoutImpl *impl, int y);
// Makes the paragraph of line number `number` current.
void settle_line(LayoutImpl *impl, size_t number);
// Makes the paragraphs of lines first to last (numbers, both included)
// current.
void settle_lines(LayoutImpl *impl, size_t first, size_t last);
// Makes the paragraph holding byte index current (the first one for an
// index before it, the last one past the text's end).
void settle_paragraph_at(LayoutImpl *impl, int index);

// The style that paints byte of the laid-out text (the last range's past
// its end).
inline int paint_style_at(const LayoutImpl *impl, int byte)
{
    const std::vector<PaintRange> &p = impl->paints;
    if (p.empty())
        return 0;
    auto it = std::upper_bound(p.begin(), p.end(), byte,
                               [](int b, const PaintRange &r) { return b < r.start; });
    return it == p.begin() ? p.front().style : std::prev(it)->style;
}

} // namespace velto
