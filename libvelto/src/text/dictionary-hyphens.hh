// SPDX-License-Identifier: MIT
// Hyphenation from dictionaries (dictionary-hyphens.cc): libhyphen with
// the hyphen-* dictionaries, chosen by language.
#pragma once

#include <velto/velto.h>

#include <cstdint>
#include <vector>

namespace velto {

// The places where the word chars (n code points, any case) may break
// with a hyphen by the dictionary of language: before[i] is 1 where a line
// may end before chars[i].  False, and before empty, when the language has
// no dictionary or the dictionary cannot spell the word.
bool dictionary_hyphen_points(VeltoLanguage *language, const gunichar *chars, int n,
                              std::vector<uint8_t> &before);

// The dictionaries this process has opened so far (for tests).
int dictionaries_opened();

} // namespace velto
