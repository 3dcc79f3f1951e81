// Line break opportunities of ASCII text by the rules of UAX #14, giving
// what ICU's root rules give for the same text (the unit tests compare the
// two on many strings).  Most text a program lays out at start-up is
// ASCII, and ICU costs a program a few million instructions to load and
// to open its line iterator.
#include "text.h"

#include <cstring>
#include <vector>

namespace velto {
namespace {

// The line breaking classes that ASCII characters have.
enum Class : unsigned char {
    AL, BA, BK, CL, CM, CP, CR, EX, HY, IS, LF, NU, OP, PO, PR, QU, SP, SY
};

Class class_of(gunichar ch)
{
    if (ch >= 'a' && ch <= 'z')
        return AL;
    if (ch >= 'A' && ch <= 'Z')
        return AL;
    if (ch >= '0' && ch <= '9')
        return NU;
    switch (ch) {
    case '\t': return BA;
    case '\n': return LF;
    case 0x0B: case 0x0C: return BK;
    case '\r': return CR;
    case ' ': return SP;
    case '!': case '?': return EX;
    case '"': case '\'': return QU;
    case '$': case '+': case '\\': return PR;
    case '%': return PO;
    case '(': case '[': case '{': return OP;
    case ')': case ']': return CP;
    case '}': return CL;
    case ',': case '.': case ':': case ';': return IS;
    case '-': return HY;
    case '/': return SY;
    case '|': return BA;
    default:
        break;
    }
    if (ch < 0x20 || ch == 0x7F)
        return CM;
    return AL;  // # & * < = > @ ^ _ ` ~
}

bool is_number_suffix_or_prefix(Class c)
{
    return c == PO || c == PR;
}

// LB25: no break inside a number, (PR|PO)? (OP|HY)? IS? NU (NU|SY|IS)*
// (CL|CP)? (PR|PO)?.  Returns the end of the number that starts at
// classes[start], or start when none does.
size_t number_end(const std::vector<Class> &classes, size_t start)
{
    size_t i = start, n = classes.size();
    if (i < n && is_number_suffix_or_prefix(classes[i]))
        i++;
    if (i < n && (classes[i] == OP || classes[i] == HY))
        i++;
    if (i < n && classes[i] == IS)
        i++;
    if (i == n || classes[i] != NU)
        return start;
    for (i++; i < n && (classes[i] == NU || classes[i] == SY || classes[i] == IS); i++) {}
    if (i < n && (classes[i] == CL || classes[i] == CP))
        i++;
    if (i < n && is_number_suffix_or_prefix(classes[i]))
        i++;
    return i;
}

// Whether a break is allowed between classes before and after (all
// resolved for combining marks), with next the class after after (SP at
// the end), before_spaces the class before any spaces that end at before,
// initial_hyphen when before is a hyphen at the start of a word, and
// inside_number set by LB25.  ICU keeps a space's break before a decimal
// point that starts a number (".5") and joins a word-initial hyphen to its
// letters ("-x"), as UAX #14 now does too (LB15c, LB20a).
bool may_break(Class before, Class after, Class next, Class before_spaces, bool initial_hyphen,
               bool inside_number)
{
    if (before == BK)
        return true;                                   // LB4
    if (before == CR && after == LF)
        return false;                                  // LB5
    if (before == CR || before == LF)
        return true;
    if (after == BK || after == CR || after == LF)
        return false;                                  // LB6
    if (after == SP)
        return false;                                  // LB7
    if (after == CL || after == CP || after == EX || after == SY)
        return false;                                  // LB13
    if (before_spaces == OP)
        return false;                                  // LB14
    if (before_spaces == QU && after == OP)
        return false;                                  // LB15
    if (before == SP && after == IS && next == NU)
        return true;                                   // LB15c
    if (after == IS)
        return false;                                  // LB15d
    if (before == SP)
        return true;                                   // LB18
    if (before == QU || after == QU)
        return false;                                  // LB19
    if (initial_hyphen && after == AL)
        return false;                                  // LB20a
    if (after == BA || after == HY)
        return false;                                  // LB21
    if ((before == AL && after == NU) || (before == NU && after == AL))
        return false;                                  // LB23
    if ((is_number_suffix_or_prefix(before) && after == AL) ||
        (before == AL && is_number_suffix_or_prefix(after)))
        return false;                                  // LB24
    if (inside_number || (before == IS && after == NU))
        return false;                                  // LB25
    if (before == AL && after == AL)
        return false;                                  // LB28
    if (before == IS && after == AL)
        return false;                                  // LB29
    if (((before == AL || before == NU) && after == OP) ||
        (before == CP && (after == AL || after == NU)))
        return false;                                  // LB30
    return true;                                       // LB31
}

}  // namespace

bool ascii_line_rules_apply(const gunichar *chars, int n, VeltoLanguage *language)
{
    for (int i = 0; i < n; i++)
        if (chars[i] >= 0x80)
            return false;
    // Chinese and Japanese have line rules of their own in ICU, and a tag
    // may ask for others ("-u-lb-").
    const char *tag = language ? velto_language_to_string(language) : nullptr;
    if (!tag)
        return true;
    if (strstr(tag, "-u-") || strstr(tag, "@"))
        return false;
    for (const char *tailored : {"ja", "zh", "yue"}) {
        size_t length = strlen(tailored);
        if (g_ascii_strncasecmp(tag, tailored, length) == 0 &&
            (tag[length] == '\0' || tag[length] == '-' || tag[length] == '_'))
            return false;
    }
    return true;
}

void ascii_line_breaks(const gunichar *chars, int n, VeltoLogAttr *attrs)
{
    // LB9 and LB10: a mark takes the class of what it follows, with no
    // break before it, except after breaks and spaces, where it is AL.
    std::vector<Class> classes;  // of the characters that are not such marks
    std::vector<int> index;      // their character indices
    classes.reserve(size_t(n));
    index.reserve(size_t(n));
    for (int i = 0; i < n; i++) {
        Class c = class_of(chars[i]);
        if (c == CM) {
            Class previous = classes.empty() ? SP : classes.back();
            if (!classes.empty() && previous != BK && previous != CR && previous != LF &&
                previous != SP)
                continue;
            c = AL;
        }
        classes.push_back(c);
        index.push_back(i);
    }

    size_t number_limit = 0;  // positions before it lie inside a number
    Class before_spaces = SP;  // class before the spaces that end at k - 1
    Class hyphen_before_spaces = SP;  // the same for k - 2
    for (size_t k = 0; k < classes.size(); k++) {
        Class next = k + 1 < classes.size() ? classes[k + 1] : SP;
        // ICU does not see a hyphen after "(" and spaces as word-initial.
        bool initial_hyphen =
            k > 0 && classes[k - 1] == HY &&
            (k == 1 || (classes[k - 2] == SP && hyphen_before_spaces != OP) ||
             classes[k - 2] == BK || classes[k - 2] == CR || classes[k - 2] == LF);
        if (k > 0 && may_break(classes[k - 1], classes[k], next, before_spaces, initial_hyphen,
                               k < number_limit))
            attrs[index[k]].is_line_break = 1;
        if (k >= number_limit || (k + 1 == number_limit && is_number_suffix_or_prefix(classes[k]))) {
            size_t end = number_end(classes, k);
            if (end > k)
                number_limit = end;
        }
        hyphen_before_spaces = before_spaces;
        if (classes[k] != SP)
            before_spaces = classes[k];
    }
    if (n > 0)
        attrs[n].is_line_break = 1;
}

}  // namespace velto
