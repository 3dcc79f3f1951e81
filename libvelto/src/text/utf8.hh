// SPDX-License-Identifier: MIT
// Decoding UTF-8: the one way every stage of the engine reads characters
// from bytes.  Takes bytes, gives code points and their lengths; a byte
// that does not start a valid sequence is one U+FFFD, so every stage
// counts the same characters (the layout's own text is valid already:
// there the decoding is only the plain one).
#pragma once

#include <glib.h>

#include <cstddef>
#include <string_view>

namespace velto {

// The character that starts at p, of the n > 0 bytes left, with its length
// in bytes in *size.  A byte that starts no valid sequence (within the n
// bytes) is U+FFFD, one byte long; NUL is a character like any other.
inline gunichar utf8_get(const char *p, size_t n, int *size)
{
    const unsigned char lead = (unsigned char) *p;
    if (lead < 0x80) {
        *size = 1;
        return lead;
    }
    const gunichar ch = g_utf8_get_char_validated(p, (gssize) n);
    if (ch == (gunichar) -1 || ch == (gunichar) -2) {
        *size = 1;
        return 0xFFFD;
    }
    *size = g_utf8_skip[lead];
    return ch;
}

// The character that starts at byte i of text (i < text.size()).
inline gunichar utf8_char_at(std::string_view text, size_t i)
{
    int size;
    return utf8_get(text.data() + i, text.size() - i, &size);
}

// Calls each(ch, offset) for every character of the n bytes at text, in
// order, offset counted from text.
template <typename Each>
inline void utf8_each(const char *text, size_t n, Each &&each)
{
    for (size_t i = 0; i < n;) {
        int size;
        const gunichar ch = utf8_get(text + i, n - i, &size);
        each(ch, i);
        i += (size_t) size;
    }
}

} // namespace velto
