// SPDX-License-Identifier: MIT
// Text helpers shared by the engine: decoding UTF-8 the way every stage
// counts characters, and log attributes of decoded text.
#pragma once

#include <velto/velto.h>

#include <string>
#include <vector>

namespace velto {

// Decodes length bytes of text (-1: up to the first NUL).  A byte that
// does not start a valid UTF-8 sequence becomes one U+FFFD, so every stage
// counts the same characters.  When offsets is not NULL it receives the
// byte offset of each character followed by the end offset (n + 1 entries).
void utf8_decode(const char *text, int length, std::vector<gunichar> &chars,
                 std::vector<int> *offsets);

// Fills attrs[0 .. n] (n + 1 entries) for the n characters chars, with the
// break rules of language (NULL: the root rules).  Without words the word
// and sentence boundaries and what Backspace deletes are left clear (line
// breaking does not need them);
// without emoji the breaks inside emoji sequences are kept (for a caller
// that finds the sequences itself and calls emoji_protect_breaks); without
// lines only the mandatory line breaks are set (a layout that never wraps
// needs no other, and so asks nothing of ICU's line rules).
void log_attrs_for_chars(const gunichar *chars, int n, VeltoLanguage *language, VeltoLogAttr *attrs,
                         bool words = true, bool emoji = true, bool lines = true);

// Joins the attrs of two texts: first (entry 0 of the second) becomes the
// position between them, before (the last entry of the first) describing
// what ends there.
void log_attrs_join(VeltoLogAttr &first, const VeltoLogAttr &before);

// The ICU locale name of language ("" for NULL or the root).
std::string icu_locale(VeltoLanguage *language);

} // namespace velto
