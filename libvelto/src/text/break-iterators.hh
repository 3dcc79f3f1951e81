// SPDX-License-Identifier: MIT
// The ICU break iterators the text stages share (break.cc): opened once
// per thread and language, for the log attributes and for the word and
// sentence queries alike.
#pragma once

#include <velto/velto.h>

#include <unicode/ubrk.h>

#include <string>

namespace velto {

// The character, line, word and sentence iterators of one locale, each
// opened when first asked for.
class BreakIterators {
public:
    explicit BreakIterators(const std::string &locale) : locale_(locale) {}
    ~BreakIterators();
    BreakIterators(const BreakIterators &) = delete;
    BreakIterators &operator=(const BreakIterators &) = delete;

    // The iterator of type (UBRK_CHARACTER, UBRK_LINE, UBRK_WORD or
    // UBRK_SENTENCE), owned by the set; NULL when ICU cannot open it.
    // Its text is whatever its last user set.
    UBreakIterator *get(UBreakIteratorType type);

private:
    std::string locale_;
    UBreakIterator *its_[4] = {};
};

// This thread's iterators for the rules of language (NULL: the root
// rules).  ICU iterators are not shared between threads.  The sets of
// the 8 languages used last are kept: a set stays valid until the thread
// has asked for 8 other languages.
BreakIterators &break_iterators(VeltoLanguage *language);

} // namespace velto
