// SPDX-License-Identifier: MIT
// Paragraphs, the second stage of itemizing.  Takes the layout's text;
// gives impl->paragraphs (cut at \n, \r\n, \r and U+2029, or one in
// single-paragraph mode) and, for each paragraph, its characters decoded
// with their byte offsets and the places where its lines may or must
// break (log attributes, with emoji sequences and soft hyphens).
#include "layout/paragraphs.hh"
#include "text/hyphen.hh"
#include "text/text.hh"
#include "text/utf8.hh"

#include <algorithm>
#include <cstring>

namespace velto {

int Paragraph::char_at_byte(int byte) const
{
    auto it = std::upper_bound(char_offset.begin(), char_offset.end(), byte);
    return std::max(0, int(it - char_offset.begin()) - 1);
}

int separator_length(const std::string &t, size_t i)
{
    unsigned char c = t[i];
    if (c == '\n')
        return 1;
    if (c == '\r')
        return i + 1 < t.size() && t[i + 1] == '\n' ? 2 : 1;
    if (c == 0xE2 && i + 2 < t.size() && (unsigned char) t[i + 1] == 0x80 &&
        (unsigned char) t[i + 2] == 0xA9)
        return 3;
    return 0;
}

void split_paragraphs(LayoutImpl *impl)
{
    split_paragraphs(impl, 0, impl->text.size(), true, impl->paragraphs);
}

void split_paragraphs(LayoutImpl *impl, size_t from, size_t to, bool text_end,
                      std::vector<Paragraph> &out)
{
    const std::string &t = impl->text;
    size_t start = from;
    if (!impl->single_paragraph) {
        // The next \n, \r and U+2029 lead byte, each found by memchr.
        const char *data = t.data();
        const size_t n = to;
        auto next = [&](char c, size_t pos) {
            const void *at = pos < n ? memchr(data + pos, c, n - pos) : nullptr;
            return at ? (size_t) ((const char *) at - data) : n;
        };
        size_t nl = next('\n', from), cr = next('\r', from), e2 = next('\xE2', from);
        for (size_t i = from;;) {
            if (nl < i)
                nl = next('\n', i);
            if (cr < i)
                cr = next('\r', i);
            if (e2 < i)
                e2 = next('\xE2', i);
            const size_t at = std::min({nl, cr, e2});
            if (at >= n)
                break;
            const int sep = separator_length(t, at);
            i = at + (sep ? sep : 1);
            if (!sep)
                continue;
            Paragraph p;
            p.offset = (int) start;
            p.length = (int) (at - start);
            p.separator_length = sep;
            out.push_back(std::move(p));
            start = i;
        }
    }
    // A stretch that ends at a separator ends with its paragraph; the
    // text's end ends one, empty or not.
    if (start == to && !text_end && !out.empty())
        return;
    Paragraph last;
    last.offset = (int) start;
    last.length = (int) (to - start);
    out.push_back(std::move(last));
}

bool is_separator_char(gunichar ch)
{
    return ch == '\n' || ch == '\r' || ch == 0x2029;
}

bool is_line_separator(gunichar ch)
{
    return ch == 0x2028 || ch == 0x0B || ch == 0x0C || ch == 0x85;
}

bool is_layout_control(gunichar ch)
{
    return ch == '\t' || is_line_separator(ch) || is_separator_char(ch);
}

void decode_paragraph(const LayoutImpl *impl, Paragraph &p, std::vector<gunichar> &chars)
{
    chars.reserve(p.length);
    p.char_offset.reserve(p.length + 1);
    utf8_each(impl->text.data() + p.offset, (size_t) p.length, [&](gunichar ch, size_t at) {
        p.char_offset.push_back(p.offset + (int) at);
        chars.push_back(ch);
    });
    p.char_offset.push_back(p.offset + p.length);
}

void find_breaks(const LayoutImpl *impl, Paragraph &p, const std::vector<gunichar> &chars,
                 std::vector<EmojiSequence> &sequences)
{
    const int n = (int) chars.size();
    // The characters are decoded already; line breaking needs no word
    // bounds, and a layout without a width breaks only where it must.
    std::vector<VeltoLogAttr> attrs(n + 1, VeltoLogAttr{});
    log_attrs_for_chars(chars.data(), n, impl->styles[p.style_at_start].language, attrs.data(),
                        false, false, impl->width >= 0);
    emoji_sequences(chars.data(), n, sequences, false);
    emoji_protect_breaks(sequences, attrs.data());
    if (impl->width >= 0)
        soft_hyphen_breaks(chars.data(), n, attrs.data());
    p.attrs.resize(n + 1);
    std::transform(attrs.begin(), attrs.end(), p.attrs.begin(), pack_log_attr);
}

} // namespace velto
