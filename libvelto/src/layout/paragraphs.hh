// SPDX-License-Identifier: MIT
// The paragraphs stage (paragraphs.cc): paragraphs, their characters and
// their break opportunities.
#pragma once

#include "layout/layout-internal.hh"
#include "text/emoji.hh"

#include <string>
#include <vector>

namespace velto {

// Cuts impl->text into impl->paragraphs (offsets, lengths and separators
// only; in single-paragraph mode one paragraph).
void split_paragraphs(LayoutImpl *impl);
// Cuts bytes [from, to) of impl->text, which start a paragraph and end
// one (text_end: the text's last one), into paragraphs appended to out.
void split_paragraphs(LayoutImpl *impl, size_t from, size_t to, bool text_end,
                      std::vector<Paragraph> &out);
// The length of the paragraph separator at byte i of t (\n, \r, \r\n,
// U+2029), 0 when there is none.
int separator_length(const std::string &t, size_t i);
// The characters of p (chars) and their byte offsets (p.char_offset,
// n + 1 entries, the last the paragraph's end).
void decode_paragraph(const LayoutImpl *impl, Paragraph &p, std::vector<gunichar> &chars);
// p.attrs (n + 1 entries) for the characters of p, in the language of its
// first style (p.style_at_start), and the emoji sequences of the
// characters, inside which no line breaks.
void find_breaks(const LayoutImpl *impl, Paragraph &p, const std::vector<gunichar> &chars,
                 std::vector<EmojiSequence> &sequences);

bool is_separator_char(gunichar ch);
// Characters that end a line inside a paragraph, also in single-paragraph
// mode: LS, and VT, FF and NEL, which break as it does.
bool is_line_separator(gunichar ch);
// Characters the engine lays out itself: they take the neighbouring font
// and never count as missing.
bool is_layout_control(gunichar ch);

} // namespace velto
