// SPDX-License-Identifier: MIT
// Edits inside one paragraph.  A keystroke in a long paragraph lays out
// again only the stretch around it, and the paragraph comes out as laying
// it out whole makes it:
// - Itemizing (log attributes, emoji sequences, fonts, items and hyphen
//   points) runs over a window of the new text, some kShapeMargin bytes
//   on either side of the edit.  Every one of these stages reads a short
//   neighbourhood of a character (ICU's line and grapheme rules, an emoji
//   sequence, the font of the character before, a word's letters), so a
//   window answers as the whole paragraph does away from its edges: the
//   characters just inside each edge (kSettle of them) must come out as
//   they were before the edit, and the window's answers are taken between
//   them.  Otherwise the edit reached further, and the paragraph is laid
//   out whole.
// - Bidi levels: a paragraph all of one level keeps it where the window
//   stays at it.  In one with text of both directions, without bracket
//   pairs or explicit embeddings, a character's level depends on the text
//   between the strong characters around it alone: the window's levels
//   are taken between two such characters.  Scripts are one for
//   all where the paragraph and the edit have one; else the window finds
//   them after the run before it, where no bracket pair reaches in.
// - Each item that changed is shaped again from a place before the edit
//   where its old glyphs may be cut (item_safe_at) to one after it where
//   the new glyphs and the old ones may both be, each at least
//   kShapeMargin bytes from the edit, as chunked shaping cuts a long item;
//   outside, the glyphs are the old item's.
// - Greedy breaking starts again at the first line whose breaking looked
//   at a changed character (Line::reach) and stops where a new line ends
//   at an old line's start past the change; the old lines from there on
//   are kept, moved along.  The optimal and balanced strategies, which
//   choose a paragraph's line ends together, and ellipsizing break the
//   paragraph again whole.
// Text of two directions, brackets in a
// window of several scripts, marks HarfBuzz gives a dotted circle,
// attributes and short paragraphs are laid out whole.
#include "layout/paragraph-edit.hh"
#include "layout/bidi.hh"
#include "layout/font-choice.hh"
#include "layout/item-shaping.hh"
#include "layout/itemize.hh"
#include "layout/line-breaking.hh"
#include "layout/lines.hh"
#include "layout/paragraphs.hh"
#include "layout/reuse.hh"
#include "layout/script-runs.hh"
#include "text/hyphen.hh"
#include "text/utf8.hh"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>

namespace velto {

namespace {

// Characters just inside a window's edge that must come out of the window
// as they were before the edit.
constexpr int kSettle = 32;
// Characters past a line's reach that its shaping may see as context.
constexpr int kContext = 8;

bool holds_separator(const char *s, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const unsigned char c = (unsigned char) s[i];
        if (c == '\n' || c == '\r')
            return true;
        if (c == 0xE2 && i + 2 < n && (unsigned char) s[i + 1] == 0x80 &&
            (unsigned char) s[i + 2] == 0xA9)
            return true;
    }
    return false;
}

bool same_props(const Item &a, const Item &b)
{
    return static_cast<const ItemProps &>(a) == static_cast<const ItemProps &>(b);
}

Item props_of(const Item &o, int offset, int length)
{
    Item item;
    static_cast<ItemProps &>(item) = o;
    item.offset = offset;
    item.length = length;
    return item;
}

// An item's glyphs in logical order (right to left, stored from the end).
struct Logical {
    const std::vector<Glyph> *glyphs;
    bool back;
    size_t size() const { return glyphs->size(); }
    const Glyph &operator[](size_t i) const
    {
        return back ? (*glyphs)[glyphs->size() - 1 - i] : (*glyphs)[i];
    }
};

bool backward(const Item &item)
{
    return (item.level & 1) && !(item.font && item.font->vertical);
}

Logical logical(const Item &item)
{
    return {&item.glyphs, backward(item)};
}

Logical logical(const std::vector<Glyph> &glyphs)
{
    return {&glyphs, false};
}

// Whether the clusters grow in logical order, as this file reads them.
bool ordered(Logical g)
{
    return g.size() == 0 || g[0].cluster <= g[g.size() - 1].cluster;
}

// The first glyph in logical order whose cluster is at or past byte.
size_t first_glyph_from(Logical g, int byte)
{
    size_t lo = 0, hi = g.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if ((int) g[mid].cluster < byte)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The glyphs of byte ranges asked in increasing order, found by walking
// on from the last answer.
class GlyphWalk {
public:
    std::pair<size_t, size_t> span(Logical g, int lo, int hi)
    {
        if (g.glyphs != glyphs_) {
            glyphs_ = g.glyphs;
            at_ = first_glyph_from(g, lo);
        }
        while (at_ < g.size() && (int) g[at_].cluster < lo)
            at_++;
        const size_t first = at_;
        while (at_ < g.size() && (int) g[at_].cluster < hi)
            at_++;
        return {first, at_};
    }

private:
    const std::vector<Glyph> *glyphs_ = nullptr;
    size_t at_ = 0;
};

bool same_glyph(const Glyph &x, const Glyph &y, int shift)
{
    return x.glyph == y.glyph && x.advance == y.advance && x.x_offset == y.x_offset &&
           x.y_offset == y.y_offset && x.unsafe_to_break == y.unsafe_to_break &&
           (int) x.cluster == (int) y.cluster + shift;
}

int count_unknown(const Item &item, Logical glyphs, size_t from, size_t to)
{
    if (item.shown_ignorables)
        return 0;
    int n = 0;
    for (size_t i = from; i < to; i++)
        n += glyph_is_unknown(glyphs[i].glyph) ? 1 : 0;
    return n;
}

// Whether glyphs hold the dotted circle HarfBuzz puts under a mark with
// nothing to stand on: whether it does depends on text far from the mark,
// so such a stretch is shaped with its whole item.
bool holds_dotted_circle(const Item &item, const std::vector<Glyph> &glyphs)
{
    hb_codepoint_t circle;
    if (!item.font || !item.font->hb || !hb_font_get_nominal_glyph(item.font->hb, 0x25CC, &circle))
        return false;
    return std::any_of(glyphs.begin(), glyphs.end(),
                       [&](const Glyph &g) { return g.glyph == circle; });
}

// The last place at or before limit, past its start, where item's glyphs
// may be cut; its start when there is none near.
int safe_cut_before(const Item &item, int limit)
{
    const Logical g = logical(item);
    size_t i = first_glyph_from(g, limit + 1);
    for (int tries = 0; i > 0 && tries < 1024; tries++) {
        --i;
        const int c = (int) g[i].cluster;
        if (i > 0 && (int) g[i - 1].cluster == c)
            continue;
        if (c <= item.offset)
            break;
        if (item_safe_at(item, c))
            return c;
    }
    return item.offset;
}

// An item of the paragraph as the edit leaves it: what it is shaped as,
// and where its glyphs come from.
struct NewItem {
    Item item;     // no glyphs until the commit
    int whole = -1; // the old item it is, glyphs and all
    int left = -1;  // an old item starting where it starts, alike
    int right = -1; // an old item ending where it ends, alike (old bytes)
    bool reshaped = false;
    // Its glyphs: the left item's before cut_a, `shaped` for the bytes
    // [cut_a, cut_b), the right item's from cut_b (new bytes) on.
    int cut_a = 0, cut_b = 0;
    std::vector<Glyph> shaped;
};

// A piece of an item of the new paragraph: of an old item (old, and after:
// past the edit) or of the window's.
struct Piece {
    int offset, length; // new bytes
    const Item *props;
    int old = -1;
    bool starts = false, ends = false; // at the old item's edges
};

class ParagraphEdit {
public:
    ParagraphEdit(LayoutImpl *impl, size_t pi) : impl_(impl), pi_(pi), p_(impl->paragraphs[pi]) {}

    bool run(int *dy, int *dlines)
    {
        if (!prepare() || !itemize_window())
            return false;
        plan_items();
        if (!shape_changed_items())
            return false;
        find_changed_stretch();
        commit();
        rebreak(dy, dlines);
        impl_->paragraph_edits++;
        return true;
    }

private:
    bool prepare();
    bool itemize_window();
    void plan_items();
    bool shape_changed_items();
    void find_changed_stretch();
    void commit();
    void rebreak(int *dy, int *dlines);

    // The byte of character g of the new paragraph, outside the inserted
    // characters or at their edges.
    int new_byte(int g) const
    {
        return g <= ea_ ? p_.char_offset[(size_t) g] : p_.char_offset[(size_t) (g - dchar_)] + delta_;
    }
    // The character of the new paragraph holding byte b, outside the
    // inserted bytes.
    int new_char(int b) const
    {
        return b < a_ ? p_.char_at_byte(b)
                      : (b >= p_.offset + p_.length + delta_ ? n_new_
                                                             : p_.char_at_byte(b - delta_) + dchar_);
    }
    const Item &old_item_of(int c) const { return p_.items[(size_t) p_.char_item[(size_t) c]]; }
    const Item &window_item_of(int g) const
    {
        return win_.items[(size_t) win_.char_item[(size_t) (g - w0_)]];
    }
    bool old_hyphen(int c) const
    {
        return !p_.hyphen_points.empty() && p_.hyphen_points[(size_t) c];
    }
    bool window_hyphen(int g) const
    {
        return !win_.hyphen_points.empty() && win_.hyphen_points[(size_t) (g - w0_)];
    }
    // Whether the window's answers for character g (and the place before
    // it) are those the old paragraph had for its character c.
    bool settled(int g, int c) const
    {
        return win_.attrs[(size_t) (g - w0_)] == p_.attrs[(size_t) c] &&
               same_props(window_item_of(g), old_item_of(c)) && window_hyphen(g) == old_hyphen(c);
    }
    bool in_sequence(int g, bool inside_only) const;
    // Whether the glyphs of new character g (in shaped, bytes from the new
    // text) are those the old paragraph had for its character c.
    bool same_glyphs(const std::vector<Glyph> &shaped, int g, int c, GlyphWalk &now,
                     GlyphWalk &was) const;
    bool no_word_reaches_back(int end) const;
    bool keeps_strong_char() const;

    LayoutImpl *impl_;
    size_t pi_;
    Paragraph &p_;
    int a_ = 0, new_end_ = 0, delta_ = 0;        // bytes
    int ea_ = 0, eb_ = 0, dchar_ = 0, n_new_ = 0; // characters
    VeltoScript script_ = G_UNICODE_SCRIPT_COMMON;
    bool hyphenating_ = false;
    bool find_levels_ = false; // the window's levels are not known to be 0
    bool one_script_ = false;  // every character in script_
    bool whole_lines_ = false; // the paragraph is broken into lines again whole
    bool mixed_levels_ = false; // levels of both directions
    // The window: new characters [w0_, w1_), its answers taken for
    // [t0_, t1_).
    Paragraph win_;
    ParagraphChars text_;
    std::vector<CharInfo> info_;
    int w0_ = 0, w1_ = 0, t0_ = 0, t1_ = 0;
    std::vector<std::shared_ptr<FontSet>> held_;
    // The old items [first_old_, last_old_] give way to items_.
    size_t first_old_ = 0, last_old_ = 0;
    std::vector<NewItem> items_;
    // Where the old items were (the kept lines' runs point there), and
    // how many more items come after them now.
    const Item *old_items_ = nullptr;
    int items_shift_ = 0;
    // The characters of the new paragraph whose data differ from the old.
    int d0_ = 0, d1_ = 0;
};

bool ParagraphEdit::prepare()
{
    LayoutImpl *impl = impl_;
    const Paragraph &p = p_;
    a_ = impl->edit_start;
    new_end_ = impl->edit_new_end;
    const int old_end = impl->edit_old_end;
    delta_ = new_end_ - old_end;
    // One style over the text (no attributes): the window's one segment.
    auto holds_attributes = [](VeltoAttrList *list) {
        guint n = 0;
        return list && velto_attr_list_get_attributes(list, &n) && n > 0;
    };
    if (impl->styles.size() != 1 || holds_attributes(impl->attrs) ||
        holds_attributes(impl->laid_attrs))
        return false;
    if (p.length < impl->paragraph_edit_from || !(p.one_level || p.local_levels) || p.n_lines <= 0 ||
        p.items.empty() || a_ < p.offset || old_end > p.offset + p.length ||
        p.length + delta_ <= 0)
        return false;
    // Lines chosen for the whole paragraph at once, and an ellipsized
    // last line, are broken again whole.
    whole_lines_ = impl->width >= 0 && (impl->wrap_strategy != VELTO_WRAP_STRATEGY_GREEDY ||
                                        impl->ellipsize != VELTO_ELLIPSIZE_NONE);
    const char *inserted = impl->text.data() + a_;
    const size_t n_inserted = (size_t) (new_end_ - a_);
    if (holds_separator(inserted, n_inserted) ||
        holds_separator(impl->edit_old_text.data(), impl->edit_old_text.size()))
        return false;
    for (int i = p.first_line; i < p.first_line + p.n_lines && !whole_lines_; i++)
        if (impl->lines[(size_t) i]->reach < 0)
            return false;
    // One script all through, which the edit keeps: every character is in
    // it.  Otherwise the window finds its scripts, with no bracket in it
    // or in what the edit took out (a bracket's script comes from its
    // pair's).
    script_ = p.items.front().script;
    one_script_ = !is_weak_script(script_);
    for (const Item &item : p.items)
        one_script_ = one_script_ && item.script == script_;
    bool brackets = false, controls = false;
    int chars = 0;
    utf8_each(inserted, n_inserted, [&](gunichar ch, size_t) {
        chars++;
        const VeltoScript s = g_unichar_get_script(ch);
        one_script_ = one_script_ && (is_weak_script(s) || s == script_);
        find_levels_ = find_levels_ || may_be_rtl(ch);
        brackets = brackets || is_paired_bracket(ch);
        controls = controls || is_bidi_control(ch);
    });
    utf8_each(impl->edit_old_text.data(), impl->edit_old_text.size(), [&](gunichar ch, size_t) {
        brackets = brackets || is_paired_bracket(ch);
        controls = controls || is_bidi_control(ch);
    });
    if ((!one_script_ && brackets) || controls)
        return false;
    // Text of both directions: the window's levels are found between the
    // strong characters around its answers, in a paragraph without
    // bracket pairs whose level its first strong character, before the
    // edit, sets.
    mixed_levels_ = !p.one_level;
    if (mixed_levels_ && brackets)
        return false;
    // Bidi levels are found for the window unless all stays at level 0.
    find_levels_ = find_levels_ || p.level != 0;
    const int base = velto_context_get_base_dir(impl->context) == VELTO_DIRECTION_RTL ? 1 : 0;
    if (impl->auto_dir && p.level != base && !keeps_strong_char())
        return false;
    if (mixed_levels_ && impl->auto_dir) {
        int c = 0;
        while (c < ea_ && !is_strong_direction(utf8_char_at(impl->text, p.char_offset[(size_t) c])))
            c++;
        if (c == ea_)
            return false;
    }
    ea_ = p.char_at_byte(a_);
    const int eb_old = p.char_at_byte(old_end);
    if (p.char_offset[(size_t) ea_] != a_ || p.char_offset[(size_t) eb_old] != old_end)
        return false;
    eb_ = ea_ + chars;
    dchar_ = eb_ - eb_old;
    n_new_ = p.n_chars() + dchar_;
    // Dictionary hyphens come per word: the window's answers are taken
    // from a word's start to a word's end.
    hyphenating_ = impl->width >= 0 && impl->hyphens != VELTO_HYPHENS_MANUAL;
    return true;
}

// Whether the paragraph keeps a character of strong direction, which
// sets its level (all are of its direction).
bool ParagraphEdit::keeps_strong_char() const
{
    const Paragraph &p = p_;
    const std::string &t = impl_->text;
    for (int c = 0; c < ea_; c++)
        if (is_strong_direction(utf8_char_at(t, p.char_offset[(size_t) c])))
            return true;
    bool found = false;
    utf8_each(t.data() + a_, (size_t) (new_end_ - a_), [&](gunichar ch, size_t) {
        found = found || is_strong_direction(ch);
    });
    for (int c = eb_ - dchar_; c < p.n_chars() && !found; c++)
        found = is_strong_direction(utf8_char_at(t, p.char_offset[(size_t) c] + delta_));
    return found;
}

bool ParagraphEdit::in_sequence(int g, bool inside_only) const
{
    const int at = g - w0_;
    for (const EmojiSequence &s : text_.sequences)
        if (inside_only ? s.start < at && at < s.end : s.start <= at && at < s.end)
            return true;
    return false;
}

bool ParagraphEdit::itemize_window()
{
    LayoutImpl *impl = impl_;
    const Paragraph &p = p_;
    const int end_new = p.offset + p.length + delta_;
    const int before = a_ - 2 * kShapeMargin, after = new_end_ + 2 * kShapeMargin;
    w0_ = before <= p.offset ? 0 : std::min(p.char_at_byte(before), ea_);
    w1_ = after >= end_new ? n_new_ : std::max(p.char_at_byte(after - delta_) + dchar_, eb_);
    win_.offset = new_byte(w0_);
    win_.length = new_byte(w1_) - win_.offset;
    win_.style_at_start = p.style_at_start;
    win_.level = p.level;
    win_.dir = p.dir;
    decode_paragraph(impl, win_, text_.chars);
    const int m = w1_ - w0_;
    if ((int) text_.chars.size() != m)
        return false;
    if (mixed_levels_) {
        if (!window_levels(text_.chars, p.level, text_.levels))
            return false;
    } else {
        if (find_levels_ && !all_at_level(text_.chars, p.level))
            return false;
        text_.levels.assign((size_t) m, p.level);
    }
    if (one_script_) {
        text_.scripts.assign((size_t) m, script_);
    } else {
        if (std::any_of(text_.chars.begin(), text_.chars.end(), is_paired_bracket))
            return false;
        // The run before the window, with a real script before it (else
        // the first one found would name the characters before it too).
        VeltoScript before = G_UNICODE_SCRIPT_INVALID_CODE;
        if (w0_ > 0) {
            int c = w0_ - 1;
            while (c >= 0 &&
                   is_weak_script(g_unichar_get_script(utf8_char_at(impl->text, p.char_offset[(size_t) c]))))
                c--;
            if (c < 0)
                return false;
            before = old_item_of(w0_ - 1).script;
        }
        resolve_scripts_after(text_.chars, before, text_.scripts);
    }
    {
        // The sets the chooser loads go to this paragraph alone.
        std::vector<std::shared_ptr<FontSet>> earlier = std::move(impl->held_fontsets);
        impl->held_fontsets.clear();
        FontChooser fonts(impl);
        const std::vector<StyleSegment> segments = {{0, (int) impl->text.size(), 0}};
        size_t seg = 0;
        make_unshaped_items(impl, win_, text_, segments, seg, fonts, info_);
        held_ = std::move(impl->held_fontsets);
        impl->held_fontsets = std::move(earlier);
    }
    // The characters where the font chooser's state is its own again:
    // text outside emoji sequences, separators and shown ignorables.
    auto plain = [&](int g) {
        const CharInfo &ci = info_[(size_t) (g - w0_)];
        return !ci.separator && !ci.shown_ignorable && !in_sequence(g, false);
    };
    auto space = [&](int g) { return g_unichar_isspace(text_.chars[(size_t) (g - w0_)]); };
    if (w0_ == 0) {
        t0_ = 0;
    } else {
        t0_ = w0_ + kSettle;
        while (hyphenating_ && t0_ < ea_ && !space(t0_ - 1))
            t0_++;
        if (t0_ + kSettle >= ea_)
            return false;
        for (int g = t0_; g < t0_ + kSettle; g++)
            if (!settled(g, g))
                return false;
        if (win_.attrs[(size_t) (t0_ + kSettle - w0_)] != p.attrs[(size_t) (t0_ + kSettle)] ||
            in_sequence(t0_, true) || !plain(t0_ + kSettle - 1))
            return false;
    }
    if (w1_ == n_new_) {
        t1_ = n_new_;
    } else {
        t1_ = w1_ - kSettle;
        while (hyphenating_ && t1_ > eb_ && !space(t1_))
            t1_--;
        if (t1_ - kSettle <= eb_)
            return false;
        for (int g = t1_ - kSettle; g < t1_; g++)
            if (!settled(g, g - dchar_))
                return false;
        if (win_.attrs[(size_t) (t1_ - w0_)] != p.attrs[(size_t) (t1_ - dchar_)] ||
            in_sequence(t1_, true) || !plain(t1_ - 1))
            return false;
    }
    // A strong character at or before t0 and one at or after t1 - 1 bound
    // what decides the levels taken.
    if (mixed_levels_) {
        auto strong = [&](int g) { return is_strong_direction(text_.chars[(size_t) (g - w0_)]); };
        if (w0_ > 0) {
            int g = t0_;
            while (g >= w0_ && !strong(g))
                g--;
            if (g < w0_)
                return false;
        }
        if (w1_ < n_new_) {
            int g = t1_ - 1;
            while (g < w1_ && !strong(g))
                g++;
            if (g >= w1_)
                return false;
        }
    }
    return true;
}

void ParagraphEdit::plan_items()
{
    const Paragraph &p = p_;
    const int b0 = new_byte(t0_), b1 = new_byte(t1_), b1_old = b1 - delta_;
    // The old items the window's answers replace: from the one before its
    // start to the one at its end.
    auto old_at = [&](int byte) {
        auto it = std::upper_bound(p.items.begin(), p.items.end(), byte,
                                   [](int b, const Item &item) { return b < item.offset; });
        return (size_t) std::max<ptrdiff_t>(0, (it - p.items.begin()) - 1);
    };
    first_old_ = old_at(b0 - 1);
    last_old_ = old_at(b1_old);
    std::vector<Piece> pieces;
    {
        // Only the first may start before the window: cut at its start.
        const Item &o = p.items[first_old_];
        const int end = o.offset + o.length;
        if (o.offset < b0)
            pieces.push_back({o.offset, std::min(end, b0) - o.offset, &o, (int) first_old_, true,
                              end <= b0});
    }
    for (const Item &w : win_.items) {
        const int lo = std::max(w.offset, b0), hi = std::min(w.offset + w.length, b1);
        if (lo < hi)
            pieces.push_back({lo, hi - lo, &w, -1, false, false});
    }
    {
        // Only the last may end past the window.
        const Item &o = p.items[last_old_];
        const int end = o.offset + o.length;
        if (end > b1_old) {
            if (o.offset < b1_old)
                pieces.push_back({b1, end - b1_old, &o, (int) last_old_, false, true});
            else
                pieces.push_back({o.offset + delta_, o.length, &o, (int) last_old_, true, true});
        }
    }
    for (const Piece &piece : pieces) {
        if (!items_.empty()) {
            NewItem &last = items_.back();
            if (same_props(last.item, *piece.props) &&
                last.item.offset + last.item.length == piece.offset) {
                last.item.length += piece.length;
                last.whole = -1;
                last.right = piece.old >= 0 && piece.ends ? piece.old : -1;
                continue;
            }
        }
        NewItem n;
        n.item = props_of(*piece.props, piece.offset, piece.length);
        n.left = piece.old >= 0 && piece.starts ? piece.old : -1;
        n.right = piece.old >= 0 && piece.ends ? piece.old : -1;
        n.whole = piece.old >= 0 && piece.starts && piece.ends ? piece.old : -1;
        items_.push_back(std::move(n));
    }
}

bool ParagraphEdit::shape_changed_items()
{
    LayoutImpl *impl = impl_;
    const Paragraph &p = p_;
    const int margin = kShapeMargin;
    for (NewItem &n : items_) {
        const int ns = n.item.offset, ne = ns + n.item.length;
        if (n.whole >= 0 && (ne <= a_ - margin || ns >= new_end_ + margin))
            continue;
        n.reshaped = true;
        const Style &style = impl->styles[(size_t) n.item.style];
        // Changed text is shaped whole.
        const bool cuttable =
            !n.item.synthetic_caps && style.text_transform == VELTO_TEXT_TRANSFORM_NONE;
        int s = ns;
        if (cuttable && n.left >= 0 && ns < a_ - margin) {
            const Item &o = p.items[(size_t) n.left];
            if (!ordered(logical(o)))
                return false;
            s = safe_cut_before(o, std::min(ne, a_ - margin));
        }
        const bool tail = cuttable && n.right >= 0 && ne > new_end_ + margin;
        int stop = tail ? std::min(ne, new_end_ + 3 * margin) : ne;
        for (;;) {
            n.shaped.clear();
            shape_item_text(impl, n.item, s, stop - s, n.shaped);
            // Kept in logical order until the commit.
            if (backward(n.item))
                std::reverse(n.shaped.begin(), n.shaped.end());
            if (!ordered(logical(n.shaped)) || holds_dotted_circle(n.item, n.shaped))
                return false;
            n.cut_b = ne;
            if (!tail)
                break;
            // The first cluster past the margin, and a margin before the
            // end of what was shaped, where both glyph runs may be cut.
            const Item &o = p.items[(size_t) n.right];
            if (!ordered(logical(o)))
                return false;
            const int last = stop == ne ? ne : stop - margin;
            int cut = -1;
            for (size_t i = first_glyph_from(logical(n.shaped), new_end_ + margin);
                 i < n.shaped.size() && cut < 0; i++) {
                const int c = (int) n.shaped[i].cluster;
                if (c > last)
                    break;
                if (i > 0 && (int) n.shaped[i - 1].cluster == c)
                    continue;
                bool safe = true;
                for (size_t j = i; j < n.shaped.size() && (int) n.shaped[j].cluster == c; j++)
                    safe = safe && !n.shaped[j].unsafe_to_break;
                const int old_c = c - delta_;
                if (safe && old_c > o.offset && old_c < o.offset + o.length &&
                    item_safe_at(o, old_c))
                    cut = c;
            }
            if (cut >= 0) {
                n.cut_b = cut;
                n.shaped.resize(first_glyph_from(logical(n.shaped), cut));
                break;
            }
            if (stop == ne)
                break;
            stop = std::min(ne, stop + 4 * margin);
        }
        n.cut_a = s;
        // As after a chunk's cut: the old glyphs before it found the place
        // safe.
        if (s > ns)
            for (size_t j = 0; j < n.shaped.size() && (int) n.shaped[j].cluster == s; j++)
                n.shaped[j].unsafe_to_break = false;
    }
    return true;
}

bool ParagraphEdit::same_glyphs(const std::vector<Glyph> &shaped, int g, int c, GlyphWalk &now,
                                GlyphWalk &was) const
{
    const Paragraph &p = p_;
    const int lo = new_byte(g), hi = new_byte(g + 1);
    const auto [i, j] = now.span(logical(shaped), lo, hi);
    const Item &o = old_item_of(c);
    const int olo = p.char_offset[(size_t) c], ohi = p.char_offset[(size_t) c + 1];
    const Logical old = logical(o);
    if (!ordered(old))
        return false;
    const auto [oi, oj] = was.span(old, olo, ohi);
    if (j - i != oj - oi)
        return false;
    for (size_t k = 0; k < j - i; k++)
        if (!same_glyph(shaped[i + k], old[oi + k], lo - olo))
            return false;
    return true;
}

void ParagraphEdit::find_changed_stretch()
{
    d0_ = ea_;
    d1_ = eb_;
    for (int g = t0_; g < ea_; g++)
        if (!settled(g, g)) {
            d0_ = g;
            break;
        }
    for (int g = t1_; g > eb_; g--)
        if (win_.attrs[(size_t) (g - w0_)] != p_.attrs[(size_t) (g - dchar_)] ||
            (g < t1_ && !settled(g, g - dchar_))) {
            d1_ = g + 1;
            break;
        }
    for (const NewItem &n : items_) {
        if (!n.reshaped)
            continue;
        const int first = new_char(n.cut_a), last = new_char(n.cut_b);
        GlyphWalk now, was;
        for (int g = first; g < std::min(last, d0_); g++)
            if (!same_glyphs(n.shaped, g, g, now, was)) {
                d0_ = g;
                break;
            }
        GlyphWalk now_after, was_after;
        int changed = -1;
        for (int g = std::max(first, d1_); g < last; g++)
            if (!same_glyphs(n.shaped, g, g - dchar_, now_after, was_after))
                changed = g;
        d1_ = std::max(d1_, changed + 1);
    }
    d1_ = std::min(d1_, n_new_);
}

void ParagraphEdit::commit()
{
    LayoutImpl *impl = impl_;
    Paragraph &p = p_;
    const int n_old = p.n_chars(), t1_old = t1_ - dchar_;

    // The hex boxes the glyphs dropped and those the new ones add.
    const size_t lo = first_old_, span = last_old_ + 1 - first_old_;
    std::vector<size_t> kept_to(span, 0), kept_from(span);
    for (size_t k = 0; k < span; k++)
        kept_from[k] = p.items[lo + k].glyphs.size();
    int unknown = 0;
    for (const NewItem &n : items_) {
        if (!n.reshaped) {
            kept_to[(size_t) n.whole - lo] = p.items[(size_t) n.whole].glyphs.size();
            continue;
        }
        unknown += count_unknown(n.item, logical(n.shaped), 0, n.shaped.size());
        if (n.left >= 0 && n.cut_a > n.item.offset)
            kept_to[(size_t) n.left - lo] =
                first_glyph_from(logical(p.items[(size_t) n.left]), n.cut_a);
        if (n.right >= 0 && n.cut_b < n.item.offset + n.item.length)
            kept_from[(size_t) n.right - lo] =
                first_glyph_from(logical(p.items[(size_t) n.right]), n.cut_b - delta_);
    }
    for (size_t k = 0; k < span; k++)
        if (kept_to[k] < kept_from[k])
            unknown -= count_unknown(p.items[lo + k], logical(p.items[lo + k]), kept_to[k],
                                     kept_from[k]);
    p.unknown_glyphs += unknown;
    impl->unknown_glyphs += unknown;

    old_items_ = p.items.data();
    const size_t old_count = p.items.size();
    std::vector<Item> &old = p.items;
    std::vector<Item> mid;
    mid.reserve(items_.size());
    for (NewItem &n : items_) {
        if (!n.reshaped) {
            Item item = std::move(old[(size_t) n.whole]);
            if (item.offset != n.item.offset) {
                item.offset += delta_;
                for (Glyph &g : item.glyphs)
                    g.cluster = (uint32_t) ((int) g.cluster + delta_);
            }
            mid.push_back(std::move(item));
            continue;
        }
        Item item = std::move(n.item);
        const int end = item.offset + item.length;
        const bool back = backward(item);
        if (back)
            std::reverse(n.shaped.begin(), n.shaped.end());
        if (n.left >= 0 && n.left == n.right && n.cut_a > item.offset && n.cut_b < end) {
            // The edit inside one old item: its glyphs spliced in place.
            std::vector<Glyph> glyphs = std::move(old[(size_t) n.left].glyphs);
            const size_t size = glyphs.size();
            const size_t from = first_glyph_from({&glyphs, back}, n.cut_a);
            const size_t to = first_glyph_from({&glyphs, back}, n.cut_b - delta_);
            // In storage order: the glyphs replaced, and those after the
            // edit, which move along.
            const size_t g0 = back ? size - to : from, g1 = back ? size - from : to;
            for (size_t k = back ? 0 : g1; k < (back ? g0 : size); k++)
                glyphs[k].cluster = (uint32_t) ((int) glyphs[k].cluster + delta_);
            const size_t common = std::min(g1 - g0, n.shaped.size());
            std::copy(n.shaped.begin(), n.shaped.begin() + (long) common, glyphs.begin() + (long) g0);
            if (common < n.shaped.size())
                glyphs.insert(glyphs.begin() + (long) (g0 + common),
                              n.shaped.begin() + (long) common, n.shaped.end());
            else
                glyphs.erase(glyphs.begin() + (long) (g0 + common), glyphs.begin() + (long) g1);
            if (back)
                std::reverse(n.shaped.begin(), n.shaped.end());
            item.glyphs = std::move(glyphs);
            mid.push_back(std::move(item));
            continue;
        }
        // Built in storage order: the right item's glyphs lead right to
        // left.
        const Item *head = nullptr, *tail = nullptr;
        size_t head_n = 0, tail_from = 0;
        if (n.left >= 0 && n.cut_a > item.offset) {
            head = &old[(size_t) n.left];
            head_n = first_glyph_from(logical(*head), n.cut_a);
        }
        if (n.right >= 0 && n.cut_b < end) {
            tail = &old[(size_t) n.right];
            tail_from = first_glyph_from(logical(*tail), n.cut_b - delta_);
        }
        std::vector<Glyph> in_order;
        in_order.reserve(head_n + n.shaped.size() + (tail ? tail->glyphs.size() - tail_from : 0));
        for (size_t k = 0; head && k < head_n; k++)
            in_order.push_back(logical(*head)[k]);
        if (back)
            std::reverse(n.shaped.begin(), n.shaped.end());
        in_order.insert(in_order.end(), n.shaped.begin(), n.shaped.end());
        for (size_t k = tail_from; tail && k < tail->glyphs.size(); k++) {
            Glyph g = logical(*tail)[k];
            g.cluster = (uint32_t) ((int) g.cluster + delta_);
            in_order.push_back(g);
        }
        if (back)
            std::reverse(in_order.begin(), in_order.end());
        item.glyphs = std::move(in_order);
        mid.push_back(std::move(item));
    }
    // The new items in the old ones' place; those after move along.
    p.items.erase(p.items.begin() + (long) first_old_, p.items.begin() + (long) last_old_ + 1);
    p.items.insert(p.items.begin() + (long) first_old_, std::make_move_iterator(mid.begin()),
                   std::make_move_iterator(mid.end()));
    items_shift_ = (int) p.items.size() - (int) old_count;
    for (size_t k = first_old_ + mid.size(); k < p.items.size(); k++) {
        Item &item = p.items[k];
        item.offset += delta_;
        for (Glyph &g : item.glyphs)
            g.cluster = (uint32_t) ((int) g.cluster + delta_);
    }

    // The characters: [t0, t1) from the window, the rest moved along.
    auto splice = [&](auto &v, const auto &from) {
        v.erase(v.begin() + t0_, v.begin() + t1_old);
        v.insert(v.begin() + t0_, from.begin() + (t0_ - w0_), from.begin() + (t1_ - w0_));
    };
    splice(p.char_offset, win_.char_offset);
    for (size_t g = (size_t) t1_; g < p.char_offset.size(); g++)
        p.char_offset[g] += delta_;
    splice(p.attrs, win_.attrs);
    bool window_hyphens = false;
    for (int g = t0_; g < t1_ && !window_hyphens; g++)
        window_hyphens = window_hyphen(g);
    if (!p.hyphen_points.empty() || window_hyphens) {
        if (p.hyphen_points.empty())
            p.hyphen_points.assign((size_t) n_old + 1, 0);
        if (win_.hyphen_points.empty())
            win_.hyphen_points.assign(win_.char_offset.size(), 0);
        splice(p.hyphen_points, win_.hyphen_points);
    }
    p.length += delta_;
    const int eb_old = eb_ - dchar_;
    p.char_width.erase(p.char_width.begin() + ea_, p.char_width.begin() + eb_old);
    p.char_width.insert(p.char_width.begin() + ea_, (size_t) (eb_ - ea_), 0);
    // Items before the window keep their numbers, those after it move by
    // as many as the window gained.
    {
        std::vector<int> &ci = p.char_item;
        ci.erase(ci.begin() + t0_, ci.begin() + t1_old);
        ci.insert(ci.begin() + t0_, (size_t) (t1_ - t0_), 0);
        size_t k = first_old_;
        for (int c = t0_; c < t1_; c++) {
            while (k + 1 < p.items.size() &&
                   p.char_offset[(size_t) c] >= p.items[k].offset + p.items[k].length)
                k++;
            ci[(size_t) c] = (int) k;
        }
        if (items_shift_)
            for (size_t c = (size_t) t1_; c < ci.size(); c++)
                ci[c] += items_shift_;
    }
    // The advances of the characters shaped again (their glyphs in
    // logical order still).
    for (const NewItem &n : items_) {
        if (!n.reshaped)
            continue;
        const int first = p.char_at_byte(n.cut_a);
        int last = n.cut_b >= p.offset + p.length ? n_new_ : p.char_at_byte(n.cut_b);
        std::fill(p.char_width.begin() + first, p.char_width.begin() + last, 0);
        int c = first;
        for (const Glyph &g : n.shaped) {
            while (c + 1 < last && p.char_offset[(size_t) c + 1] <= (int) g.cluster)
                c++;
            p.char_width[(size_t) c] = unit_add(p.char_width[(size_t) c], g.advance);
        }
    }
    for (auto &set : held_)
        if (std::find(p.held.begin(), p.held.end(), set) == p.held.end())
            p.held.push_back(set);

    // The public log attributes go to the stash, where the next ask
    // finds again only the sentences around the edit.
    if (!p.log_attrs.empty()) {
        std::string was(impl->text, (size_t) p.offset, (size_t) (a_ - p.offset));
        was += impl->edit_old_text;
        was.append(impl->text, (size_t) new_end_, (size_t) (p.offset + p.length - new_end_));
        was += p.log_attrs_separator;
        std::vector<StashedLogAttrs> stash;
        stash.push_back({std::move(was), std::move(p.log_attrs), p.log_attrs_language});
        stash_log_attrs(impl, std::move(stash));
        p.log_attrs.clear();
        p.log_attrs_language = nullptr;
        p.log_attrs_separator.clear();
    }
}

bool ParagraphEdit::no_word_reaches_back(int end) const
{
    const Paragraph &p = p_;
    for (int i = end - 1; i >= d1_; i--)
        if (p.attrs[(size_t) i].is_white)
            return true;
    // The changed word runs on past end: a line after it looks back into
    // it only to hyphenate its letters.
    for (int i = end; i < p.n_chars() && !p.attrs[(size_t) i].is_white; i++)
        if (hyphenating_letter(utf8_char_at(impl_->text, p.char_offset[(size_t) i])))
            return false;
    return true;
}

void ParagraphEdit::rebreak(int *dy, int *dlines)
{
    LayoutImpl *impl = impl_;
    Paragraph &p = p_;
    auto &lines = impl->lines;
    const size_t first = (size_t) p.first_line, count = (size_t) p.n_lines;
    auto line = [&](size_t k) -> Line & { return *lines[first + k]; };
    // The first line whose breaking looked at a changed character.
    size_t k0 = 0;
    if (whole_lines_) {
        std::vector<std::unique_ptr<Line>> fresh;
        break_paragraph_lines(impl, pi_, fresh);
        lines.erase(lines.begin() + (long) first, lines.begin() + (long) (first + count));
        lines.insert(lines.begin() + (long) first, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
        p.n_lines = (int) fresh.size();
        *dlines = (int) fresh.size() - (int) count;
        const int old_height = p.height;
        place_paragraph_lines(impl, pi_, p.top);
        *dy = unit_clamp((int64_t) p.height - old_height);
        return;
    }
    {
        size_t lo = 0, hi = count;
        while (hi - lo > 1) {
            const size_t mid = (lo + hi) / 2;
            (line(mid).first_char <= d0_ ? lo : hi) = mid;
        }
        k0 = lo;
        while (k0 > 0 && line(k0 - 1).reach + kContext >= d0_)
            k0--;
    }
    EdgeWidths edges(impl, p);
    size_t keep_from = count;
    auto done = [&](int end) {
        if (end < d1_ + kContext)
            return false;
        const int old_start = end - dchar_;
        size_t lo = k0 + 1, hi = count;
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (line(mid).first_char < old_start)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo >= count || line(lo).first_char != old_start || !edges.safe(end) ||
            !no_word_reaches_back(end))
            return false;
        keep_from = lo;
        return true;
    };
    std::vector<std::unique_ptr<Line>> fresh;
    break_lines_from(impl, pi_, line(k0).first_char, done, fresh);

    // The lines kept point at the new items, and those after the edit
    // move along.
    // An old item before those replaced keeps its number, one after them
    // moves by items_shift_; one of them is found by the run's bytes.
    auto item_for = [&](const Run &run) {
        const size_t old_k =
            ((uintptr_t) run.item - (uintptr_t) old_items_) / sizeof(Item);
        if (old_k < first_old_)
            return &p.items[old_k];
        if (old_k > last_old_)
            return &p.items[(size_t) ((int) old_k + items_shift_)];
        auto it = std::upper_bound(p.items.begin(), p.items.end(), run.offset,
                                   [](int b, const Item &item) { return b < item.offset; });
        return &*(it == p.items.begin() ? it : it - 1);
    };
    auto repoint = [&](Line &l, int bytes, int chars) {
        if (bytes || chars) {
            l.start_index += bytes;
            l.first_char += chars;
            l.end_char += chars;
            l.reach += chars;
            for (Run &run : l.runs) {
                run.offset += bytes;
                for (Glyph &g : run.glyphs)
                    g.cluster = (uint32_t) ((int) g.cluster + bytes);
            }
        }
        for (Run &run : l.runs)
            if (run.item)
                run.item = item_for(run);
    };
    for (size_t k = 0; k < k0; k++)
        repoint(line(k), 0, 0);
    for (size_t k = keep_from; k < count; k++)
        repoint(line(k), delta_, dchar_);
    const size_t gone = keep_from - k0;
    const size_t n_fresh = fresh.size();
    for (size_t k = 0; k < std::min(gone, n_fresh); k++)
        lines[first + k0 + k] = std::move(fresh[k]);
    if (n_fresh < gone)
        lines.erase(lines.begin() + (long) (first + k0 + n_fresh),
                    lines.begin() + (long) (first + k0 + gone));
    else if (n_fresh > gone)
        lines.insert(lines.begin() + (long) (first + k0 + gone),
                     std::make_move_iterator(fresh.begin() + (long) gone),
                     std::make_move_iterator(fresh.end()));
    p.n_lines = (int) (count - gone + n_fresh);
    *dlines = (int) n_fresh - (int) gone;
    const int old_height = p.height;
    place_paragraph_lines(impl, pi_, p.top);
    *dy = unit_clamp((int64_t) p.height - old_height);
}

} // namespace

bool edit_inside_paragraph(LayoutImpl *impl, size_t pi, int *dy, int *dlines)
{
    ParagraphEdit edit(impl, pi);
    return edit.run(dy, dlines);
}

} // namespace velto
