// SPDX-License-Identifier: MIT
// Case transforms of the text a span shapes (text-transform.cc).
#pragma once

#include <velto/velto.h>

#include <string>
#include <vector>

namespace velto {

// The case mapping of the bytes [offset, offset + length) of text
// (text_length bytes, whose neighbouring words are the mapping's context)
// in language (NULL: root); source receives, for each byte of out, the
// offset from offset of the byte of text it comes from.
void transform_case(VeltoTextTransform transform, VeltoLanguage *language, const char *text,
                    int text_length, int offset, int length, std::string &out,
                    std::vector<int> &source);

} // namespace velto
