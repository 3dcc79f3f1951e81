// SPDX-License-Identifier: MIT
// Emoji sequences (Unicode Technical Standard #51): which characters of a
// text form one emoji, and whether it wants a colour (emoji) or a
// monochrome (text) presentation.  Used by itemizing for font choice and
// by the break analysis so that no line breaks inside a sequence.
#pragma once

#include <velto/velto.h>

#include <vector>

namespace velto {

enum class EmojiPresentation : unsigned char {
    Text,  // U+FE0E, or a text-default character without U+FE0F (©, ↔, #, digits)
    Emoji, // an emoji presentation sequence: colour fonts first
};

// One sequence: characters [start, end) of the text given to
// emoji_sequences.  Flags, keycaps, modifier and tag sequences and ZWJ
// chains of them are one sequence each.
struct EmojiSequence {
    int start = 0, end = 0;
    EmojiPresentation presentation = EmojiPresentation::Text;
};

// Appends to out, in text order, every emoji sequence of chars[0 .. n)
// (characters with the Emoji property and regional indicators, with what
// attaches to them).  Characters between sequences are not emoji.
// Without single_text, text presentation sequences of one character (a
// digit, ©) are left out: they need nothing that other text does not.
void emoji_sequences(const gunichar *chars, int n, std::vector<EmojiSequence> &out,
                     bool single_text = true);

// Clears the line and character break flags inside every sequence of more
// than one character, so a sequence is never split across lines.  attrs
// has n + 1 entries (see log_attrs_for_chars).
void emoji_protect_breaks(const gunichar *chars, int n, VeltoLogAttr *attrs);
// The same for sequences already found in the text of attrs.
void emoji_protect_breaks(const std::vector<EmojiSequence> &sequences, VeltoLogAttr *attrs);

} // namespace velto
