// SPDX-License-Identifier: MIT
// The public log attributes of a layout.  Each paragraph keeps its own,
// found by ICU over its characters and separator with the language at its
// start: they depend on nothing else (not on the attributes that steer
// line breaking, such as allow_breaks, nor on any setting), so a
// paragraph kept across an edit keeps them, and an edit costs ICU only
// over the paragraphs it changed.  The whole text's array, and a byte
// range's, are joined from the paragraphs' without ICU.
#include "layout/log-attrs.hh"
#include "text/text.h"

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

// The paragraph holding byte b of the text (the last one for its end).
size_t paragraph_at(const LayoutImpl *impl, int b)
{
    const auto &ps = impl->paragraphs;
    auto it = std::upper_bound(ps.begin(), ps.end(), b,
                               [](int v, const Paragraph &p) { return v < p.offset; });
    return (size_t) std::max<ptrdiff_t>(0, (it - ps.begin()) - 1);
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

// A byte index of a query: clamped to the text, or moved back to the
// start of the character it falls in, with a warning.
int query_index(const LayoutImpl *impl, int index, const char *func)
{
    const int len = (int) impl->text.size();
    if (index < 0 || index > len) {
        g_warning("%s: index %d is outside the text (0 to %d)", func, index, len);
        return std::clamp(index, 0, len);
    }
    int i = index;
    while (i > 0 && i < len && ((unsigned char) impl->text[i] & 0xC0) == 0x80)
        i--;
    if (i != index)
        g_warning("%s: index %d is inside a character (it starts at %d)", func, index, i);
    return i;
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

const std::vector<uint16_t> &paragraph_log_attrs(LayoutImpl *impl, Paragraph &p)
{
    VeltoLanguage *language = paragraph_language(impl, p);
    const std::string_view separator(impl->text.data() + p.offset + p.length,
                                     (size_t) p.separator_length);
    if (!p.log_attrs.empty() && p.log_attrs_language == language &&
        p.log_attrs_separator == separator)
        return p.log_attrs;
    std::vector<gunichar> chars;
    utf8_decode(impl->text.data() + p.offset, p.length + p.separator_length, chars, nullptr);
    const int n = (int) chars.size();
    std::vector<VeltoLogAttr> attrs((size_t) n + 1);
    log_attrs_for_chars(chars.data(), n, language, attrs.data());
    p.log_attrs.resize((size_t) n + 1);
    std::transform(attrs.begin(), attrs.end(), p.log_attrs.begin(), pack_public_log_attr);
    p.log_attrs_language = language;
    p.log_attrs_separator.assign(separator);
    impl->paragraph_log_attrs_made++;
    return p.log_attrs;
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
    impl->ensure();
    int start = query_index(impl, start_index, __func__);
    int end = query_index(impl, end_index, __func__);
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
    const size_t first = paragraph_at(impl, start), last = paragraph_at(impl, end);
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
