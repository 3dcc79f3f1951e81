// SPDX-License-Identifier: MIT
// The public log attributes of a layout (log-attrs.cc): kept per
// paragraph, packed two bytes a character, and joined into the whole
// text's array, or a byte range's, when asked for.
#pragma once

#include "layout/layout-internal.hh"
#include "text/segments.hh"

#include <cstdint>
#include <vector>

namespace velto {

// The thirteen fields of a VeltoLogAttr as bits, in the struct's order.
uint16_t pack_public_log_attr(const VeltoLogAttr &a);
void unpack_public_log_attr(uint16_t bits, VeltoLogAttr *out);

// The packed attributes of paragraph p of impl (its characters, its
// separator's, and the position after them), found by ICU only when the
// paragraph has none for its language and separator yet (and then, for a
// long paragraph edited from one in impl's stash, only around the edit).
const std::vector<uint16_t> &paragraph_log_attrs(LayoutImpl *impl, Paragraph &p);

// The language of the item holding byte index of paragraph p (current;
// its last character's past its end); NULL without items.
VeltoLanguage *language_at(const LayoutImpl *impl, const Paragraph &p, int index);

// The word or sentence of paragraph p (current, not empty) holding byte
// index, in bytes of the layout text, as text_segment_at finds it over
// p's bytes with the language at index, read from p's attributes in the
// time the segment takes.  False where those cannot tell, and ICU must
// find it: when p is in more than one language (the attributes follow the
// one at its start), or, for a word, when p has no attributes made yet
// (ICU finds a word in a window around it as fast).
bool log_attrs_segment(LayoutImpl *impl, Paragraph &p, int index, SegmentKind kind, int *start,
                       int *end);

// The whole text's attributes in impl->log_attrs, made once per laid-out
// state in one pass over the paragraphs'.
void whole_text_log_attrs(LayoutImpl *impl);

} // namespace velto
