// SPDX-License-Identifier: MIT
// Golden layouts: each line of golden.txt is one case,
//   font | settings | text | expected
// settings are comma-separated key=value pairs (see apply_setting), the
// text takes the escapes \n \r \t \\ \| \xHH (a raw byte) and \u{HEX},
// and expected is
//   lines=START+LENGTH:DIR@X ...; fonts=FAMILY,...; size=WIDTHxHEIGHT[; flags]
// with X the line's left edge and the size in pixels (checked within one pixel) and flags among
// wrapped, ellipsized and unknown=N.
#include "layout-fixture.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Reads test cases from a text file, lays each one out and compares the result with the outcome
// the file records. load_cases cuts a line into four fields and decodes only the text. The test
// then applies the settings to a context and layout made for that case, and describe turns the
// laid-out result into strings in the file's own notation. field and flags_of pull the matching
// parts out of the expected column, so most checks are plain string comparisons. A change to the
// strings describe builds therefore has to be matched in golden.txt.
struct GoldenCase {
    int line_number;
    std::string font, settings, text, expected;
};

// Strips spaces only, not tabs. A string of nothing but spaces has no first non-space character
// and gives an empty string.
std::string trim(const std::string &s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The last field is pushed after the loop, so a line with three plain bars gives four fields, the
// last possibly empty. Trimming comes before the escapes are decoded, so a text that must begin or
// end with a space can write it as \x20.
std::vector<std::string> split_fields(const std::string &line)
{
    std::vector<std::string> fields;
    std::string cur;
    for (size_t i = 0; i < line.size(); i++) {
        // An escape is copied whole, backslash included, so that \| does not end the field and
        // unescape can still decode it later.
        if (line[i] == '\\' && i + 1 < line.size()) {
            cur += line.substr(i, 2);
            i++;
        } else if (line[i] == '|') {
            fields.push_back(trim(cur));
            cur.clear();
        } else {
            cur += line[i];
        }
    }
    fields.push_back(trim(cur));
    return fields;
}

// Each branch leaves i on the last character of its escape, and the loop's own step moves past it.
// A backslash at the very end of the string is kept as it is.
std::string unescape(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'n') {
            out += '\n';
        } else if (c == 'r') {
            out += '\r';
        } else if (c == 't') {
            out += '\t';
        } else if (c == 'x') {
            // Here i is on the x, the two digits follow it, and stoi throws if they are not
            // hexadecimal.
            out += (char) std::stoi(s.substr(i + 1, 2), nullptr, 16);
            i += 2;
        } else if (c == 'u') {
            size_t close = s.find('}', i);
            gunichar ch = (gunichar) std::stoul(s.substr(i + 2, close - i - 2), nullptr, 16);
            char buf[8];
            // g_unichar_to_utf8 writes no terminating zero and returns the byte count, which tells
            // append how much of buf to take.
            out.append(buf, g_unichar_to_utf8(ch, buf));
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<GoldenCase> load_cases()
{
    std::vector<GoldenCase> cases;
    std::ifstream in(LAYOUT_GOLDEN_FILE);
    std::string line;
    // n grows for skipped lines too, so the number in a failure message is the line's real place
    // in golden.txt.
    for (int n = 1; std::getline(in, line); n++) {
        // A comment needs its # in the first column; after leading spaces the line is taken for a
        // case.
        if (trim(line).empty() || line[0] == '#')
            continue;
        auto f = split_fields(line);
        if (f.size() != 4) {
            ADD_FAILURE() << "golden.txt:" << n << ": needs 4 fields";
            continue;
        }
        cases.push_back({n, f[0], f[1], unescape(f[2]), f[3]});
    }
    return cases;
}

// An unknown nick records a failure that names it, and the case still goes on.
int enum_value(GType type, const std::string &nick)
{
    int v = 0;
    EXPECT_TRUE(velto_parse_enum(type, nick.c_str(), &v, FALSE, nullptr)) << nick;
    return v;
}

// Lengths in settings are in pixels; height is a line count when negative.
void apply_setting(VeltoContext *context, VeltoLayout *layout, const std::string &key,
                   const std::string &value, bool *markup)
{
    // Rounds to a whole number before any scaling, so 10.5 becomes 11. It is called only by
    // settings that need a number: stod throws on an empty value, while keys such as justify or
    // rtl ignore theirs.
    auto number = [&value] { return (int) std::lround(std::stod(value)); };
    if (key == "width")
        velto_layout_set_width(layout, number() * VELTO_SCALE);
    else if (key == "height")
        velto_layout_set_height(layout, number() < 0 ? number() : number() * VELTO_SCALE);
    else if (key == "indent")
        velto_layout_set_indent(layout, number() * VELTO_SCALE);
    else if (key == "wrap")
        velto_layout_set_wrap(layout, (VeltoWrapMode) enum_value(VELTO_TYPE_WRAP_MODE, value));
    else if (key == "ellipsize")
        velto_layout_set_ellipsize(
            layout, (VeltoEllipsizeMode) enum_value(VELTO_TYPE_ELLIPSIZE_MODE, value));
    else if (key == "align")
        velto_layout_set_alignment(layout,
                                   (VeltoAlignment) enum_value(VELTO_TYPE_ALIGNMENT, value));
    else if (key == "justify")
        velto_layout_set_justify(layout, TRUE);
    else if (key == "single")
        velto_layout_set_single_paragraph_mode(layout, TRUE);
    else if (key == "noautodir")
        velto_layout_set_auto_dir(layout, FALSE);
    else if (key == "rtl")
        velto_context_set_base_dir(context, VELTO_DIRECTION_RTL);
    else if (key == "markup")
        *markup = true;
    else if (key == "spacing")
        velto_layout_set_spacing(layout, number() * VELTO_SCALE);
    else if (key == "line_spacing")
        velto_layout_set_line_spacing(layout, std::stof(value));
    else if (key == "gravity")
        velto_context_set_base_gravity(context,
                                       (VeltoGravity) enum_value(VELTO_TYPE_GRAVITY, value));
    else if (key == "hint")
        velto_context_set_gravity_hint(
            context, (VeltoGravityHint) enum_value(VELTO_TYPE_GRAVITY_HINT, value));
    else if (key == "rotate") {
        VeltoMatrix m = VELTO_MATRIX_INIT;
        velto_matrix_rotate(&m, number());
        velto_context_set_matrix(context, &m);
    } else
        ADD_FAILURE() << "unknown setting " << key;
}

// One layout's result in the notation of golden.txt. flags keeps the leading separator of each
// entry, as in "; wrapped; unknown=2", exactly as flags_of builds it; width and height are pixels
// with their fraction.
struct Described {
    std::string lines, fonts, flags;
    double width, height;
};

Described describe(VeltoLayout *layout)
{
    Described d;
    std::ostringstream lines;
    for (int i = 0; i < velto_layout_get_line_count(layout); i++) {
        VeltoLayoutLine *line = velto_layout_get_line_readonly(layout, i);
        lines << (i ? " " : "") << line->start_index << "+" << line->length << ":"
              << (line->resolved_dir ? "rtl" : "ltr");
        VeltoRectangle logical;
        // The iterator only moves forward, so each line gets a new one that is advanced i times
        // from the first line.
        VeltoLayoutIter *iter = velto_layout_get_iter(layout);
        for (int k = 0; k < i; k++)
            velto_layout_iter_next_line(iter);
        velto_layout_iter_get_line_extents(iter, nullptr, &logical);
        velto_layout_iter_free(iter);
        // A left-to-right line of 12 bytes at the left edge reads 0+12:ltr@0, with +hyphen added
        // if one of its runs carries an inserted hyphen.
        lines << "@" << VELTO_PIXELS(logical.x);
        // A line that ends with an inserted hyphen.
        for (const auto &run : layout->impl->lines[i]->runs)
            if (run.hyphen)
                lines << "+hyphen";
    }
    d.lines = lines.str();
    std::vector<std::string> families;
    for (const auto &run : velto::layout_draw_list(layout).runs) {
        std::string f = font_family(run.font);
        // A linear search instead of a set keeps the families in the order in which the draw list
        // first uses them, and golden.txt must list them in that order.
        if (std::find(families.begin(), families.end(), f) == families.end())
            families.push_back(f);
    }
    for (const auto &f : families)
        d.fonts += (d.fonts.empty() ? "" : ",") + f;
    VeltoRectangle logical;
    velto_layout_get_extents(layout, nullptr, &logical);
    d.width = logical.width / (double) VELTO_SCALE;
    d.height = logical.height / (double) VELTO_SCALE;
    if (velto_layout_is_wrapped(layout))
        d.flags += "; wrapped";
    if (velto_layout_is_ellipsized(layout))
        d.flags += "; ellipsized";
    if (int n = velto_layout_get_unknown_glyphs_count(layout))
        d.flags += "; unknown=" + std::to_string(n);
    return d;
}

// Returns what follows key= up to the next semicolon or the end, and an empty string if the key is
// absent. In "lines=0+5:ltr@0; fonts=..." the semicolon is at 15, so 15 - 0 - 5 - 1 = 9 characters
// are taken. Spaces before the semicolon would stay in the value.
std::string field(const std::string &expected, const std::string &key)
{
    size_t at = expected.find(key + "=");
    if (at == std::string::npos)
        return "";
    size_t end = expected.find(';', at);
    return expected.substr(at + key.size() + 1, end == std::string::npos
                                                    ? std::string::npos
                                                    : end - at - key.size() - 1);
}

// Rebuilds the flags in the order describe writes them, so their order in golden.txt does not
// matter. The two words are found only after a semicolon and one space.
std::string flags_of(const std::string &expected)
{
    std::string flags;
    for (const char *f : {"wrapped", "ellipsized"})
        if (expected.find(std::string("; ") + f) != std::string::npos)
            flags += std::string("; ") + f;
    std::string unknown = field(expected, "unknown");
    if (!unknown.empty())
        flags += "; unknown=" + unknown;
    return flags;
}

class GoldenTest : public LayoutTest {};

TEST_F(GoldenTest, EveryCaseMatches)
{
    auto cases = load_cases();
    // A file that cannot be opened yields no cases, and the loop below would then pass without
    // checking anything.
    ASSERT_GT(cases.size(), 40u);
    // Setting the variable, to whatever value, prints each result in the form of the expected
    // column; the comparisons still run.
    const bool regenerate = g_getenv("VELTO_GOLDEN_PRINT") != nullptr;
    for (const auto &c : cases) {
        SCOPED_TRACE("golden.txt:" + std::to_string(c.line_number) + " " + c.settings);
        // Direction, gravity and matrix are set on the context, so a context shared between cases
        // would carry them into the next one.
        VeltoContext *context = velto_font_map_create_context(map_);
        VeltoLayout *layout = velto_layout_new(context);
        VeltoFontDescription *desc = velto_font_description_from_string(c.font.c_str());
        velto_layout_set_font_description(layout, desc);
        velto_font_description_free(desc);
        bool markup = false;
        std::istringstream settings(c.settings);
        for (std::string kv; std::getline(settings, kv, ',');) {
            kv = trim(kv);
            // A lone dash is how a case says it has no settings.
            if (kv.empty() || kv == "-")
                continue;
            size_t eq = kv.find('=');
            // Without an equals sign eq is npos, so substr takes the whole item as the key and the
            // value is empty.
            apply_setting(context, layout, kv.substr(0, eq),
                          eq == std::string::npos ? "" : kv.substr(eq + 1), &markup);
        }
        // The settings may have altered the context after the layout was created from it, so the
        // layout is told before it gets its text.
        velto_layout_context_changed(layout);
        // The content is set last because the markup key can stand anywhere among the settings.
        // Plain text is passed with its length, since \x00 can put a zero byte inside it.
        if (markup)
            velto_layout_set_markup(layout, c.text.c_str(), -1);
        else
            velto_layout_set_text(layout, c.text.c_str(), (int) c.text.size());
        Described d = describe(layout);
        if (regenerate)
            printf("%d: lines=%s; fonts=%s; size=%.1fx%.1f%s\n", c.line_number, d.lines.c_str(),
                   d.fonts.c_str(), d.width, d.height, d.flags.c_str());
        EXPECT_EQ(d.lines, field(c.expected, "lines"));
        EXPECT_EQ(d.fonts, field(c.expected, "fonts"));
        EXPECT_EQ(d.flags, flags_of(c.expected));
        double w = 0, h = 0;
        // Both numbers must parse; a missing or malformed size is a failure and not a skipped
        // check.
        if (sscanf(field(c.expected, "size").c_str(), "%lfx%lf", &w, &h) == 2) {
            EXPECT_NEAR(d.width, w, 1.0);
            EXPECT_NEAR(d.height, h, 1.0);
        } else {
            ADD_FAILURE() << "no size";
        }
        g_object_unref(layout);
        g_object_unref(context);
    }
}

} // namespace
