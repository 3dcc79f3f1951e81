// SPDX-License-Identifier: MIT
// Reuse across edits.  A paragraph's items depend on its bytes, on the
// attributes that bear on it (relative to its start) and on the settings
// of ShapeSettings, nothing else: its bidi levels, scripts, fonts and
// glyphs come from its own characters.  So a pass after an edit takes an
// unchanged paragraph of the last pass as it is, moved to its new byte
// offset and given the new pass's style indices, and itemizes only the
// others.  Its lines are kept too while the breaking settings hold (and
// no height limit ties a paragraph's lines to those above it).
#include "layout/reuse.hh"
#include "base/attr-list.hh"
#include "base/attribute-table.hh"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace velto {

ShapeSettings shape_settings(const LayoutImpl *impl, unsigned context_serial,
                             unsigned fontmap_serial)
{
    ShapeSettings s;
    s.context_serial = context_serial;
    s.fontmap_serial = fontmap_serial;
    s.desc.reset(impl->desc ? velto_font_description_copy(impl->desc.get()) : nullptr);
    s.auto_dir = impl->auto_dir;
    s.single_paragraph = impl->single_paragraph;
    s.wrapping = impl->width >= 0;
    s.hyphens = impl->hyphens;
    return s;
}

BreakSettings break_settings(const LayoutImpl *impl)
{
    BreakSettings s;
    s.width = impl->width;
    s.height = impl->height;
    s.wrap = impl->wrap;
    s.wrap_strategy = impl->wrap_strategy;
    s.ellipsize = impl->ellipsize;
    s.indent = impl->indent;
    s.justify = impl->justify;
    s.spacing = impl->spacing;
    s.line_spacing = impl->line_spacing;
    if (impl->tabs)
        s.tabs.reset(velto_tab_array_copy(impl->tabs.get()), velto_tab_array_free);
    return s;
}

// Each member of the keys; a member added to a key and not here stops
// the build at the size checks (made where pointers take 64 bits, as on
// the machines the tests run on), so that the tests forget it too.
constexpr int kReuseKeyMembers = 17;
#if UINTPTR_MAX == UINT64_MAX
static_assert(sizeof(ShapeSettings) == 24 && sizeof(BreakSettings) == 56,
              "a reuse key changed: update forget_key_member");
#endif

int reuse_key_members()
{
    return kReuseKeyMembers;
}

void forget_key_member(int k, const ShapeSettings &ls, const BreakSettings &lb, ShapeSettings *s,
                       BreakSettings *b)
{
    switch (k) {
    case 0: s->context_serial = ls.context_serial; break;
    case 1: s->fontmap_serial = ls.fontmap_serial; break;
    case 2: s->desc.reset(ls.desc ? velto_font_description_copy(ls.desc.get()) : nullptr); break;
    case 3: s->auto_dir = ls.auto_dir; break;
    case 4: s->single_paragraph = ls.single_paragraph; break;
    case 5: s->wrapping = ls.wrapping; break;
    case 6: s->hyphens = ls.hyphens; break;
    case 7: b->width = lb.width; break;
    case 8: b->height = lb.height; break;
    case 9: b->wrap = lb.wrap; break;
    case 10: b->wrap_strategy = lb.wrap_strategy; break;
    case 11: b->ellipsize = lb.ellipsize; break;
    case 12: b->indent = lb.indent; break;
    case 13: b->justify = lb.justify; break;
    case 14: b->spacing = lb.spacing; break;
    case 15: b->line_spacing = lb.line_spacing; break;
    case 16: b->tabs = lb.tabs; break;
    default: break;
    }
}

guint64 attr_list_serial(VeltoAttrList *list)
{
    return list ? list->serial : 0;
}

bool attrs_match_laid(const LayoutImpl *impl)
{
    return impl->attrs_match_laid && attr_list_serial(impl->attrs) == impl->attrs_serial;
}

void note_attrs_match(LayoutImpl *impl, bool match)
{
    impl->attrs_match_laid = match;
    impl->attrs_serial = attr_list_serial(impl->attrs);
}

bool same_attr_lists(VeltoAttrList *a, VeltoAttrList *b)
{
    guint na = 0, nb = 0;
    const VeltoAttribute *const *x = a ? velto_attr_list_get_attributes(a, &na) : nullptr;
    const VeltoAttribute *const *y = b ? velto_attr_list_get_attributes(b, &nb) : nullptr;
    if (!x)
        na = 0;
    if (!y)
        nb = 0;
    if (na != nb)
        return false;
    for (guint i = 0; i < na; i++)
        if (x[i]->start_index != y[i]->start_index || x[i]->end_index != y[i]->end_index ||
            !velto_attribute_equal(x[i], y[i]))
            return false;
    return true;
}

// An attribute bears on a paragraph when it covers some of its bytes or
// one of its ends falls inside it (an empty attribute still cuts the
// styles there, as compute_styles does).  Paint bears on no paragraph's
// items or lines (drawing takes it from the styles of the new pass), only
// on their ink: the keys of paint attributes go to paint, apart.  offsets,
// when given, are the paragraphs' offsets in the text of attrs, in place
// of their own.
void ParagraphReuse::attr_keys(const Paragraph *paragraphs, size_t n_paragraphs, int text_length,
                               VeltoAttrList *attrs, std::vector<std::vector<Key>> &keys,
                               std::vector<std::vector<Key>> &paint,
                               const std::vector<int> *offsets)
{
    keys.assign(n_paragraphs, {});
    paint.assign(n_paragraphs, {});
    guint n = 0;
    const VeltoAttribute *const *list = attrs ? velto_attr_list_get_attributes(attrs, &n) : nullptr;
    if (!list || n_paragraphs == 0)
        return;
    auto offset_of = [&](size_t pi) { return offsets ? (*offsets)[pi] : paragraphs[pi].offset; };
    // The paragraph holding byte b (the last one for the text's end).
    auto paragraph_at = [&](int b) {
        size_t lo = 0, hi = n_paragraphs;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (b < offset_of(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo > 0 ? lo - 1 : (size_t) 0;
    };
    // A few paragraphs of a long list (those around an edit) skip the
    // attributes outside them at once.
    const int first = offset_of(0);
    const int last = offset_of(n_paragraphs - 1) + paragraphs[n_paragraphs - 1].length;
    for (guint i = 0; i < n; i++) {
        std::vector<std::vector<Key>> &out = attr_type_is_paint(list[i]->type) ? paint : keys;
        const int s = (int) std::min<guint>(list[i]->start_index, (guint) text_length);
        const int e = (int) std::min<guint>(list[i]->end_index, (guint) text_length);
        const int lo = std::min(s, e), hi = std::max(s, e);
        if (hi < first || lo > last)
            continue;
        for (size_t pi = paragraph_at(lo); pi < n_paragraphs; pi++) {
            const int ps = offset_of(pi), pe = ps + paragraphs[pi].length;
            if (ps > hi)
                break;
            bool covers = s < e && s < pe && e > ps;
            bool cuts = (s > ps && s < pe) || (e > ps && e < pe);
            if (!covers && !cuts)
                continue;
            out[pi].push_back({std::clamp(s, ps, pe) - ps, std::clamp(e, ps, pe) - ps, list[i]});
        }
    }
}

bool ParagraphReuse::same_keys(const std::vector<Key> &a, const std::vector<Key> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].start != b[i].start || a[i].end != b[i].end ||
            !velto_attribute_equal(a[i].attr, b[i].attr))
            return false;
    return true;
}

static size_t hash_bytes(std::string_view bytes)
{
    return std::hash<std::string_view>()(bytes);
}

std::string ParagraphReuse::old_bytes(const Paragraph &q) const
{
    // Before the edit the text is as it was, in it the edit's old bytes,
    // after it the text delta_ bytes on.
    const std::string &text = impl_->text;
    const std::string &gone = impl_->edit_old_text;
    std::string out;
    out.reserve((size_t) q.length);
    const int end = q.offset + q.length;
    int b = q.offset;
    if (b < edit_start_) {
        const int e = std::min(end, edit_start_);
        out.append(text, (size_t) b, (size_t) (e - b));
        b = e;
    }
    if (b < end && b < edit_old_end_) {
        const int e = std::min(end, edit_old_end_);
        out.append(gone, (size_t) (b - edit_start_), (size_t) (e - b));
        b = e;
    }
    if (b < end)
        out.append(text, (size_t) (b + delta_), (size_t) (end - b));
    return out;
}

ParagraphReuse::ParagraphReuse(LayoutImpl *impl, std::vector<Paragraph> old, size_t old_first,
                               VeltoAttrList *old_attrs,
                               std::vector<std::unique_ptr<Line>> *old_lines, OldAttrs state)
    : impl_(impl), old_(std::move(old)), old_attrs_(old_attrs)
{
    const int size = (int) impl->text.size();
    const bool edit = impl->edit_known;
    edit_start_ = edit ? impl->edit_start : size;
    edit_old_end_ = edit ? impl->edit_old_end : size;
    edit_new_end_ = edit ? impl->edit_new_end : size;
    delta_ = edit_new_end_ - edit_old_end_;
    unknown_.assign(old_.size(), false);
    if (state == OldAttrs::kMoved && old_attrs_ && edit) {
        // The moved attributes describe the old paragraphs at their new
        // places; of those the edit touched, nothing, not even whether
        // they had any (their places, at the edit, keep the offsets in
        // order).
        std::vector<int> moved(old_.size());
        for (size_t i = 0; i < old_.size(); i++) {
            const Paragraph &q = old_[i];
            const bool before = (int64_t) q.offset + q.length + q.separator_length <= edit_start_;
            const bool after = q.offset >= edit_old_end_ && q.offset > edit_start_;
            moved[i] = before ? q.offset : after ? q.offset + delta_ : edit_start_;
            unknown_[i] = !before && !after;
        }
        attr_keys(old_.data(), old_.size(), size, old_attrs_, old_keys_, old_paint_keys_, &moved);
    } else {
        if (state == OldAttrs::kLost && old_attrs_)
            unknown_.assign(old_.size(), true);
        attr_keys(old_.data(), old_.size(), size - delta_, old_attrs_, old_keys_,
                  old_paint_keys_);
    }
    taken_.assign(old_.size(), false);
    for (size_t i = 0; i < old_.size(); i++) {
        const Paragraph &q = old_[i];
        if (q.length > 0 && q.offset + q.length > edit_start_ && q.offset < edit_old_end_)
            by_hash_.emplace(hash_bytes(old_bytes(q)), i);
    }
    if (old_lines) {
        old_lines_.resize(old_.size());
        for (auto &line : *old_lines)
            if (line && line->paragraph >= (int) old_first &&
                (size_t) line->paragraph - old_first < old_.size())
                old_lines_[(size_t) line->paragraph - old_first].push_back(std::move(line));
    }
}

ParagraphReuse::~ParagraphReuse() = default;

void ParagraphReuse::prepare(size_t first, size_t end)
{
    first_ = first;
    attr_keys(impl_->paragraphs.data() + first, end - first, (int) impl_->text.size(), impl_->attrs,
              new_keys_, new_paint_keys_);
    impl_->kept_lines.clear();
    impl_->kept_lines.resize(end - first);
}

static void move_glyphs(std::vector<Glyph> &glyphs, int delta)
{
    if (delta == 0)
        return;
    for (Glyph &g : glyphs)
        g.cluster = (uint32_t) ((int) g.cluster + delta);
}

// The style of the new pass at byte b.
static int style_at(const std::vector<StyleSegment> &segments, int b)
{
    auto it = std::upper_bound(segments.begin(), segments.end(), b,
                               [](int v, const StyleSegment &s) { return v < s.start; });
    if (it != segments.begin())
        --it;
    return it->style;
}

bool ParagraphReuse::take(size_t i, const std::vector<StyleSegment> &segments)
{
    Paragraph &p = impl_->paragraphs[i];
    // An empty paragraph is cheap, and its style comes from past its end.
    if (p.length == 0)
        return false;
    // The paragraph's bytes are those of the last pass at the same offset
    // when they and its separator come before the edit, and delta_ bytes
    // before when they come after it; there a paragraph of the last pass
    // started with the same bytes, so it ended where this one does.  One
    // that the edit touched is looked for by its bytes.
    const std::vector<Key> &keys = new_keys_[i - first_];
    size_t found = old_.size();
    int old_offset = -1;
    if ((int64_t) p.offset + p.length + p.separator_length <= edit_start_)
        old_offset = p.offset;
    else if (p.offset >= edit_new_end_)
        old_offset = p.offset - delta_;
    if (old_offset >= 0) {
        auto it = std::lower_bound(old_.begin(), old_.end(), old_offset,
                                   [](const Paragraph &q, int v) { return q.offset < v; });
        const size_t k = (size_t) (it - old_.begin());
        if (it != old_.end() && it->offset == old_offset && !taken_[k] && !unknown_[k] &&
            it->length == p.length && same_keys(old_keys_[k], keys))
            found = k;
    } else {
        const std::string_view bytes(impl_->text.data() + p.offset, (size_t) p.length);
        auto range = by_hash_.equal_range(hash_bytes(bytes));
        for (auto it = range.first; it != range.second; ++it) {
            const Paragraph &q = old_[it->second];
            if (taken_[it->second] || unknown_[it->second] || q.length != p.length ||
                old_bytes(q) != bytes || !same_keys(old_keys_[it->second], keys))
                continue;
            found = it->second;
            break;
        }
    }
    if (found == old_.size())
        return false;
    taken_[found] = true;

    Paragraph q = std::move(old_[found]);
    const int delta = p.offset - q.offset;
    // Styles equal in value but numbered by the new pass: an old style
    // covers one stretch of the paragraph, as the new one does.
    std::vector<std::pair<int, int>> styles;
    auto restyle = [&](int old_style, int at) {
        for (const auto &m : styles)
            if (m.first == old_style)
                return m.second;
        int s = style_at(segments, at);
        styles.push_back({old_style, s});
        return s;
    };
    for (Item &item : q.items) {
        item.offset += delta;
        move_glyphs(item.glyphs, delta);
        item.style = restyle(item.style, item.offset);
    }
    q.style_at_start = restyle(q.style_at_start, p.offset);
    if (delta)
        for (int &o : q.char_offset)
            o += delta;
    q.offset = p.offset;
    q.separator_length = p.separator_length;

    if (!old_lines_.empty()) {
        auto &lines = old_lines_[found];
        // Underlines and backgrounds are part of the ink.
        const bool repainted = !same_keys(old_paint_keys_[found], new_paint_keys_[i - first_]);
        for (auto &line : lines) {
            if (repainted)
                line->ink_known = false;
            line->paragraph = (int) i;
            line->start_index += delta;
            for (Run &run : line->runs) {
                run.offset += delta;
                move_glyphs(run.glyphs, delta);
                run.style = restyle(run.style, std::clamp(run.offset, p.offset,
                                                          p.offset + std::max(0, p.length - 1)));
            }
        }
        impl_->kept_lines[i - first_] = std::move(lines);
    }
    p = std::move(q);
    return true;
}

// The stash keeps the latest few.
constexpr size_t kStashed = 4;

void stash_log_attrs(LayoutImpl *impl, std::vector<StashedLogAttrs> stash)
{
    if (stash.empty())
        return;
    stash.resize(std::min(stash.size(), kStashed));
    for (auto &s : impl->log_attrs_stash)
        if (stash.size() < kStashed)
            stash.push_back(std::move(s));
    impl->log_attrs_stash = std::move(stash);
}

void ParagraphReuse::stash_log_attrs()
{
    std::vector<StashedLogAttrs> stash;
    for (size_t i = 0; i < old_.size() && stash.size() < kStashed; i++) {
        Paragraph &q = old_[i];
        if (taken_[i] || q.log_attrs.empty())
            continue;
        stash.push_back({old_bytes(q) + q.log_attrs_separator,
                         std::move(q.log_attrs), q.log_attrs_language});
    }
    velto::stash_log_attrs(impl_, std::move(stash));
}

void hold_paragraph_fontsets(LayoutImpl *impl, const std::vector<bool> &broken)
{
    for (size_t pi = 0; pi < impl->paragraphs.size(); pi++) {
        if (pi < broken.size() && !broken[pi])
            continue;
        Paragraph &p = impl->paragraphs[pi];
        auto hold = [&](int style) {
            for (int k = 0; k < 8; k++) {
                const auto &set = impl->fontsets[(size_t) style * 8 + k];
                if (set && std::find(p.held.begin(), p.held.end(), set) == p.held.end())
                    p.held.push_back(set);
            }
        };
        hold(p.style_at_start);
        int last = -1;
        for (const Item &item : p.items)
            if (item.style != last)
                hold(last = item.style);
    }
}

} // namespace velto
