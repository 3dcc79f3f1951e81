// SPDX-License-Identifier: MIT
// Script runs, a stage of itemizing.  Takes a paragraph's characters;
// gives the script each one is shaped in: common and inherited characters
// take the script of the run they stand in, and a closing bracket that of
// its opening one (bracket pairs by ICU's bidi paired-bracket data).
#include "layout/script-runs.hh"

#include <unicode/uchar.h>

namespace velto {

bool is_weak_script(VeltoScript s)
{
    return s == G_UNICODE_SCRIPT_COMMON || s == G_UNICODE_SCRIPT_INHERITED ||
           s == G_UNICODE_SCRIPT_UNKNOWN;
}

// The bidi paired-bracket properties; ASCII's own brackets are known
// without asking ICU, and no bracket comes between ASCII and U+0F3A.
static UBidiPairedBracketType paired_bracket_type(gunichar ch)
{
    if (ch >= 0x80 && ch < 0x0F3A)
        return U_BPT_NONE;
    if (ch < 0x80) {
        switch (ch) {
        case '(':
        case '[':
        case '{': return U_BPT_OPEN;
        case ')':
        case ']':
        case '}': return U_BPT_CLOSE;
        default: return U_BPT_NONE;
        }
    }
    return (UBidiPairedBracketType) u_getIntPropertyValue((UChar32) ch,
                                                          UCHAR_BIDI_PAIRED_BRACKET_TYPE);
}

static gunichar paired_bracket(gunichar ch)
{
    switch (ch) {
    case '(': return ')';
    case '[': return ']';
    case '{': return '}';
    default: return (gunichar) u_getBidiPairedBracket((UChar32) ch);
    }
}

bool is_paired_bracket(gunichar ch)
{
    return paired_bracket_type(ch) != U_BPT_NONE;
}

void resolve_scripts(const std::vector<gunichar> &chars, std::vector<VeltoScript> &out)
{
    resolve_scripts_after(chars, G_UNICODE_SCRIPT_INVALID_CODE, out);
}

void resolve_scripts_after(const std::vector<gunichar> &chars, VeltoScript before,
                           std::vector<VeltoScript> &out)
{
    const int n = (int) chars.size();
    out.assign(n, G_UNICODE_SCRIPT_COMMON);
    const bool after_strong = before != G_UNICODE_SCRIPT_INVALID_CODE;
    VeltoScript current = after_strong ? before : G_UNICODE_SCRIPT_COMMON;
    struct Open {
        gunichar close;
        VeltoScript script;
    };
    std::vector<Open> stack;
    int first_strong = after_strong ? 0 : -1;
    for (int i = 0; i < n; i++) {
        gunichar ch = chars[i];
        VeltoScript s = g_unichar_get_script(ch);
        if (!is_weak_script(s)) {
            if (first_strong < 0) {
                first_strong = i;
                for (int j = 0; j < i; j++)
                    out[j] = s;
                for (auto &o : stack)
                    o.script = s;
            }
            current = s;
            out[i] = s;
            continue;
        }
        UBidiPairedBracketType bt = paired_bracket_type(ch);
        if (bt == U_BPT_OPEN) {
            if (stack.size() < 64)
                stack.push_back({paired_bracket(ch), current});
        } else if (bt == U_BPT_CLOSE) {
            for (size_t k = stack.size(); k-- > 0;) {
                if (stack[k].close == ch) {
                    current = stack[k].script;
                    stack.resize(k);
                    break;
                }
            }
        }
        out[i] = current;
    }
}

} // namespace velto
