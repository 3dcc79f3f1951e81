// SPDX-License-Identifier: MIT
// Font descriptions and their text form "[FAMILY-LIST] [STYLE-WORDS] [SIZE] [@VARIATIONS]".
#include <velto/velto.h>

#include "base/ascii-number.hh"
#include "base/feature-strings.hh"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A description is a set of optional fields, and mask holds the VELTO_FONT_MASK_* bits of those
// that were set. A field whose bit is clear holds its default value: the setters, merge and
// unset_fields keep to this, and the getters, the comparison and the hash rely on it. Code that
// changes a field has to update its bit as well.
struct _VeltoFontDescription {
    std::string family; // canonical list: members trimmed, joined by ","
    int style = VELTO_STYLE_NORMAL;
    int variant = VELTO_VARIANT_NORMAL;
    int weight = VELTO_WEIGHT_NORMAL;
    int stretch = VELTO_STRETCH_NORMAL;
    int gravity = VELTO_GRAVITY_SOUTH;
    // In layout units, VELTO_SCALE of them to one unit of the text form.
    int size = 0;
    // Belongs to size and shares its mask bit; written as the suffix "px".
    bool size_is_absolute = false;
    std::string variations; // canonical "wght=650,opsz=14" (see feature-strings.hh)
    unsigned mask = 0;
};

namespace velto {

// One style word and the field value it stands for. A result made from "Weight=N" has a null word,
// so users of a looked-up entry may rely on field and value only.
struct StyleWord {
    const char *word;
    unsigned field; // 0: a word that sets nothing ("Normal")
    int value;
};

// The first word of a field and value is the one to_string() writes.
static const StyleWord style_words[] = {
    {"Oblique", VELTO_FONT_MASK_STYLE, VELTO_STYLE_OBLIQUE},
    {"Italic", VELTO_FONT_MASK_STYLE, VELTO_STYLE_ITALIC},
    {"Small-Caps", VELTO_FONT_MASK_VARIANT, VELTO_VARIANT_SMALL_CAPS},
    {"All-Small-Caps", VELTO_FONT_MASK_VARIANT, VELTO_VARIANT_ALL_SMALL_CAPS},
    {"Petite-Caps", VELTO_FONT_MASK_VARIANT, VELTO_VARIANT_PETITE_CAPS},
    {"All-Petite-Caps", VELTO_FONT_MASK_VARIANT, VELTO_VARIANT_ALL_PETITE_CAPS},
    {"Unicase", VELTO_FONT_MASK_VARIANT, VELTO_VARIANT_UNICASE},
    {"Title-Caps", VELTO_FONT_MASK_VARIANT, VELTO_VARIANT_TITLE_CAPS},
    {"Thin", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_THIN},
    {"Ultra-Light", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_ULTRALIGHT},
    {"Light", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_LIGHT},
    {"Semi-Light", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_SEMILIGHT},
    {"Book", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_BOOK},
    {"Medium", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_MEDIUM},
    {"Semi-Bold", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_SEMIBOLD},
    {"Bold", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_BOLD},
    {"Ultra-Bold", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_ULTRABOLD},
    {"Heavy", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_HEAVY},
    {"Ultra-Heavy", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_ULTRAHEAVY},
    {"Ultra-Condensed", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_ULTRA_CONDENSED},
    {"Extra-Condensed", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_EXTRA_CONDENSED},
    {"Condensed", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_CONDENSED},
    {"Semi-Condensed", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_SEMI_CONDENSED},
    {"Semi-Expanded", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_SEMI_EXPANDED},
    {"Expanded", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_EXPANDED},
    {"Extra-Expanded", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_EXTRA_EXPANDED},
    {"Ultra-Expanded", VELTO_FONT_MASK_STRETCH, VELTO_STRETCH_ULTRA_EXPANDED},
    {"East", VELTO_FONT_MASK_GRAVITY, VELTO_GRAVITY_EAST},
    {"North", VELTO_FONT_MASK_GRAVITY, VELTO_GRAVITY_NORTH},
    {"West", VELTO_FONT_MASK_GRAVITY, VELTO_GRAVITY_WEST},
    // Accepted when reading only.
    {"Normal", 0, 0},
    {"Roman", VELTO_FONT_MASK_STYLE, VELTO_STYLE_NORMAL},
    {"Regular", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_NORMAL},
    {"South", VELTO_FONT_MASK_GRAVITY, VELTO_GRAVITY_SOUTH},
    {"Extra-Light", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_ULTRALIGHT},
    {"Demi-Light", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_SEMILIGHT},
    {"Demi-Bold", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_SEMIBOLD},
    {"Extra-Bold", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_ULTRABOLD},
    {"Black", VELTO_FONT_MASK_WEIGHT, VELTO_WEIGHT_HEAVY},
};

// A weight that has no word of its own is written "Weight=N".
static const std::string_view weight_prefix = "weight=";

static bool is_blank(char c)
{
    return g_ascii_isspace(c);
}

// Case-insensitive comparison that ignores hyphens ("semibold" is "Semi-Bold").
static bool word_equal(std::string_view word, const char *canonical)
{
    // Walks both texts together and skips hyphens on either side before each comparison, so
    // "semi-bold", "SemiBold" and "semibold" all match "Semi-Bold".
    size_t i = 0;
    for (const char *p = canonical;; p++) {
        while (i < word.size() && word[i] == '-')
            i++;
        while (*p == '-')
            p++;
        // The table word has ended; it is a match only if the other word has ended too, so
        // "Boldface" is not "Bold".
        if (!*p)
            return i == word.size();
        if (i == word.size() || g_ascii_tolower(word[i]) != g_ascii_tolower(*p))
            return false;
        i++;
    }
}

static bool parse_weight_number(std::string_view word, int *weight)
{
    // The length test comes first: it keeps the prefix comparison within the word and refuses a
    // bare "weight=".
    if (word.size() <= weight_prefix.size() ||
        g_ascii_strncasecmp(word.data(), weight_prefix.data(), weight_prefix.size()) != 0)
        return false;
    std::string digits(word.substr(weight_prefix.size()));
    gint64 v;
    // The limits are those velto_font_description_set_weight() accepts, so text and setter allow
    // the same weights.
    if (!parse_ascii_integer(digits.c_str(), false, 1, 1000, &v))
        return false;
    *weight = (int) v;
    return true;
}

// Finds the style word `word`; false when it is none.
static bool lookup_style_word(std::string_view word, StyleWord *out)
{
    int weight;
    // Tried before the table, as numeric weights have no entry there.
    if (parse_weight_number(word, &weight)) {
        *out = {nullptr, VELTO_FONT_MASK_WEIGHT, weight};
        return true;
    }
    for (const StyleWord &w : style_words) {
        if (word_equal(word, w.word)) {
            *out = w;
            return true;
        }
    }
    return false;
}

// [+-]digits[.digits] or [+-].digits, optionally followed by "px".
static bool split_size_word(std::string_view word, std::string *number, bool *absolute)
{
    *absolute = word.size() > 2 && g_ascii_strncasecmp(word.data() + word.size() - 2, "px", 2) == 0;
    // "px" alone is too short to count as a suffix, so it stays whole and fails the digit test
    // below.
    std::string_view n = *absolute ? word.substr(0, word.size() - 2) : word;
    size_t i = (!n.empty() && (n[0] == '+' || n[0] == '-')) ? 1 : 0;
    size_t digits = 0, dots = 0;
    // Accepts digits and a single point. Exponents are refused, so a word like "1e3" is left to
    // the family name.
    for (; i < n.size(); i++) {
        if (g_ascii_isdigit(n[i]))
            digits++;
        else if (n[i] == '.' && dots++ == 0)
            continue;
        else
            return false;
    }
    // A sign or point without digits, such as "-" or ".", is no size.
    if (digits == 0)
        return false;
    *number = std::string(n);
    return true;
}

// Tests the form only: "-5" is a size word although apply_size_word() then finds no usable size in
// it.
static bool is_size_word(std::string_view word)
{
    std::string number;
    bool absolute;
    return split_size_word(word, &number, &absolute);
}

// Size in layout units of a decimal text, or -1 when it is not a finite,
// non-negative value that fits.
static int size_units(const std::string &number)
{
    // Expects text that split_size_word() or format_size() produced; the end of the number is not
    // checked here.
    double v = g_ascii_strtod(number.c_str(), nullptr) * VELTO_SCALE;
    // Tested before the cast, because converting a double beyond the int range is undefined. The
    // 0.5 accounts for the rounding that follows.
    if (!std::isfinite(v) || v < 0 || v + 0.5 > (double) G_MAXINT)
        return -1;
    return (int) std::floor(v + 0.5);
}

// The text is a view, so a Word may not outlive the characters it was split from.
struct Word {
    std::string_view text;
    size_t end; // offset just past the word in the whole text
};

// Splits s at blanks, starting at offset from. The end offsets count from the start of s, not from
// that offset, so the caller can cut s with them directly.
static std::vector<Word> split_words(std::string_view s, size_t from)
{
    std::vector<Word> words;
    size_t i = from;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i]))
            i++;
        size_t start = i;
        while (i < s.size() && !is_blank(s[i]))
            i++;
        // Blanks at the end of the text lead here with an empty word, which is not recorded.
        if (i > start)
            words.push_back({s.substr(start, i - start), i});
    }
    return words;
}

// Members trimmed, empty ones dropped, joined by ",".
static std::string canonical_family(std::string_view list)
{
    // For example " Noto Sans , ,Serif " becomes "Noto Sans,Serif"; blanks inside a name are kept
    // as they are.
    std::string out;
    size_t start = 0;
    // With <= a text ending in a comma gets one more round, whose empty member is dropped; start
    // then passes the size and the loop ends.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos)
            comma = list.size();
        std::string_view member = list.substr(start, comma - start);
        while (!member.empty() && is_blank(member.front()))
            member.remove_prefix(1);
        while (!member.empty() && is_blank(member.back()))
            member.remove_suffix(1);
        if (!member.empty()) {
            if (!out.empty())
                out += ',';
            out += member;
        }
        start = comma + 1;
    }
    return out;
}

static void apply_style_word(VeltoFontDescription *desc, const StyleWord &w)
{
    switch (w.field) {
    case VELTO_FONT_MASK_STYLE: desc->style = w.value; break;
    case VELTO_FONT_MASK_VARIANT: desc->variant = w.value; break;
    case VELTO_FONT_MASK_WEIGHT: desc->weight = w.value; break;
    case VELTO_FONT_MASK_STRETCH: desc->stretch = w.value; break;
    case VELTO_FONT_MASK_GRAVITY: desc->gravity = w.value; break;
    // A word with field 0, "Normal", is accepted but sets neither a value nor a mask bit.
    default: return;
    }
    desc->mask |= w.field;
}

static void apply_size_word(VeltoFontDescription *desc, std::string_view word)
{
    std::string number;
    bool absolute;
    if (!split_size_word(word, &number, &absolute))
        return;
    int units = size_units(number);
    // A negative or too large size is dropped and the size stays unset; the word does not return
    // to the family name.
    if (units < 0)
        return;
    desc->size = units;
    desc->size_is_absolute = absolute;
    desc->mask |= VELTO_FONT_MASK_SIZE;
}

// Whether reading `family` back would take its last word for a style or size word.
static bool family_needs_terminator(const std::string &family)
{
    // The '@' test splits the whole family at blanks only, because from_string() looks for the
    // variations before it looks at commas: in "A @b,c" the last such word is "@b,c".
    auto all_words = split_words(family, 0);
    if (!all_words.empty() && all_words.back().text.front() == '@')
        return true;
    // Style and size words are looked for only after the last comma, so only that part can be
    // misread. The family "Foo Bold" needs the comma, or Bold would come back as a weight.
    size_t comma = family.rfind(',');
    auto words = split_words(family, comma == std::string::npos ? 0 : comma + 1);
    if (words.empty())
        return false;
    StyleWord w;
    std::string_view last = words.back().text;
    return is_size_word(last) || lookup_style_word(last, &w);
}

static const char *canonical_word(unsigned field, int value)
{
    // The first entry that fits wins, so table order decides between synonyms: "Semi-Bold" is
    // written, not "Demi-Bold". The result is null when the value has no word.
    for (const StyleWord &w : style_words) {
        if (w.field == field && w.value == value)
            return w.word;
    }
    return nullptr;
}

static void append_word(std::string *out, const std::string &word)
{
    if (!out->empty())
        *out += ' ';
    *out += word;
}

static void append_field(std::string *out, const VeltoFontDescription *desc, unsigned field,
                         int value, int default_value)
{
    // A field set to its default is left out, so reading the text back leaves its mask bit clear.
    // The two descriptions still compare equal, since velto_font_description_equal() looks at
    // these fields by value.
    if (!(desc->mask & field) || value == default_value)
        return;
    // Only a weight has a numeric form to fall back on; other values without a word add nothing.
    if (const char *word = canonical_word(field, value))
        append_word(out, word);
    else if (field == VELTO_FONT_MASK_WEIGHT)
        append_word(out, "Weight=" + std::to_string(value));
}

// The shortest decimal text, with at most 3 decimals where that reads
// back exactly, of a size in layout units.
static std::string format_size(int size)
{
    char buf[64];
    for (int decimals = 0; decimals <= 4; decimals++) {
        snprintf(buf, sizeof buf, "%.*f", decimals, (double) size / VELTO_SCALE);
        if (size_units(buf) == size)
            break;
    }
    return buf;
}

// Two unset families are equal and an unset one differs from a set one. Names compare without
// regard to ASCII case, which the hash has to match.
static bool same_family(const VeltoFontDescription *a, const VeltoFontDescription *b)
{
    bool a_set = a->mask & VELTO_FONT_MASK_FAMILY, b_set = b->mask & VELTO_FONT_MASK_FAMILY;
    if (a_set != b_set)
        return false;
    return !a_set || g_ascii_strcasecmp(a->family.c_str(), b->family.c_str()) == 0;
}

// A size that was set to 0 differs from an unset size, although both are stored as 0.
static bool same_size(const VeltoFontDescription *a, const VeltoFontDescription *b)
{
    bool a_set = a->mask & VELTO_FONT_MASK_SIZE, b_set = b->mask & VELTO_FONT_MASK_SIZE;
    if (a_set != b_set)
        return false;
    return !a_set || (a->size == b->size && a->size_is_absolute == b->size_is_absolute);
}

} // namespace velto

using namespace velto;

extern "C" {

// Registers the boxed GType, so that GObject values can hold descriptions by means of the copy and
// free functions below.
G_DEFINE_BOXED_TYPE(VeltoFontDescription, velto_font_description, velto_font_description_copy,
                    velto_font_description_free)

VeltoFontDescription *velto_font_description_new(void)
{
    return new VeltoFontDescription();
}

// A deep copy: the strings are duplicated, so either description can be changed or freed without
// affecting the other.
VeltoFontDescription *velto_font_description_copy(const VeltoFontDescription *desc)
{
    return desc ? new VeltoFontDescription(*desc) : nullptr;
}

// Descriptions come from new and hold std::string members, so they must be released here and not
// with g_free(). NULL is accepted.
void velto_font_description_free(VeltoFontDescription *desc)
{
    delete desc;
}

gboolean velto_font_description_equal(const VeltoFontDescription *a, const VeltoFontDescription *b)
{
    // NULL equals only NULL.
    if (!a || !b)
        return a == b;
    // Style, variant, weight, stretch and gravity compare by value without their mask bits: a
    // weight set to normal equals one that was not set.
    return same_family(a, b) && same_size(a, b) && a->style == b->style &&
           a->variant == b->variant && a->weight == b->weight && a->stretch == b->stretch &&
           a->gravity == b->gravity && a->variations == b->variations;
}

// Has to follow velto_font_description_equal(): whatever that ignores, such as the case of the
// family or the mask bit of a default weight, must not change the hash. Otherwise equal
// descriptions would be missed in a hash table.
guint velto_font_description_hash(const VeltoFontDescription *desc)
{
    if (!desc)
        return 0;
    guint h = 0;
    if (desc->mask & VELTO_FONT_MASK_FAMILY) {
        // g_str_hash of the family in ASCII lower case, without making that
        // copy (layouts hash their descriptions on every look-up).
        h = 5381;
        for (const char c : desc->family)
            h = (h << 5) + h + (guint) (signed char) g_ascii_tolower(c);
    }
    // Doubling the size leaves the low bit for the absolute flag, and the 1 adds a contribution
    // even for a size of 0.
    if (desc->mask & VELTO_FONT_MASK_SIZE)
        h = h * 31 + (guint) desc->size * 2 + desc->size_is_absolute + 1;
    // Hashed whether or not they were set, just as the comparison treats them.
    for (int v : {desc->style, desc->variant, desc->weight, desc->stretch, desc->gravity})
        h = h * 31 + (guint) v;
    if (desc->mask & VELTO_FONT_MASK_VARIATIONS)
        h = h * 31 + g_str_hash(desc->variations.c_str());
    return h;
}

// Reads from the right: variations, then a size, then style words; what is left is the family
// list. "Noto Sans Bold Italic 12 @wght=650" gives the family "Noto Sans", weight bold, style
// italic, size 12 and the variations "wght=650". The caller frees the result, which is not NULL
// even for a NULL str.
VeltoFontDescription *velto_font_description_from_string(const char *str)
{
    auto *desc = velto_font_description_new();
    if (!str)
        return desc;
    std::string_view s(str);
    // Variations are the last word (their commas separate axes, not
    // families) and never part of a family name.  A word ending in a
    // comma is a family's: to_string() ends such a family with one.
    size_t last_end = s.size();
    // last_start and last_end enclose the last word without its surrounding blanks; they are equal
    // when the text is blank.
    while (last_end > 0 && is_blank(s[last_end - 1]))
        last_end--;
    size_t last_start = last_end;
    while (last_start > 0 && !is_blank(s[last_start - 1]))
        last_start--;
    if (last_start < last_end && s[last_start] == '@' && s[last_end - 1] != ',') {
        std::string canonical;
        // Without the '@'. Text that cannot be read sets no variations.
        if (canonical_variations(s.substr(last_start + 1, last_end - last_start - 1), &canonical) &&
            !canonical.empty()) {
            desc->variations = canonical;
            desc->mask |= VELTO_FONT_MASK_VARIATIONS;
        }
        // The word is cut off even when its variations were refused, so it does not end up in the
        // family name.
        s = s.substr(0, last_start);
    }
    // Only words after the last comma can be style or size words: in "Sans,Bold" the word Bold is
    // a weight, while in "Bold,Sans" it is a family.
    size_t comma = s.rfind(',');
    size_t tail = comma == std::string_view::npos ? 0 : comma + 1;
    auto words = split_words(s, tail);

    // From here on words[0, n) are left to the family, words[n, style_end) are style words, and
    // words[style_end], if there is one, is the size.
    size_t n = words.size(), style_end = n;
    if (n > 0 && is_size_word(words[n - 1].text))
        style_end = --n;
    StyleWord w;
    // Stops at the first word that is no style word, so "Bold Sans Italic" keeps "Bold Sans" as
    // its family. This pass only counts; w is overwritten each time.
    while (n > 0 && lookup_style_word(words[n - 1].text, &w))
        n--;
    // Applied from left to right, so of two words for one field the later one counts: "Sans Light
    // Bold" is bold.
    for (size_t i = n; i < style_end; i++) {
        lookup_style_word(words[i].text, &w);
        apply_style_word(desc, w);
    }
    if (style_end < words.size())
        apply_size_word(desc, words[style_end].text);

    // With no words left over, the family ends at the last comma, and canonical_family() drops the
    // empty member after it. With no comma either, it is empty and stays unset.
    size_t family_end = n > 0 ? words[n - 1].end : tail;
    velto_font_description_set_family(desc, std::string(s.substr(0, family_end)).c_str());
    return desc;
}

// Writes the parts in the order from_string() expects, since it recognises the size and the
// variations by their place at the end. The result is a new string for the caller to free, for
// NULL as well.
char *velto_font_description_to_string(const VeltoFontDescription *desc)
{
    if (!desc)
        return g_strdup("");
    std::string out;
    if (desc->mask & VELTO_FONT_MASK_FAMILY) {
        out = desc->family;
        // The added comma ends the family list, so that its last word is not read back as a style,
        // a size or variations.
        if (family_needs_terminator(desc->family))
            out += ',';
    }
    append_field(&out, desc, VELTO_FONT_MASK_STYLE, desc->style, VELTO_STYLE_NORMAL);
    append_field(&out, desc, VELTO_FONT_MASK_VARIANT, desc->variant, VELTO_VARIANT_NORMAL);
    append_field(&out, desc, VELTO_FONT_MASK_WEIGHT, desc->weight, VELTO_WEIGHT_NORMAL);
    append_field(&out, desc, VELTO_FONT_MASK_STRETCH, desc->stretch, VELTO_STRETCH_NORMAL);
    append_field(&out, desc, VELTO_FONT_MASK_GRAVITY, desc->gravity, VELTO_GRAVITY_SOUTH);
    if (desc->mask & VELTO_FONT_MASK_SIZE)
        append_word(&out, format_size(desc->size) + (desc->size_is_absolute ? "px" : ""));
    if (desc->mask & VELTO_FONT_MASK_VARIATIONS)
        append_word(&out, "@" + desc->variations);
    return g_strdup(out.c_str());
}

void velto_font_description_set_family(VeltoFontDescription *desc, const char *family)
{
    g_return_if_fail(desc != nullptr);
    // Stored in canonical form, so lists that differ only in blanks around members or in empty
    // members compare equal.
    desc->family = family ? canonical_family(family) : std::string();
    // NULL and lists without a name unset the family; a set mask bit therefore means a family that
    // is not empty.
    if (desc->family.empty())
        desc->mask &= ~VELTO_FONT_MASK_FAMILY;
    else
        desc->mask |= VELTO_FONT_MASK_FAMILY;
}

// The text belongs to the description and is valid until its family changes or it is freed; NULL
// means that no family is set.
const char *velto_font_description_get_family(const VeltoFontDescription *desc)
{
    if (!desc || !(desc->mask & VELTO_FONT_MASK_FAMILY))
        return nullptr;
    return desc->family.c_str();
}

void velto_font_description_set_style(VeltoFontDescription *desc, VeltoStyle style)
{
    g_return_if_fail(desc != nullptr);
    // A value out of range is reported by GLib and leaves the description unchanged; the other
    // setters with such a check do the same.
    g_return_if_fail(style >= VELTO_STYLE_NORMAL && style <= VELTO_STYLE_ITALIC);
    desc->style = style;
    desc->mask |= VELTO_FONT_MASK_STYLE;
}

VeltoStyle velto_font_description_get_style(const VeltoFontDescription *desc)
{
    // An unset field gives its default, as NULL does; velto_font_description_get_set_fields()
    // tells an unset style from one set to normal.
    return desc ? (VeltoStyle) desc->style : VELTO_STYLE_NORMAL;
}

void velto_font_description_set_variant(VeltoFontDescription *desc, VeltoVariant variant)
{
    g_return_if_fail(desc != nullptr);
    g_return_if_fail(variant >= VELTO_VARIANT_NORMAL && variant <= VELTO_VARIANT_TITLE_CAPS);
    desc->variant = variant;
    desc->mask |= VELTO_FONT_MASK_VARIANT;
}

VeltoVariant velto_font_description_get_variant(const VeltoFontDescription *desc)
{
    return desc ? (VeltoVariant) desc->variant : VELTO_VARIANT_NORMAL;
}

void velto_font_description_set_weight(VeltoFontDescription *desc, VeltoWeight weight)
{
    g_return_if_fail(desc != nullptr);
    // Checked as a number, not against the named weights, so values between them such as 650 are
    // accepted.
    g_return_if_fail((int) weight >= 1 && (int) weight <= 1000);
    desc->weight = weight;
    desc->mask |= VELTO_FONT_MASK_WEIGHT;
}

VeltoWeight velto_font_description_get_weight(const VeltoFontDescription *desc)
{
    return desc ? (VeltoWeight) desc->weight : VELTO_WEIGHT_NORMAL;
}

void velto_font_description_set_stretch(VeltoFontDescription *desc, VeltoStretch stretch)
{
    g_return_if_fail(desc != nullptr);
    g_return_if_fail(stretch >= VELTO_STRETCH_ULTRA_CONDENSED &&
                     stretch <= VELTO_STRETCH_ULTRA_EXPANDED);
    desc->stretch = stretch;
    desc->mask |= VELTO_FONT_MASK_STRETCH;
}

VeltoStretch velto_font_description_get_stretch(const VeltoFontDescription *desc)
{
    return desc ? (VeltoStretch) desc->stretch : VELTO_STRETCH_NORMAL;
}

void velto_font_description_set_size(VeltoFontDescription *desc, gint size)
{
    g_return_if_fail(desc != nullptr);
    g_return_if_fail(size >= 0);
    desc->size = size;
    // Must be cleared here, or a size set after an absolute one would still count as absolute.
    desc->size_is_absolute = false;
    desc->mask |= VELTO_FONT_MASK_SIZE;
}

void velto_font_description_set_absolute_size(VeltoFontDescription *desc, double size)
{
    g_return_if_fail(desc != nullptr);
    // Takes layout units as a double. Non-finite and oversized values are refused before the cast
    // below, which could not represent them.
    g_return_if_fail(std::isfinite(size) && size >= 0 && size + 0.5 <= (double) G_MAXINT);
    // Rounds to the nearest unit with halves going up: 10.5 becomes 11.
    desc->size = (int) std::floor(size + 0.5);
    desc->size_is_absolute = true;
    desc->mask |= VELTO_FONT_MASK_SIZE;
}

gint velto_font_description_get_size(const VeltoFontDescription *desc)
{
    // Gives 0 both for an unset size and for one set to 0; the mask tells them apart.
    return desc && (desc->mask & VELTO_FONT_MASK_SIZE) ? desc->size : 0;
}

gboolean velto_font_description_get_size_is_absolute(const VeltoFontDescription *desc)
{
    return desc && (desc->mask & VELTO_FONT_MASK_SIZE) && desc->size_is_absolute;
}

void velto_font_description_set_gravity(VeltoFontDescription *desc, VeltoGravity gravity)
{
    g_return_if_fail(desc != nullptr);
    g_return_if_fail(gravity >= VELTO_GRAVITY_SOUTH && gravity <= VELTO_GRAVITY_AUTO);
    // Auto is no gravity of its own: it leaves the choice to the context.
    if (gravity == VELTO_GRAVITY_AUTO) {
        // Since it unsets the field, VELTO_GRAVITY_AUTO is never stored, and the getter then gives
        // south.
        velto_font_description_unset_fields(desc, VELTO_FONT_MASK_GRAVITY);
        return;
    }
    desc->gravity = gravity;
    desc->mask |= VELTO_FONT_MASK_GRAVITY;
}

VeltoGravity velto_font_description_get_gravity(const VeltoFontDescription *desc)
{
    return desc ? (VeltoGravity) desc->gravity : VELTO_GRAVITY_SOUTH;
}

void velto_font_description_set_variations(VeltoFontDescription *desc, const char *variations)
{
    g_return_if_fail(desc != nullptr);
    std::string canonical;
    // Text that cannot be read leaves the current variations in place, while NULL or empty text
    // removes them.
    if (variations && !canonical_variations(variations, &canonical))
        return;
    desc->variations = canonical;
    if (canonical.empty())
        desc->mask &= ~VELTO_FONT_MASK_VARIATIONS;
    else
        desc->mask |= VELTO_FONT_MASK_VARIATIONS;
}

// Gives the canonical text, which may differ from what was set: " wght = 0650 " comes back as
// "wght=650". It belongs to the description and is valid until the variations change.
const char *velto_font_description_get_variations(const VeltoFontDescription *desc)
{
    if (!desc || !(desc->mask & VELTO_FONT_MASK_VARIATIONS))
        return nullptr;
    return desc->variations.c_str();
}

VeltoFontMask velto_font_description_get_set_fields(const VeltoFontDescription *desc)
{
    return desc ? (VeltoFontMask) desc->mask : (VeltoFontMask) 0;
}

void velto_font_description_unset_fields(VeltoFontDescription *desc, VeltoFontMask to_unset)
{
    g_return_if_fail(desc != nullptr);
    // A fresh description supplies the default values. Clearing the mask bits alone would not do,
    // because getters and comparison read some fields without consulting the mask.
    const VeltoFontDescription defaults;
    if (to_unset & VELTO_FONT_MASK_FAMILY)
        desc->family.clear();
    if (to_unset & VELTO_FONT_MASK_STYLE)
        desc->style = defaults.style;
    if (to_unset & VELTO_FONT_MASK_VARIANT)
        desc->variant = defaults.variant;
    if (to_unset & VELTO_FONT_MASK_WEIGHT)
        desc->weight = defaults.weight;
    if (to_unset & VELTO_FONT_MASK_STRETCH)
        desc->stretch = defaults.stretch;
    // The size and its absolute flag share one mask bit and are reset together.
    if (to_unset & VELTO_FONT_MASK_SIZE) {
        desc->size = defaults.size;
        desc->size_is_absolute = false;
    }
    if (to_unset & VELTO_FONT_MASK_GRAVITY)
        desc->gravity = defaults.gravity;
    if (to_unset & VELTO_FONT_MASK_VARIATIONS)
        desc->variations.clear();
    desc->mask &= ~(unsigned) to_unset;
}

void velto_font_description_merge(VeltoFontDescription *desc,
                                  const VeltoFontDescription *desc_to_merge,
                                  gboolean replace_existing)
{
    g_return_if_fail(desc != nullptr);
    if (!desc_to_merge)
        return;
    // Takes the fields set in desc_to_merge, less those desc already has unless replace_existing
    // is true. If desc has a weight and the other a weight and a size, only the size is taken
    // without replacing, and both with it.
    unsigned take = desc_to_merge->mask & (replace_existing ? ~0u : ~desc->mask);
    const VeltoFontDescription &m = *desc_to_merge;
    if (take & VELTO_FONT_MASK_FAMILY)
        desc->family = m.family;
    if (take & VELTO_FONT_MASK_STYLE)
        desc->style = m.style;
    if (take & VELTO_FONT_MASK_VARIANT)
        desc->variant = m.variant;
    if (take & VELTO_FONT_MASK_WEIGHT)
        desc->weight = m.weight;
    if (take & VELTO_FONT_MASK_STRETCH)
        desc->stretch = m.stretch;
    // The flag goes along with the number, as the size would otherwise change its meaning.
    if (take & VELTO_FONT_MASK_SIZE) {
        desc->size = m.size;
        desc->size_is_absolute = m.size_is_absolute;
    }
    if (take & VELTO_FONT_MASK_GRAVITY)
        desc->gravity = m.gravity;
    if (take & VELTO_FONT_MASK_VARIATIONS)
        desc->variations = m.variations;
    // Fields that were not taken keep both their value and their bit.
    desc->mask |= take;
}

} // extern "C"
