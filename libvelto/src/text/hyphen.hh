// SPDX-License-Identifier: MIT
// The characters hyphens at line breaks inside words depend on (hyphen.cc).
#pragma once

#include <velto/velto.h>

namespace velto {

// Characters that make a word an address or a number (@, /, a digit): a
// word holding one is never hyphenated between its letters.
bool refuses_hyphens(gunichar ch);

// A letter of a script written with hyphens (Latin, Greek, Cyrillic,
// Armenian, Georgian): a word broken between two of them shows one.
bool hyphenating_letter(gunichar ch);

// A word may break after each soft hyphen of chars (n of them), in every
// script, and never just before one.
void soft_hyphen_breaks(const gunichar *chars, int n, VeltoLogAttr *attrs);

} // namespace velto
