// SPDX-License-Identifier: MIT
// The text forms of OpenType feature settings ("liga=0,smcp") and of
// font variation coordinates ("wght=650,opsz=14"): what attributes and
// font descriptions accept and keep, read without any font.
#include "base/feature-strings.hh"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace velto {

namespace {

// The result is a view into the caller's characters, not a copy; text made only of blanks becomes
// empty.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && g_ascii_isspace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && g_ascii_isspace(s.back()))
        s.remove_suffix(1);
    return s;
}

// Calls f on each comma-separated member, trimmed.
template <typename F>
bool each_member(std::string_view text, F f)
{
    // Stops with false as soon as f refuses a member. Empty members are passed on too: "a,,b"
    // gives three calls, and an empty text gives one call with an empty member.
    for (;;) {
        size_t comma = text.find(',');
        if (!f(trim(text.substr(0, comma))))
            return false;
        if (comma == std::string_view::npos)
            return true;
        text.remove_prefix(comma + 1);
    }
}

} // namespace

// ----------------------------------------------------------- features

void merge_features(std::vector<hb_feature_t> &outer, const std::vector<hb_feature_t> &inner)
{
    for (const hb_feature_t &f : inner) {
        // The search also covers what this loop has appended, so when a tag repeats within inner
        // the last setting wins.
        auto same = std::find_if(outer.begin(), outer.end(),
                                 [&](const hb_feature_t &o) { return o.tag == f.tag; });
        if (same != outer.end())
            *same = f;
        else
            outer.push_back(f);
    }
}

bool parse_features(std::string_view text, std::vector<hb_feature_t> &out)
{
    // Settings are collected apart and merged only once the whole text has been read, which keeps
    // out unchanged on failure.
    std::vector<hb_feature_t> parsed;
    bool ok = each_member(text, [&](std::string_view member) {
        if (member.empty())
            return true;
        hb_feature_t feature;
        // The member is a slice of a longer text without a terminator of its own, so its length
        // goes along.
        if (member.find('[') != std::string_view::npos ||
            !hb_feature_from_string(member.data(), int(member.size()), &feature))
            return false;
        feature.start = HB_FEATURE_GLOBAL_START;
        feature.end = HB_FEATURE_GLOBAL_END;
        parsed.push_back(feature);
        return true;
    });
    if (!ok)
        return false;
    merge_features(out, parsed);
    return true;
}

// --------------------------------------------------------- variations

namespace {

bool is_tag_char(char c)
{
    // The separators of the text form are kept out of tags, as is '@', which introduces the
    // variations in a font description.
    return c > 0x20 && c < 0x7f && c != ',' && c != '=' && c != '@';
}

// The canonical text of a decimal number: no '+', no leading zeros before
// the units, no trailing zeros after the point, "0" for minus zero.
// Refuses exponents, other characters and more digits than a float keeps.
bool canonical_number(std::string_view s, std::string *out)
{
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    size_t dot = s.find('.');
    std::string_view whole = s.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    // Refuses "" and "." but lets "5." and ".5" through; they become "5" and "0.5".
    if (whole.empty() && fraction.empty())
        return false;
    // Only the first point was split off, so the second point of "1.2.3" is caught here, as is the
    // 'e' of an exponent.
    for (std::string_view part : {whole, fraction})
        for (char c : part)
            if (!g_ascii_isdigit(c))
                return false;
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // Counted after the redundant zeros are gone: "+007.50" has one digit before the point and one
    // after, and becomes "7.5".
    if (whole.size() > 9 || fraction.size() > 9)
        return false;
    std::string number = whole.empty() ? "0" : std::string(whole);
    if (!fraction.empty()) {
        number += '.';
        number.append(fraction);
    }
    // The sign is put back last so that "-0.0", by now reduced to "0", does not become "-0".
    if (negative && number != "0")
        number.insert(number.begin(), '-');
    *out = number;
    return true;
}

std::string tag_string(hb_tag_t tag)
{
    // hb_tag_to_string() writes four bytes and no terminator, hence the explicit length below.
    char buf[4];
    hb_tag_to_string(tag, buf);
    return std::string(buf, 4);
}

} // namespace

bool canonical_variations(std::string_view text, std::string *canonical)
{
    // A vector rather than a map, to keep the axes in first-seen order.
    std::vector<std::pair<std::string, std::string>> axes;
    // Handled before the loop, which would pass the empty text on as a member without '=' and so
    // refuse it.
    if (trim(text).empty()) {
        canonical->clear();
        return true;
    }
    bool ok = each_member(text, [&](std::string_view member) {
        size_t eq = member.find('=');
        if (eq == std::string_view::npos)
            return false;
        std::string_view tag = trim(member.substr(0, eq));
        std::string number;
        if (tag.size() != 4 || !std::all_of(tag.begin(), tag.end(), is_tag_char) ||
            !canonical_number(trim(member.substr(eq + 1)), &number))
            return false;
        // A repeated axis keeps its place and takes the new value: "wght=400,opsz=14,wght=700"
        // becomes "wght=700,opsz=14".
        auto same =
            std::find_if(axes.begin(), axes.end(), [&](const auto &a) { return a.first == tag; });
        if (same != axes.end())
            same->second = number;
        else
            axes.emplace_back(std::string(tag), number);
        return true;
    });
    if (!ok)
        return false;
    canonical->clear();
    for (const auto &[tag, number] : axes) {
        if (!canonical->empty())
            *canonical += ',';
        *canonical += tag + "=" + number;
    }
    return true;
}

std::vector<Variation> parse_variations(std::string_view text)
{
    std::vector<Variation> out;
    // Returning true for an unreadable member skips it and goes on with the next one, unlike
    // canonical_variations(), which refuses the whole text.
    each_member(text, [&](std::string_view member) {
        size_t eq = member.find('=');
        std::string_view tag = trim(member.substr(0, eq));
        if (eq == std::string_view::npos || tag.size() != 4)
            return true;
        // g_ascii_strtod() needs terminated text, so the slice is copied. It also reads exponents:
        // "wght=4e2" gives 400 here, though canonical_variations() refuses it.
        std::string number(trim(member.substr(eq + 1)));
        char *end = nullptr;
        double value = g_ascii_strtod(number.c_str(), &end);
        // *end is not zero when characters are left over after the number, as in "400x".
        if (number.empty() || *end || !std::isfinite(value) || std::fabs(value) > 1e9)
            return true;
        hb_tag_t t = hb_tag_from_string(tag.data(), 4);
        auto same =
            std::find_if(out.begin(), out.end(), [&](const Variation &v) { return v.tag == t; });
        if (same != out.end())
            same->value = float(value);
        else
            out.push_back({t, float(value)});
        return true;
    });
    return out;
}

std::string format_variations(const std::vector<Variation> &variations)
{
    std::string out;
    for (const Variation &v : variations) {
        char number[G_ASCII_DTOSTR_BUF_SIZE];
        // g_ascii_formatd() writes a '.' in any locale; a decimal comma would split the member in
        // two when read back.
        g_ascii_formatd(number, sizeof number, "%g", v.value);
        if (!out.empty())
            out += ',';
        out += tag_string(v.tag) + "=" + number;
    }
    return out;
}

} // namespace velto
