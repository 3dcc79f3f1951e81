// SPDX-License-Identifier: MIT
// Decimal integers in attribute values, font descriptions and enum names.
//
// GLib's g_ascii_string_to_signed and g_ascii_string_to_unsigned judge the
// conversion by errno, which their first use in a process may leave set
// when threads race to make GLib's C locale (a waiting thread's futex call
// sets EAGAIN): a valid number then fails to parse in one thread.  This
// parser keeps no state and takes the same forms.
#include "base/ascii-number.hh"

namespace velto {

bool parse_ascii_integer(const char *str, bool is_signed, gint64 min, gint64 max, gint64 *out)
{
    if (!str)
        return false;
    const char *p = str;
    bool negative = false;
    if (is_signed && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (!g_ascii_isdigit(*p))
        return false;
    // Magnitudes past this are out of every range we take.
    constexpr guint64 kLimit = (guint64) G_MAXINT64 + 1;
    guint64 magnitude = 0;
    bool too_large = false;
    for (; g_ascii_isdigit(*p); p++) {
        guint64 digit = (guint64) (*p - '0');
        if (magnitude > (kLimit - digit) / 10)
            too_large = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    if (*p || too_large)
        return false;
    if (!negative && magnitude > (guint64) G_MAXINT64)
        return false;
    gint64 value = negative ? (gint64) (0 - magnitude) : (gint64) magnitude;
    if (value < min || value > max)
        return false;
    *out = value;
    return true;
}

} // namespace velto
