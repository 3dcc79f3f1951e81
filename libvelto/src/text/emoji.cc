// SPDX-License-Identifier: MIT
// Emoji sequence segmentation with ICU's emoji properties.  A sequence
// is a chain of elements joined by U+200D; an element is an emoji
// character, a flag (two regional indicators) or a keycap base, with what
// may follow it: a variation selector, a skin-tone modifier, tags ended by
// U+E007F, a combining enclosing keycap.
#include "text/emoji.hh"

#include <unicode/uchar.h>

namespace velto {

namespace {

constexpr gunichar kZwj = 0x200D;
constexpr gunichar kTextSelector = 0xFE0E;
constexpr gunichar kEmojiSelector = 0xFE0F;
constexpr gunichar kKeycap = 0x20E3;
constexpr gunichar kCancelTag = 0xE007F;

bool is_regional_indicator(gunichar ch)
{
    return ch >= 0x1F1E6 && ch <= 0x1F1FF;
}

bool is_keycap_base(gunichar ch)
{
    return (ch >= '0' && ch <= '9') || ch == '#' || ch == '*';
}

// The Emoji_Modifier characters (skin tones).
bool is_modifier(gunichar ch)
{
    return ch >= 0x1F3FB && ch <= 0x1F3FF;
}

bool is_tag(gunichar ch)
{
    return ch >= 0xE0020 && ch <= 0xE007E;
}

// Outside these ranges no character has the Emoji property but the
// keycap bases, © and ®: plain text of most scripts never asks ICU.
bool may_be_emoji(gunichar ch)
{
    if (ch < 0x80)
        return is_keycap_base(ch);
    if (ch < 0x203C)
        return ch == 0xA9 || ch == 0xAE;
    return ch <= 0x3299 || ch >= 0x1F000;
}

inline bool is_emoji(gunichar ch)
{
    if (ch < 0x80)
        return is_keycap_base(ch); // all Emoji
    return may_be_emoji(ch) && u_hasBinaryProperty(UChar32(ch), UCHAR_EMOJI);
}

bool has_emoji_presentation(gunichar ch)
{
    return ch >= 0x231A && u_hasBinaryProperty(UChar32(ch), UCHAR_EMOJI_PRESENTATION);
}

// Reads one element starting at chars[i] (an emoji character) and returns
// the index after it; emoji tells whether it asks for colour.
int read_element(const gunichar *chars, int n, int i, bool *emoji)
{
    const gunichar base = chars[i++];
    if (is_regional_indicator(base)) {
        *emoji = true;
        if (i < n && is_regional_indicator(chars[i]))
            i++;
        return i;
    }
    *emoji = has_emoji_presentation(base) || is_modifier(base);
    if (i < n && chars[i] == kTextSelector) {
        *emoji = false;
        return i + 1;
    }
    if (i < n && chars[i] == kEmojiSelector) {
        *emoji = true;
        i++;
    }
    if (is_keycap_base(base)) {
        if (i < n && chars[i] == kKeycap) {
            *emoji = true;
            i++;
        }
        return i;
    }
    if (i < n && is_modifier(chars[i]) &&
        u_hasBinaryProperty(UChar32(base), UCHAR_EMOJI_MODIFIER_BASE)) {
        *emoji = true;
        i++;
    }
    int t = i;
    while (t < n && is_tag(chars[t]))
        t++;
    if (t > i && t < n && chars[t] == kCancelTag) {
        *emoji = true;
        i = t + 1;
    }
    return i;
}

} // namespace

void emoji_sequences(const gunichar *chars, int n, std::vector<EmojiSequence> &out,
                     bool single_text)
{
    for (int i = 0; i < n;) {
        if (!is_emoji(chars[i])) {
            i++;
            continue;
        }
        EmojiSequence seq;
        seq.start = i;
        bool emoji = false;
        i = read_element(chars, n, i, &emoji);
        int elements = 1;
        while (i + 1 < n && chars[i] == kZwj && is_emoji(chars[i + 1])) {
            bool next = false;
            i = read_element(chars, n, i + 1, &next);
            emoji = emoji || next;
            elements++;
        }
        seq.end = i;
        seq.presentation =
            emoji || elements > 1 ? EmojiPresentation::Emoji : EmojiPresentation::Text;
        if (single_text || seq.presentation == EmojiPresentation::Emoji || seq.end - seq.start > 1)
            out.push_back(seq);
    }
}

void emoji_protect_breaks(const gunichar *chars, int n, VeltoLogAttr *attrs)
{
    // Every sequence of two or more characters holds one of these.
    bool any = false;
    for (int i = 0; i < n && !any; i++) {
        gunichar ch = chars[i];
        any = ch >= kZwj &&
              (ch == kZwj || ch == kEmojiSelector || ch == kTextSelector || ch == kKeycap ||
               is_regional_indicator(ch) || is_modifier(ch) || ch == kCancelTag);
    }
    if (!any)
        return;
    std::vector<EmojiSequence> sequences;
    emoji_sequences(chars, n, sequences, false);
    emoji_protect_breaks(sequences, attrs);
}

void emoji_protect_breaks(const std::vector<EmojiSequence> &sequences, VeltoLogAttr *attrs)
{
    for (const EmojiSequence &seq : sequences)
        for (int i = seq.start + 1; i < seq.end; i++)
            attrs[i].is_line_break = attrs[i].is_char_break = 0;
}

} // namespace velto
