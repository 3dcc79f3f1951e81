// SPDX-License-Identifier: MIT
// Word and sentence segments of a paragraph (segments.cc), for the
// layout's word and sentence queries.
#pragma once

#include <velto/velto.h>

namespace velto {

enum class SegmentKind {
    word,     // UAX #29 words; spaces and punctuation between them go together
    sentence, // UAX #29 sentences
};

// The segment of text (UTF-8, length bytes: one paragraph) holding the
// character at byte index (the last one for index == length), with the
// rules of language (NULL: the root rules).  *start == *end == index for
// empty text.
void text_segment_at(const char *text, int length, int index, VeltoLanguage *language,
                     SegmentKind kind, int *start, int *end);

} // namespace velto
