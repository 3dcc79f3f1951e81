// SPDX-License-Identifier: MIT
// The public log attributes of a layout (log-attrs.cc): kept per
// paragraph, packed two bytes a character, and joined into the whole
// text's array, or a byte range's, when asked for.
#pragma once

#include "layout/layout-internal.hh"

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

// The whole text's attributes in impl->log_attrs, made once per laid-out
// state in one pass over the paragraphs'.
void whole_text_log_attrs(LayoutImpl *impl);

} // namespace velto
