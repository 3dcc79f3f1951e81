// SPDX-License-Identifier: MIT
// Colours: X11/CSS names and hexadecimal forms.
#include <velto/velto.h>

#include "color-table.hh"

#include <cstring>
#include <string>

namespace velto {

// Lower case with blanks removed: the form the name table is stored in.
static std::string fold_color_name(const char *spec)
{
    // Hex forms pass through here too, so "# FF 00 00" reads like "#ff0000".
    std::string folded;
    for (const char *p = spec; *p; p++) {
        if (*p != ' ' && *p != '\t')
            folded += g_ascii_tolower(*p);
    }
    return folded;
}

static bool lookup_name(const std::string &name, VeltoColor *color)
{
    // Binary search over [lo, hi): a name is found only while color_table stays sorted in strcmp()
    // order with its names already folded.
    size_t lo = 0, hi = G_N_ELEMENTS(color_table);
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        int cmp = strcmp(name.c_str(), color_table[mid].name);
        if (cmp == 0) {
            // Multiplying by 0x101 repeats a byte in both halves: 0x80 becomes 0x8080, and 0xff
            // becomes 0xffff.
            const ColorEntry &e = color_table[mid];
            *color = {(guint16) (e.r * 0x101), (guint16) (e.g * 0x101), (guint16) (e.b * 0x101)};
            return true;
        }
        if (cmp < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return false;
}

// Widens a component of `digits` hex digits to 16 bits by repeating its bits.
static guint16 widen(unsigned value, int digits)
{
    int bits = digits * 4;
    // The value moves to the top bits and copies of it fill the rest: 0xf gives 0xffff, 0x80 gives
    // 0x8080 and 0xabc gives 0xabca.
    unsigned top = value << (16 - bits);
    unsigned result = top;
    for (int shift = bits; shift < 16; shift += bits)
        result |= top >> shift;
    return (guint16) result;
}

// Three components, or four (the last the alpha) when alpha is not NULL.
static bool parse_hex(const std::string &hex, VeltoColor *color, guint16 *alpha)
{
    size_t n = hex.size();
    // Twelve digits divide by both 3 and 4 and are taken as three components of four digits; 4, 8
    // and 16 digits carry an alpha.
    int parts = alpha && n % 4 == 0 && n % 3 != 0 ? 4 : 3;
    // A lone "#" needs its own test because zero divides evenly; the last test limits a component
    // to four digits.
    if (n == 0 || n % parts != 0 || n > 4 * (size_t) parts)
        return false;
    int digits = (int) (n / parts);
    guint16 c[4] = {0, 0, 0, 65535};
    for (int i = 0; i < parts; i++) {
        unsigned v = 0;
        for (int k = 0; k < digits; k++) {
            int d = g_ascii_xdigit_value(hex[i * digits + k]);
            if (d < 0)
                return false;
            v = v * 16 + (unsigned) d;
        }
        c[i] = widen(v, digits);
    }
    *color = {c[0], c[1], c[2]};
    if (alpha)
        *alpha = c[3];
    return true;
}

static bool parse_color(VeltoColor *color, guint16 *alpha, const char *spec)
{
    if (!spec)
        return false;
    std::string folded = fold_color_name(spec);
    VeltoColor parsed;
    guint16 a = 65535;
    bool ok = folded[0] == '#' ? parse_hex(folded.substr(1), &parsed, alpha ? &a : nullptr)
                               : lookup_name(folded, &parsed);
    // The results are stored only after success, so a failed parse leaves the caller's values
    // alone.
    if (ok && color)
        *color = parsed;
    if (ok && alpha)
        *alpha = a;
    return ok;
}

} // namespace velto

using namespace velto;

extern "C" {

G_DEFINE_BOXED_TYPE(VeltoColor, velto_color, velto_color_copy, velto_color_free)

VeltoColor *velto_color_copy(const VeltoColor *color)
{
    if (!color)
        return nullptr;
    return (VeltoColor *) g_memdup2(color, sizeof *color);
}

void velto_color_free(VeltoColor *color)
{
    g_free(color);
}

gboolean velto_color_parse(VeltoColor *color, const char *spec)
{
    // Without an alpha, four-component forms such as "#f008" are refused.
    return parse_color(color, nullptr, spec);
}

gboolean velto_color_parse_with_alpha(VeltoColor *color, guint16 *alpha, const char *spec)
{
    // A NULL alpha must not change which texts are accepted, so the component is still parsed and
    // then dropped.
    guint16 ignored;
    return parse_color(color, alpha ? alpha : &ignored, spec);
}

char *velto_color_to_string(const VeltoColor *color)
{
    if (!color)
        return nullptr;
    // Four digits per component hold the full 16 bits, so parsing this text gives the same colour
    // back.
    return g_strdup_printf("#%04x%04x%04x", color->red, color->green, color->blue);
}

} // extern "C"
