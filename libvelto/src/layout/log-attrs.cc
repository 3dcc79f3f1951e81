// SPDX-License-Identifier: MIT
// The public log attributes of a layout.  Each paragraph keeps its own,
// found by ICU over its characters and separator with the language at its
// start: they depend on nothing else (not on the attributes that steer
// line breaking, such as allow_breaks, nor on any setting), so a
// paragraph kept across an edit keeps them, and an edit costs ICU only
// over the paragraphs it changed; in a long one, only over the sentences
// around the edit, the rest copied from the attrs the paragraph had
// before (the stash the reuse pass leaves).  The whole text's array, and
// a byte range's, are joined from the paragraphs' without ICU.
#include "layout/log-attrs.hh"
#include "layout/cursor.hh"
#include "text/text.hh"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace velto {

namespace {

constexpr int kFields = 13;
static_assert(sizeof(VeltoLogAttr) == kFields, "VeltoLogAttr is a byte a field");

// Bytes of the struct from bits: eight fields, then the other five.
struct Unpacked {
    std::array<uint64_t, 256> low{};
    std::array<uint64_t, 32> high{};
    Unpacked()
    {
        for (unsigned v = 0; v < 256; v++) {
            uint8_t bytes[8];
            for (int f = 0; f < 8; f++)
                bytes[f] = (v >> f) & 1;
            memcpy(&low[v], bytes, 8);
        }
        for (unsigned v = 0; v < 32; v++) {
            uint8_t bytes[8] = {};
            for (int f = 0; f < kFields - 8; f++)
                bytes[f] = (v >> f) & 1;
            memcpy(&high[v], bytes, 8);
        }
    }
};
const Unpacked unpacked;

VeltoLanguage *paragraph_language(const LayoutImpl *impl, const Paragraph &p)
{
    if (p.style_at_start >= 0 && p.style_at_start < (int) impl->styles.size())
        return impl->styles[p.style_at_start].language;
    return nullptr;
}

// The entry of the paragraph's attributes before the character at byte b
// (a character start of the paragraph or its separator, or its end).
int entry_at(const Paragraph &p, int b)
{
    const int end = p.offset + p.length;
    if (b < end)
        return p.char_at_byte(b);
    // Only \r\n has a character start inside a separator.
    return p.n_chars() + std::min(b - end, 1);
}

bool continuation(char c)
{
    return ((unsigned char) c & 0xC0) == 0x80;
}

// The characters of bytes of clean UTF-8.
int count_chars(const char *bytes, size_t size)
{
    int n = 0;
    for (size_t i = 0; i < size; i++)
        n += continuation(bytes[i]) ? 0 : 1;
    return n;
}

// Bits of the packed attributes (the fields in the struct's order).
constexpr int kWordStartBit = 5;
constexpr int kWordEndBit = 6;
constexpr int kWordBoundaryBit = 7;
constexpr int kSentenceBoundaryBit = 8;

bool sentence_boundary(uint16_t bits)
{
    return (bits >> kSentenceBoundaryBit) & 1;
}

// The attrs of now (a paragraph's bytes and separator, chars characters)
// from those of an earlier text that differs from it in one stretch:
// ICU goes over the sentences around the stretch, with one whole
// sentence on either side, and the rest is copied.  Those two sentences
// must come out as they were, or the edit reached past them (a sentence
// boundary moved, say) and the caller finds the paragraph's attrs whole.
bool splice_log_attrs(LayoutImpl *impl, std::string_view now, int chars, VeltoLanguage *language,
                      std::vector<uint16_t> &out)
{
    const StashedLogAttrs *from = nullptr;
    size_t prefix = 0, suffix = 0;
    for (const StashedLogAttrs &st : impl->log_attrs_stash) {
        if (st.language != language)
            continue;
        const std::string_view was = st.text;
        const size_t limit = std::min(was.size(), now.size());
        size_t pre = 0, suf = 0;
        while (pre < limit && was[pre] == now[pre])
            pre++;
        while (suf < limit - pre && was[was.size() - 1 - suf] == now[now.size() - 1 - suf])
            suf++;
        // Both ends of the stretch at characters' starts in both texts.
        while (pre > 0 && ((pre < now.size() && continuation(now[pre])) ||
                           (pre < was.size() && continuation(was[pre]))))
            pre--;
        while (suf > 0 && continuation(now[now.size() - suf]))
            suf--;
        if (!from || pre + suf > prefix + suffix) {
            from = &st;
            prefix = pre;
            suffix = suf;
        }
    }
    if (!from || (prefix + suffix) * 2 < now.size())
        return false;
    const std::vector<uint16_t> &old = from->attrs;
    const int old_n = (int) old.size() - 1;
    if (old_n != count_chars(from->text.data(), from->text.size()))
        return false;
    const int edit_start = count_chars(now.data(), prefix);
    const int suffix_chars = count_chars(now.data() + now.size() - suffix, suffix);
    const int old_edit_end = old_n - suffix_chars, delta = chars - old_n;
    // k1: the last sentence boundary before the edit, a the one before it;
    // k2 the first after it, b the one after that.
    int k1 = edit_start - 1;
    while (k1 > 0 && !sentence_boundary(old[(size_t) k1]))
        k1--;
    int a = k1 - 1;
    while (a > 0 && !sentence_boundary(old[(size_t) a]))
        a--;
    a = std::max(a, 0);
    int k2 = old_edit_end + 1;
    while (k2 < old_n && !sentence_boundary(old[(size_t) k2]))
        k2++;
    int b = std::min(k2 + 1, old_n);
    while (b < old_n && !sentence_boundary(old[(size_t) b]))
        b++;
    k2 = std::min(k2, old_n);
    if (a == 0 && b == old_n)
        return false;
    const int b_new = b + delta;
    if (b_new <= a || k2 + delta < edit_start)
        return false;

    // The bytes of characters a and b_new of now.
    int at = 0, c = 0, byte_a = -1, byte_b = -1;
    for (; at <= (int) now.size(); at++) {
        if (at < (int) now.size() && continuation(now[(size_t) at]))
            continue;
        if (c == a)
            byte_a = at;
        if (c == b_new) {
            byte_b = at;
            break;
        }
        c++;
    }
    if (byte_a < 0 || byte_b < 0)
        return false;
    std::vector<gunichar> run_chars;
    utf8_decode(now.data() + byte_a, byte_b - byte_a, run_chars, nullptr);
    const int m = (int) run_chars.size();
    if (m != b_new - a)
        return false;
    std::vector<VeltoLogAttr> run((size_t) m + 1);
    log_attrs_for_chars(run_chars.data(), m, language, run.data());
    impl->log_attr_chars_found += (uint64_t) m;
    for (int i = a + 1; i <= k1; i++)
        if (pack_public_log_attr(run[(size_t) (i - a)]) != old[(size_t) i])
            return false;
    for (int i = k2; i < b; i++)
        if (pack_public_log_attr(run[(size_t) (i + delta - a)]) != old[(size_t) i])
            return false;

    out.resize((size_t) chars + 1);
    std::copy(old.begin(), old.begin() + a + 1, out.begin());
    // An entry tells of the character after it too (white, a word's
    // start): at the paragraph's start that character may be the edited.
    if (a == 0)
        out[0] = pack_public_log_attr(run[0]);
    for (int i = 1; i < m; i++)
        out[(size_t) (a + i)] = pack_public_log_attr(run[(size_t) i]);
    out[(size_t) b_new] = b < old_n ? old[(size_t) b] : pack_public_log_attr(run[(size_t) m]);
    std::copy(old.begin() + b + 1, old.end(), out.begin() + b_new + 1);
    return true;
}

} // namespace

uint16_t pack_public_log_attr(const VeltoLogAttr &a)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&a);
    uint16_t bits = 0;
    for (int f = 0; f < kFields; f++)
        bits |= (uint16_t) ((bytes[f] ? 1u : 0u) << f);
    return bits;
}

void unpack_public_log_attr(uint16_t bits, VeltoLogAttr *out)
{
    uint8_t *bytes = reinterpret_cast<uint8_t *>(out);
    memcpy(bytes, &unpacked.low[bits & 0xFF], 8);
    memcpy(bytes + 8, &unpacked.high[(bits >> 8) & 0x1F], kFields - 8);
}

// Whether p's attributes are made, and for its language and separator.
static bool log_attrs_current(const LayoutImpl *impl, const Paragraph &p, VeltoLanguage *language)
{
    const std::string_view separator(impl->text.data() + p.offset + p.length,
                                     (size_t) p.separator_length);
    return !p.log_attrs.empty() && p.log_attrs_language == language &&
           p.log_attrs_separator == separator;
}

const std::vector<uint16_t> &paragraph_log_attrs(LayoutImpl *impl, Paragraph &p)
{
    VeltoLanguage *language = paragraph_language(impl, p);
    if (log_attrs_current(impl, p, language))
        return p.log_attrs;
    const std::string_view separator(impl->text.data() + p.offset + p.length,
                                     (size_t) p.separator_length);
    const std::string_view bytes(impl->text.data() + p.offset,
                                 (size_t) (p.length + p.separator_length));
    p.log_attrs_language = language;
    p.log_attrs_separator.assign(separator);
    impl->paragraph_log_attrs_made++;
    const int n_chars = p.n_chars() + count_chars(separator.data(), separator.size());
    if (n_chars >= impl->log_attrs_splice_from &&
        splice_log_attrs(impl, bytes, n_chars, language, p.log_attrs))
        return p.log_attrs;
    std::vector<gunichar> chars;
    utf8_decode(bytes.data(), (int) bytes.size(), chars, nullptr);
    const int n = (int) chars.size();
    std::vector<VeltoLogAttr> attrs((size_t) n + 1);
    log_attrs_for_chars(chars.data(), n, language, attrs.data());
    p.log_attrs.resize((size_t) n + 1);
    std::transform(attrs.begin(), attrs.end(), p.log_attrs.begin(), pack_public_log_attr);
    impl->log_attr_chars_found += (uint64_t) n;
    return p.log_attrs;
}

VeltoLanguage *language_at(const LayoutImpl *impl, const Paragraph &p, int index)
{
    if (p.items.empty() || p.n_chars() <= 0)
        return nullptr;
    const int c = std::min(p.char_at_byte(std::clamp(index, p.offset, p.offset + p.length - 1)),
                           p.n_chars() - 1);
    const int style =
        p.items[(size_t) std::clamp(p.char_item[(size_t) c], 0, (int) p.items.size() - 1)].style;
    return style >= 0 && style < (int) impl->styles.size() ? impl->styles[(size_t) style].language
                                                           : nullptr;
}

bool log_attrs_segment(LayoutImpl *impl, Paragraph &p, int index, SegmentKind kind, int *start,
                       int *end)
{
    const int n = p.n_chars();
    if (p.items.empty() || n <= 0)
        return false;
    // The attributes are found with the language at the paragraph's
    // start, a word or sentence with the one at its index (in a paragraph
    // of mixed languages, what a toolkit expects): they agree only where
    // every item has the paragraph's language.
    VeltoLanguage *language = paragraph_language(impl, p);
    if (impl->styles.size() == 1) {
        if (impl->styles[0].language != language)
            return false;
    } else {
        for (const Item &item : p.items)
            if (item.style < 0 || item.style >= (int) impl->styles.size() ||
                impl->styles[(size_t) item.style].language != language)
                return false;
    }
    // ICU finds a word in a window around it: the attributes are worth
    // making for sentences only, which ICU would find over the paragraph.
    if (kind == SegmentKind::word && !log_attrs_current(impl, p, language))
        return false;
    const std::vector<uint16_t> &bits = paragraph_log_attrs(impl, p);
    if ((int) bits.size() < n + 1)
        return false;
    auto has = [&](int i, int bit) { return ((bits[(size_t) i] >> bit) & 1) != 0; };
    const int boundary = kind == SegmentKind::word ? kWordBoundaryBit : kSentenceBoundaryBit;
    // The segment of the character at index (the last one at the end),
    // within the paragraph: the separator's belongs to no segment of it.
    const int c = p.char_at_byte(std::clamp(index, p.offset, p.offset + p.length - 1));
    int s = c, e = c + 1;
    while (s > 0 && !has(s, boundary))
        s--;
    while (e < n && !has(e, boundary))
        e++;
    if (kind == SegmentKind::word && !has(s, kWordStartBit)) {
        // Spaces and punctuation between words go together, as
        // text_segment_at joins them.
        while (s > 0 && !has(s, kWordEndBit)) {
            s--;
            while (s > 0 && !has(s, boundary))
                s--;
        }
        while (e < n && !has(e, kWordStartBit)) {
            e++;
            while (e < n && !has(e, boundary))
                e++;
        }
    }
    *start = p.char_offset[(size_t) s];
    *end = p.char_offset[(size_t) e];
    return true;
}

void whole_text_log_attrs(LayoutImpl *impl)
{
    if (impl->log_attrs_known)
        return;
    size_t total = 1;
    for (Paragraph &p : impl->paragraphs)
        total += paragraph_log_attrs(impl, p).size() - 1;
    // Every entry is written below: a vector of the same size as before
    // is not cleared first.
    impl->log_attrs.resize(total);
    VeltoLogAttr *out = impl->log_attrs.data();
    if (impl->paragraphs.empty())
        *out = VeltoLogAttr{};
    size_t at = 0;
    for (size_t k = 0; k < impl->paragraphs.size(); k++) {
        const std::vector<uint16_t> &bits = impl->paragraphs[k].log_attrs;
        // The first entry of a paragraph is also the last of the one before.
        const VeltoLogAttr before = out[at];
        unpack_public_log_attr(bits[0], &out[at]);
        if (k > 0)
            log_attrs_join(out[at], before);
        for (size_t i = 1; i < bits.size(); i++)
            unpack_public_log_attr(bits[i], &out[at + i]);
        at += bits.size() - 1;
    }
    impl->log_attrs_known = true;
}

} // namespace velto

using namespace velto;

extern "C" {

const VeltoLogAttr *velto_layout_get_log_attrs_readonly(VeltoLayout *layout, int *n_attrs)
{
    if (n_attrs)
        *n_attrs = 0;
    g_return_val_if_fail(VELTO_IS_LAYOUT(layout), nullptr);
    LayoutImpl *impl = layout_impl(layout);
    impl->ensure();
    whole_text_log_attrs(impl);
    if (n_attrs)
        *n_attrs = (int) impl->log_attrs.size();
    return impl->log_attrs.data();
}

void velto_layout_get_log_attrs(VeltoLayout *layout, VeltoLogAttr **attrs, int *n_attrs)
{
    if (attrs)
        *attrs = nullptr;
    if (n_attrs)
        *n_attrs = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    int n = 0;
    const VeltoLogAttr *a = velto_layout_get_log_attrs_readonly(layout, &n);
    if (attrs)
        *attrs = (VeltoLogAttr *) g_memdup2(a, sizeof(VeltoLogAttr) * n);
    if (n_attrs)
        *n_attrs = n;
}

void velto_layout_get_log_attrs_range(VeltoLayout *layout, int start_index, int end_index,
                                      VeltoLogAttr **attrs, int *n_attrs)
{
    if (attrs)
        *attrs = nullptr;
    if (n_attrs)
        *n_attrs = 0;
    g_return_if_fail(VELTO_IS_LAYOUT(layout));
    g_return_if_fail(attrs != nullptr);
    LayoutImpl *impl = layout_impl(layout);
    // Only the paragraphs of the range need to be current.
    impl->ensure_lazy();
    int start = checked_index(impl, start_index, __func__);
    int end = checked_index(impl, end_index, __func__);
    if (end < start) {
        g_warning("%s: end_index %d is before start_index %d", __func__, end_index, start_index);
        std::swap(start, end);
    }
    if (impl->paragraphs.empty()) {
        *attrs = g_new0(VeltoLogAttr, 1);
        if (n_attrs)
            *n_attrs = 1;
        return;
    }
    auto number = [&](int b) {
        const Paragraph *q = paragraph_at(impl, b);
        return q ? (size_t) (q - impl->paragraphs.data()) : 0;
    };
    const size_t first = number(start), last = number(end);
    for (size_t k = first > 0 ? first - 1 : 0; k <= last; k++)
        settle_paragraph(impl, k);
    const int from = entry_at(impl->paragraphs[first], start);
    const int to = entry_at(impl->paragraphs[last], end);
    // Each paragraph gives its entries but its last, the next one's first.
    size_t count = 1;
    for (size_t k = first; k <= last; k++) {
        const int size = (int) paragraph_log_attrs(impl, impl->paragraphs[k]).size();
        count += (size_t) ((k == last ? to : size - 1) - (k == first ? from : 0));
    }
    VeltoLogAttr *out = g_new(VeltoLogAttr, count);
    size_t at = 0;
    for (size_t k = first; k <= last; k++) {
        const std::vector<uint16_t> &bits = impl->paragraphs[k].log_attrs;
        const int a = k == first ? from : 0;
        const int b = k == last ? to : (int) bits.size() - 2;
        for (int i = a; i <= b; i++) {
            unpack_public_log_attr(bits[(size_t) i], &out[at]);
            if (i == 0 && k > 0) {
                VeltoLogAttr before;
                unpack_public_log_attr(paragraph_log_attrs(impl, impl->paragraphs[k - 1]).back(),
                                       &before);
                log_attrs_join(out[at], before);
            }
            at++;
        }
    }
    *attrs = out;
    if (n_attrs)
        *n_attrs = (int) count;
}

} // extern "C"
