// SPDX-License-Identifier: MIT
// VeltoLayout's text and attributes: plain text, markup, edits in place.
// An edit notes the bytes it changed, so the next pass lays out again
// only the paragraphs they touch.
#include "layout/layout.hh"
#include "layout/reuse.hh"
#include "base/attr-list.hh"

#include <algorithm>
#include <cstring>

using namespace velto;

// Each byte that is not part of valid UTF-8 becomes U+FFFD, so byte
// indices of the layout refer to this cleaned text.  A NUL within an
// explicit length stays: a control character like the others, laid out
// as a hex box.
static std::string clean_utf8(const char *text, int length)
{
    std::string out;
    if (!text)
        return out;
    size_t n = length < 0 ? strlen(text) : (size_t) length;
    out.reserve(n);
    const char *p = text, *end = text + n, *copied = text;
    while (p < end) {
        // ASCII (NUL included) eight bytes at a time, then one character.
        uint64_t word;
        while (end - p >= 8 && (memcpy(&word, p, 8), (word & 0x8080808080808080u) == 0))
            p += 8;
        while (p < end && (unsigned char) *p < 0x80)
            p++;
        if (p == end)
            break;
        const char *valid_end;
        size_t size = std::min<size_t>(g_utf8_skip[(unsigned char) *p], end - p);
        if (g_utf8_validate(p, size, &valid_end) && valid_end == p + size) {
            p += size;
            continue;
        }
        out.append(copied, p - copied);
        out.append("\xEF\xBF\xBD");
        copied = ++p;
    }
    out.append(copied, end - copied);
    return out;
}

extern "C" {

// Notes that bytes [start, old_end) of the text became [start, new_end),
// joined with the edits since the last pass into one that covers them.
static void note_edit(LayoutImpl *impl, int start, int old_end, int new_end)
{
    const std::string &text = impl->text; // before the edit
    if (impl->edit_known) {
        // The edits since the pass made this text; their stretch ends at
        // edit_new_end in it.  The joined stretch's old bytes: this text
        // before the stretch, its old bytes, this text after it.
        const int a = impl->edit_start, made_end = impl->edit_new_end;
        const int joined_start = std::min(a, start), joined_end = std::max(made_end, old_end);
        std::string old_bytes;
        old_bytes.append(text, (size_t) joined_start, (size_t) (a - joined_start));
        old_bytes += impl->edit_old_text;
        old_bytes.append(text, (size_t) made_end, (size_t) (joined_end - made_end));
        impl->edit_old_text = std::move(old_bytes);
        impl->edit_start = joined_start;
        impl->edit_old_end = joined_end - (made_end - impl->edit_old_end);
        impl->edit_new_end = joined_end + (new_end - old_end);
    } else {
        impl->edit_known = true;
        impl->edit_start = start;
        impl->edit_old_end = old_end;
        impl->edit_new_end = new_end;
        impl->edit_old_text.assign(text, (size_t) start, (size_t) (old_end - start));
    }
    impl->invalidate();
}

// The length of the common start of a and b, at a character's start.
static size_t common_prefix(const std::string &a, const std::string &b)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    constexpr size_t kChunk = 4096;
    while (i + kChunk <= n && memcmp(a.data() + i, b.data() + i, kChunk) == 0)
        i += kChunk;
    while (i < n && a[i] == b[i])
        i++;
    while (i > 0 && i < a.size() && ((unsigned char) a[i] & 0xC0) == 0x80)
        i--;
    return i;
}

// The length of the common end of a and b past `prefix` bytes of both,
// at a character's start.
static size_t common_suffix(const std::string &a, const std::string &b, size_t prefix)
{
    const size_t n = std::min(a.size(), b.size()) - prefix;
    size_t i = 0;
    constexpr size_t kChunk = 4096;
    while (i + kChunk <= n &&
           memcmp(a.data() + a.size() - i - kChunk, b.data() + b.size() - i - kChunk, kChunk) == 0)
        i += kChunk;
    while (i < n && a[a.size() - i - 1] == b[b.size() - i - 1])
        i++;
    while (i > 0 && ((unsigned char) a[a.size() - i] & 0xC0) == 0x80)
        i--;
    return i;
}

// A new text: the next pass keeps the paragraphs outside the stretch where
// it differs from the old one.
static void replace_whole_text(LayoutImpl *impl, std::string text)
{
    const size_t prefix = common_prefix(impl->text, text);
    if (prefix == text.size() && prefix == impl->text.size())
        return;
    const size_t suffix = common_suffix(impl->text, text, prefix);
    // The attributes stay where they are: moved ones of the last pass no
    // longer follow the text.
    if (impl->laid_attrs_state == OldAttrs::kMoved && impl->laid_attrs)
        impl->laid_attrs_state = OldAttrs::kLost;
    note_edit(impl, (int) prefix, (int) (impl->text.size() - suffix), (int) (text.size() - suffix));
    impl->text = std::move(text);
    impl->text_serial++;
}

void velto_layout_set_text(VeltoLayout *layout, const char *text, int length)
{
    CHECK_LAYOUT_VOID(layout);
    // The attributes of markup belong to its text, even where the new text
    // is the same; a list the caller set stays.
    if (layout->impl->attrs_from_markup)
        velto_layout_set_attributes(layout, nullptr);
    replace_whole_text(layout->impl, clean_utf8(text, length));
}

// An index of an edit: clamped to the text, or moved back to the start of
// the character it falls in, with a warning.
static int edit_index(const std::string &text, int64_t index, const char *what)
{
    const int64_t size = (int64_t) text.size();
    if (index < 0 || index > size) {
        g_warning("velto_layout_replace_text: %s %" G_GINT64_FORMAT
                  " is outside the text of %" G_GINT64_FORMAT " bytes",
                  what, index, size);
        index = std::clamp<int64_t>(index, 0, size);
    }
    if (index > 0 && index < size && (text[(size_t) index] & 0xC0) == 0x80) {
        g_warning("velto_layout_replace_text: %s %" G_GINT64_FORMAT " is inside a character", what,
                  index);
        while (index > 0 && (text[(size_t) index] & 0xC0) == 0x80)
            index--;
    }
    return (int) index;
}

void velto_layout_replace_text(VeltoLayout *layout, int index, int removed, const char *text,
                               int length)
{
    CHECK_LAYOUT_VOID(layout);
    g_return_if_fail(text != nullptr || length == 0);
    LayoutImpl *impl = layout->impl;
    const int start = edit_index(impl->text, index, "index");
    const int end = edit_index(impl->text, (int64_t) start + std::max(removed, 0), "end");
    std::string inserted = clean_utf8(text ? text : "", length);
    if (end == start && inserted.empty())
        return;
    const int removed_bytes = end - start, added = (int) inserted.size();
    // The copy of the attributes laid out moves as the layout's own do, so
    // that the next pass knows what the paragraphs the edit did not touch
    // were made with; it cannot once an edit left them where they were.
    const bool matched = attrs_match_laid(impl);
    bool moved_laid = false;
    if (impl->laid_attrs_state == OldAttrs::kMoved ||
        (impl->laid_attrs_state == OldAttrs::kLaid && !impl->edit_known)) {
        if (impl->laid_attrs)
            velto_attr_list_update(impl->laid_attrs, start, removed_bytes, added);
        impl->laid_attrs_state = OldAttrs::kMoved;
        moved_laid = true;
    }
    if (impl->attrs) {
        // A list of the caller's (or one the layout lent and the caller
        // holds) is not changed under it: the layout moves the ranges of
        // its own copy.
        if (!impl->attrs_owned || impl->attrs->ref_count != 1) {
            VeltoAttrList *copy = velto_attr_list_copy(impl->attrs);
            velto_attr_list_unref(impl->attrs);
            impl->attrs = copy;
            impl->attrs_owned = true;
        }
        velto_attr_list_update(impl->attrs, start, removed_bytes, added);
        impl->invalidate();
    }
    note_attrs_match(impl, matched && moved_laid);
    note_edit(impl, start, end, start + (int) inserted.size());
    impl->text.replace((size_t) start, (size_t) (end - start), inserted);
    impl->text_serial++;
}

const char *velto_layout_get_text(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return layout->impl->text.c_str();
}

// Bad markup leaves the layout with empty text and no attributes.
static gboolean set_markup(VeltoLayout *layout, const char *markup, int length, GError **error)
{
    VeltoAttrList *attrs = nullptr;
    char *text = nullptr;
    if (!velto_parse_markup(markup ? markup : "", length, 0, &attrs, &text, nullptr, error)) {
        velto_layout_set_text(layout, "", 0);
        velto_layout_set_attributes(layout, nullptr);
        return FALSE;
    }
    // The new list replaces the old one at once: markup the same as before
    // keeps the laid-out state.
    layout->impl->attrs_from_markup = false;
    velto_layout_set_text(layout, text, -1);
    velto_layout_set_attributes(layout, attrs);
    layout->impl->attrs_from_markup = true;
    // The parser's list is the layout's alone: edits move it in place.
    layout->impl->attrs_owned = true;
    velto_attr_list_unref(attrs);
    g_free(text);
    return TRUE;
}

void velto_layout_set_markup(VeltoLayout *layout, const char *markup, int length)
{
    CHECK_LAYOUT_VOID(layout);
    GError *error = nullptr;
    if (!set_markup(layout, markup, length, &error))
        g_warning("velto_layout_set_markup: %s", error ? error->message : "invalid markup");
    g_clear_error(&error);
}

gboolean velto_layout_set_markup_with_error(VeltoLayout *layout, const char *markup, int length,
                                            GError **error)
{
    CHECK_LAYOUT(layout, FALSE);
    g_return_val_if_fail(error == nullptr || *error == nullptr, FALSE);
    return set_markup(layout, markup, length, error);
}

void velto_layout_set_attributes(VeltoLayout *layout, VeltoAttrList *attrs)
{
    CHECK_LAYOUT_VOID(layout);
    LayoutImpl *impl = layout->impl;
    // The same attributes as those laid out: nothing to do.  (The list set
    // before may have been changed in place since: the copy is compared.)
    const bool match = same_attr_lists(attrs, impl->laid_attrs);
    const bool same = impl->valid && impl->shaped && match;
    if (attrs)
        velto_attr_list_ref(attrs);
    if (impl->attrs)
        velto_attr_list_unref(impl->attrs);
    impl->attrs = attrs;
    impl->attrs_owned = false;
    impl->attrs_from_markup = false;
    note_attrs_match(impl, match);
    if (!same)
        impl->invalidate();
}

VeltoAttrList *velto_layout_get_attributes(VeltoLayout *layout)
{
    CHECK_LAYOUT(layout, nullptr);
    return layout->impl->attrs;
}

} // extern "C"
