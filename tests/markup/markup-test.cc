// SPDX-License-Identifier: MIT
// The markup parser.
#include <velto/velto.h>

#include "base/attribute-table.hh"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The short names of attribute types in the descriptions below, in type
// order; a type past them reads as "?" (EveryAttributeTypeHasAName).
// clang-format off
const char *const kTypeNames[] = {
    "invalid", "lang", "family", "style", "weight", "variant", "stretch", "size",
    "absolute-size", "font", "fg", "bg", "fg-alpha", "bg-alpha", "underline",
    "underline-color", "strikethrough", "strikethrough-color", "rise", "scale",
    "letter-spacing", "fallback", "gravity", "gravity-hint", "font-features", "overline",
    "overline-color", "line-height", "absolute-line-height", "baseline-shift", "font-scale",
    "text-transform", "allow-breaks", "insert-hyphens", "show", "hyphens",
};
// clang-format on

const char *type_name(VeltoAttrType t)
{
    // The cast makes a negative type a huge number, so one comparison covers both ends. The table
    // holds 36 names, so types 0 to 35 have one and type 36 reads as "?".
    return (size_t) t < std::size(kTypeNames) ? kTypeNames[t] : "?";
}

// One attribute as "type[start,end]=value".
std::string describe(const VeltoAttribute *a)
{
    // The type decides which member of a->value is read below, and reading another one would give
    // a meaningless text. A new attribute type whose value is not an integer needs its own case
    // here, or the default prints the wrong member.
    std::string value;
    char buf[64];
    switch (a->type) {
    case VELTO_ATTR_LANGUAGE: value = velto_language_to_string(a->value.language); break;
    case VELTO_ATTR_FAMILY:
    case VELTO_ATTR_FONT_FEATURES: value = a->value.string; break;
    case VELTO_ATTR_FONT_DESC: {
        // The string is allocated for the caller, so it is copied into value first and then freed
        // with g_free. The colour case below works the same way.
        char *s = velto_font_description_to_string(a->value.font_desc);
        value = s;
        g_free(s);
        break;
    }
    case VELTO_ATTR_FOREGROUND:
    case VELTO_ATTR_BACKGROUND:
    case VELTO_ATTR_UNDERLINE_COLOR:
    case VELTO_ATTR_STRIKETHROUGH_COLOR:
    case VELTO_ATTR_OVERLINE_COLOR: {
        char *s = velto_color_to_string(&a->value.color);
        value = s;
        g_free(s);
        break;
    }
    case VELTO_ATTR_SCALE:
    case VELTO_ATTR_LINE_HEIGHT:
        // %g prints at most six significant digits and drops trailing zeros, so the tables can
        // hold short texts: 1 / 1.2 reads as 0.833333, and 1.2 * 1.2 as 1.44 whatever the last
        // bits of the double are.
        snprintf(buf, sizeof buf, "%g", a->value.real);
        value = buf;
        break;
    // Enums, booleans, sizes and alphas all end up here as plain numbers, which is why the tables
    // expect weight=700 for bold or fallback=0 for false.
    default: value = std::to_string(a->value.integer);
    }
    // The indices are byte offsets into the UTF-8 text, not character counts. In "éüß" the ü is
    // weight[2,4], because é fills bytes 0 and 1.
    return std::string(type_name(a->type)) + "[" + std::to_string(a->start_index) + "," +
           std::to_string(a->end_index) + "]=" + value;
}

// Everything one parse gave, copied into plain values so that a test has nothing to free. After a
// failure text and attrs are empty; after a success code stays -1 and message stays empty.
struct Result {
    bool ok = false;
    std::string text;
    std::string attrs; // described attributes joined by " "
    gunichar accel = 0;
    int code = -1;
    std::string message;
};

// Runs the parser once and turns its outputs into a Result. The default length of -2 is this
// helper's own sign for the size of the string, which also counts NUL bytes inside it; any other
// length goes to the parser as it is. A failure is checked here too, so every test that goes
// through this function also tests the rules for the outputs of a failed call.
Result parse(const std::string &markup, gunichar marker = 0, int length = -2)
{
    Result r;
    // The outputs start as null so that the checks in the failure branch can tell whether the
    // parser stored something in them.
    VeltoAttrList *list = nullptr;
    char *text = nullptr;
    GError *error = nullptr;
    r.ok = velto_parse_markup(markup.c_str(), length == -2 ? (int) markup.size() : length, marker,
                              &list, &text, &r.accel, &error);
    if (r.ok) {
        r.text = text;
        guint n = 0;
        // The array is not freed here and is only read while the list is still held. Each
        // attribute is described into a string before the unref below.
        const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(list, &n);
        for (guint i = 0; i < n; i++)
            r.attrs += (i ? " " : "") + describe(attrs[i]);
    } else {
        // These are EXPECT checks because the fatal ASSERT macros of GoogleTest only work in
        // functions returning void. For the same reason the error needs its own null test before
        // it is read.
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(text, nullptr);
        EXPECT_NE(error, nullptr);
        if (error) {
            EXPECT_EQ(error->domain, VELTO_MARKUP_ERROR);
            r.code = error->code;
            r.message = error->message;
        }
    }
    // Both outcomes come through here, so this must stay after the last use of text, the
    // attributes and the error, whose message has been copied by now.
    velto_attr_list_unref(list);
    g_free(text);
    g_clear_error(&error);
    return r;
}

// Every type of the attribute table has its name, so that a new row does
// not read past kTypeNames.
TEST(Markup, EveryAttributeTypeHasAName)
{
    // A row whose type is 36 or more gets "?" and fails here, with its number printed. The cure is
    // a new entry in kTypeNames, at the place that matches the type's value.
    for (const velto::AttrInfo &row : velto::attr_rows())
        EXPECT_STRNE(type_name(row.type), "?") << (int) row.type;
}

// Covers the tags, entities, comments and CDATA, and how nested elements combine. Elements around
// no text, such as <b/> or <b></b>, leave no attribute at all.
TEST(Markup, TagsAndText)
{
    // The numbers follow from a step of 1.2 and a rise of 5000. Two nested <sup> give 1 / 1.2 /
    // 1.2 = 0.694444 and 5000 + 5000 = 10000, and <sub> inside a rise of 1000 gives 1000 - 5000 =
    // -4000. A percentage multiplies as well: 1.2 * 150% = 1.8. An explicit 12pt inside a larger
    // span yields two attributes, scale=1 to cancel the outer step and then size = 12 * 1024 =
    // 12288.
    const struct {
        // The attributes are compared as one string, so their order and number count too, not just
        // their presence. A change in the order in which the parser emits them breaks these rows.
        const char *markup, *text, *attrs;
    } cases[] = {
        {"", "", ""},
        {"plain text", "plain text", ""},
        {"a &amp; b &lt;&gt; &quot;&apos; &#65;&#x42;", "a & b <> \"' AB", ""},
        {"line\nbreak", "line\nbreak", ""},
        {"<b>bold</b>", "bold", "weight[0,4]=700"},
        {"<i>x</i>", "x", "style[0,1]=2"},
        {"<s>x</s>", "x", "strikethrough[0,1]=1"},
        {"<u>x</u>", "x", "underline[0,1]=1"},
        {"<tt>x</tt>", "x", "family[0,1]=Monospace"},
        {"<big>x</big>", "x", "scale[0,1]=1.2"},
        {"<small>x</small>", "x", "scale[0,1]=0.833333"},
        {"<sub>x</sub>", "x", "scale[0,1]=0.833333 rise[0,1]=-5000"},
        {"<sup>x</sup>", "x", "scale[0,1]=0.833333 rise[0,1]=5000"},
        {"<markup>a<b>b</b></markup>", "ab", "weight[1,2]=700"},
        {"a<b/>b", "ab", ""},
        {"<b></b>x", "x", ""},
        {"é<b>ü</b>ß", "éüß", "weight[2,4]=700"},
        {"<![CDATA[<b>]]>", "<b>", ""},
        {"a<!-- comment -->b", "ab", ""},
        // Later (inner) attributes follow the ones around them.
        {"<b><i>x</i></b>", "x", "weight[0,1]=700 style[0,1]=2"},
        {"<span weight='bold'>a<span weight='light'>b</span>c</span>", "abc",
         "weight[0,3]=700 weight[1,2]=300"},
        {"<b>a</b><i>b</i>", "ab", "weight[0,1]=700 style[1,2]=2"},
        // Relative sizes and rises accumulate; an explicit size resets the scale.
        {"<big><big>x</big></big>", "x", "scale[0,1]=1.2 scale[0,1]=1.44"},
        {"<big><small>x</small></big>", "x", "scale[0,1]=1.2 scale[0,1]=1"},
        {"<sup><sup>x</sup></sup>", "x",
         "scale[0,1]=0.833333 rise[0,1]=5000 scale[0,1]=0.694444 rise[0,1]=10000"},
        {"<span rise='1000'><sub>x</sub></span>", "x",
         "rise[0,1]=1000 scale[0,1]=0.833333 rise[0,1]=-4000"},
        {"<span size='larger'><span size='12pt'>x</span></span>", "x",
         "scale[0,1]=1.2 scale[0,1]=1 size[0,1]=12288"},
        {"<span size='x-large'><span size='smaller'>x</span></span>", "x",
         "scale[0,1]=1.44 scale[0,1]=1.2"},
        {"<big><span font='Sans 10'>x</span></big>", "x",
         "scale[0,1]=1.2 scale[0,1]=1 font[0,1]=Sans 10"},
        {"<big><span font='Sans'>x</span></big>", "x", "scale[0,1]=1.2 font[0,1]=Sans"},
        // Percentages scale the enclosing size, relative steps included.
        {"<big><span size='150%'>x</span></big>", "x", "scale[0,1]=1.2 scale[0,1]=1.8"},
        {"<span size='50%'><span size='50%'>x</span></span>", "x",
         "scale[0,1]=0.5 scale[0,1]=0.25"},
        {"<span size='50%'><big>x</big></span>", "x", "scale[0,1]=0.5 scale[0,1]=0.6"},
        {"<span size='50%'><span size='10pt'>x</span></span>", "x",
         "scale[0,1]=0.5 scale[0,1]=1 size[0,1]=10240"},
        // Baseline shifts stay one attribute each: the layout adds them up.
        {"<span baseline_shift='superscript'><span baseline_shift='2pt'>x</span></span>", "x",
         "baseline-shift[0,1]=2147483647 baseline-shift[0,1]=2048"},
    };
    for (const auto &c : cases) {
        Result r = parse(c.markup);
        // A failed parse ends the whole test here, since its empty Result would only add
        // misleading mismatches. A wrong text or attribute below lets the remaining rows run.
        ASSERT_TRUE(r.ok) << c.markup << ": " << r.message;
        EXPECT_EQ(r.text, c.text) << c.markup;
        EXPECT_EQ(r.attrs, c.attrs) << c.markup;
        // No marker was passed, so there can be no accelerator.
        EXPECT_EQ(r.accel, 0u);
    }
}

// Checks the conversion of each value of <span>, including the aliases of an attribute, such as
// foreground, fgcolor and color, which must give the same type.
TEST(Markup, SpanAttributes)
{
    // Points become units of 1/1024, so 12.5pt is 12800, while a bare 12288 is taken as units
    // already. Alpha percentages are cut down, 50% of 65535 being 32767, and the result stays
    // between 1 and 65535: 0% gives 1 and 65536 gives 65535. Short hex digits are repeated to 16
    // bits, so #123 is 1111 2222 3333, and an alpha of 80 is 0x8080 = 32896. The show values are
    // bits that add up: spaces 1, line-breaks 2 and ignorables 4 make 7.
    const struct {
        const char *attribute, *attrs;
    } cases[] = {
        {"font='Sans Bold 12'", "font[0,1]=Sans Bold 12"},
        {"font_desc='Serif Italic'", "font[0,1]=Serif Italic"},
        {"font_family='Serif'", "family[0,1]=Serif"},
        {"face='DejaVu Sans'", "family[0,1]=DejaVu Sans"},
        {"size='12288'", "size[0,1]=12288"},
        {"size='12.5pt'", "size[0,1]=12800"},
        {"font_size='10pt'", "size[0,1]=10240"},
        {"size='xx-small'", "scale[0,1]=0.578704"},
        {"size='x-small'", "scale[0,1]=0.694444"},
        {"size='small'", "scale[0,1]=0.833333"},
        {"size='medium'", "scale[0,1]=1"},
        {"size='large'", "scale[0,1]=1.2"},
        {"size='x-large'", "scale[0,1]=1.44"},
        {"size='xx-large'", "scale[0,1]=1.728"},
        {"size='smaller'", "scale[0,1]=0.833333"},
        {"size='larger'", "scale[0,1]=1.2"},
        {"style='italic'", "style[0,1]=2"},
        {"style='Oblique'", "style[0,1]=1"},
        {"style='normal'", "style[0,1]=0"},
        {"weight='bold'", "weight[0,1]=700"},
        {"weight='ultralight'", "weight[0,1]=200"},
        {"weight='650'", "weight[0,1]=650"},
        {"variant='small-caps'", "variant[0,1]=1"},
        {"variant='all-small-caps'", "variant[0,1]=2"},
        {"variant='petite-caps'", "variant[0,1]=3"},
        {"variant='all-petite-caps'", "variant[0,1]=4"},
        {"variant='unicase'", "variant[0,1]=5"},
        {"variant='title-caps'", "variant[0,1]=6"},
        {"font_features='smcp'", "font-features[0,1]=smcp"},
        {"font_features='-liga, liga=0,ss01,cv01=2'",
         "font-features[0,1]=-liga, liga=0,ss01,cv01=2"},
        {"font='Inter 20 @wght=650,opsz=14'", "font[0,1]=Inter 20 @wght=650,opsz=14"},
        {"stretch='condensed'", "stretch[0,1]=2"},
        {"stretch='ultra-expanded'", "stretch[0,1]=8"},
        {"foreground='#ff0000'", "fg[0,1]=#ffff00000000"},
        {"fgcolor='red'", "fg[0,1]=#ffff00000000"},
        {"color='#00f'", "fg[0,1]=#00000000ffff"},
        {"background='#00ff00'", "bg[0,1]=#0000ffff0000"},
        {"bgcolor='white'", "bg[0,1]=#ffffffffffff"},
        {"alpha='50%'", "fg-alpha[0,1]=32767"},
        {"alpha='100%'", "fg-alpha[0,1]=65535"},
        {"alpha='0%'", "fg-alpha[0,1]=1"},
        {"alpha='65536'", "fg-alpha[0,1]=65535"},
        {"alpha='1'", "fg-alpha[0,1]=1"},
        {"bgalpha='25%'", "bg-alpha[0,1]=16383"},
        {"underline='none'", "underline[0,1]=0"},
        {"underline='single'", "underline[0,1]=1"},
        {"underline='double'", "underline[0,1]=2"},
        {"underline='low'", "underline[0,1]=3"},
        {"underline='error'", "underline[0,1]=4"},
        {"underline_color='green'", "underline-color[0,1]=#0000ffff0000"},
        {"strikethrough='true'", "strikethrough[0,1]=1"},
        {"strikethrough='false'", "strikethrough[0,1]=0"},
        {"strikethrough_color='#123'", "strikethrough-color[0,1]=#111122223333"},
        {"rise='-300'", "rise[0,1]=-300"},
        {"letter_spacing='1024'", "letter-spacing[0,1]=1024"},
        {"lang='de_DE'", "lang[0,1]=de-de"},
        {"fallback='false'", "fallback[0,1]=0"},
        {"fallback='true'", "fallback[0,1]=1"},
        {"gravity='east'", "gravity[0,1]=1"},
        {"gravity='auto'", "gravity[0,1]=4"},
        {"gravity_hint='strong'", "gravity-hint[0,1]=1"},
        {"weight='bold' style='italic' size='9pt'", "weight[0,1]=700 style[0,1]=2 size[0,1]=9216"},
        // Colours with alpha set the alpha too; without, they leave it.
        {"foreground='#ff000080'", "fg[0,1]=#ffff00000000 fg-alpha[0,1]=32896"},
        {"foreground='#f008'", "fg[0,1]=#ffff00000000 fg-alpha[0,1]=34952"},
        {"background='#00000000ffff4000'", "bg[0,1]=#00000000ffff bg-alpha[0,1]=16384"},
        {"background='#00ff0000'", "bg[0,1]=#0000ffff0000 bg-alpha[0,1]=1"},
        {"foreground='#000000000000'", "fg[0,1]=#000000000000"},
        {"fgalpha='25%'", "fg-alpha[0,1]=16383"},
        {"size='150%'", "scale[0,1]=1.5"},
        {"size='12.5%'", "scale[0,1]=0.125"},
        {"overline='single'", "overline[0,1]=1"},
        {"overline='none'", "overline[0,1]=0"},
        {"overline_color='#0000ff'", "overline-color[0,1]=#00000000ffff"},
        {"line_height='1.5'", "line-height[0,1]=1.5"},
        {"line_height='20pt'", "absolute-line-height[0,1]=20480"},
        {"baseline_shift='superscript'", "baseline-shift[0,1]=2147483647"},
        {"baseline_shift='subscript'", "baseline-shift[0,1]=-2147483648"},
        {"baseline_shift='none'", "baseline-shift[0,1]=0"},
        {"baseline_shift='3pt'", "baseline-shift[0,1]=3072"},
        {"baseline_shift='-1.5pt'", "baseline-shift[0,1]=-1536"},
        {"baseline_shift='-2048'", "baseline-shift[0,1]=-2048"},
        {"font_scale='superscript'", "font-scale[0,1]=1"},
        {"font_scale='subscript'", "font-scale[0,1]=2"},
        {"font_scale='small-caps'", "font-scale[0,1]=3"},
        {"text_transform='none'", "text-transform[0,1]=0"},
        {"text_transform='lowercase'", "text-transform[0,1]=1"},
        {"text_transform='uppercase'", "text-transform[0,1]=2"},
        {"text_transform='capitalize'", "text-transform[0,1]=3"},
        {"allow_breaks='false'", "allow-breaks[0,1]=0"},
        {"insert_hyphens='false'", "insert-hyphens[0,1]=0"},
        {"insert_hyphens='true'", "insert-hyphens[0,1]=1"},
        {"hyphens='none'", "hyphens[0,1]=0"},
        {"hyphens='manual'", "hyphens[0,1]=1"},
        {"hyphens='auto'", "hyphens[0,1]=2"},
        {"show='none'", "show[0,1]=0"},
        {"show='spaces'", "show[0,1]=1"},
        {"show='spaces|line-breaks'", "show[0,1]=3"},
        {"show='ignorables|spaces|line-breaks'", "show[0,1]=7"},
    };
    for (const auto &c : cases) {
        // The text is a single ASCII letter, which is why every expected range in the table is
        // [0,1].
        std::string markup = std::string("<span ") + c.attribute + ">x</span>";
        Result r = parse(markup);
        ASSERT_TRUE(r.ok) << markup << ": " << r.message;
        EXPECT_EQ(r.text, "x");
        EXPECT_EQ(r.attrs, c.attrs) << markup;
    }
}

// Checks the code, the wording and the position of errors. For an unknown tag or a bad value the
// position is just after the tag: <foo> has five characters, so the error is at char 6. For
// invalid UTF-8 it is the bad byte itself, so "\xff" fails at char 1. The column starts again at 1
// on each line.
TEST(Markup, Errors)
{
    const auto INVALID = VELTO_MARKUP_ERROR_INVALID, TAG = VELTO_MARKUP_ERROR_UNKNOWN_TAG,
               ATTR = VELTO_MARKUP_ERROR_UNKNOWN_ATTRIBUTE, VALUE = VELTO_MARKUP_ERROR_BAD_VALUE;
    // Messages of our own are compared whole; those GLib words are
    // compared up to the position, which must be in the caller's text.
    const struct {
        const char *markup;
        int code;
        const char *message;
        // True if message is the complete text, false if it is only the beginning.
        bool whole;
    } cases[] = {
        {"<foo>x</foo>", TAG, "Error on line 1 char 6: Unknown tag 'foo'", true},
        {"hello <foo>", TAG, "Error on line 1 char 12: Unknown tag 'foo'", true},
        {"one\ntwo <foo>", TAG, "Error on line 2 char 10: Unknown tag 'foo'", true},
        {"<b x='1'>y</b>", ATTR, "Error on line 1 char 10: Unknown attribute 'x' on tag 'b'", true},
        {"<span bar='1'>x</span>", ATTR,
         "Error on line 1 char 15: Unknown attribute 'bar' on tag 'span'", true},
        {"<span weight='heavyish'>x</span>", VALUE,
         "Error on line 1 char 25: Value 'heavyish' of attribute 'weight' is not valid; "
         "expected a weight name or a number from 100 to 1000",
         true},
        {"<span style='slanted'>x</span>", VALUE,
         "Error on line 1 char 23: Value 'slanted' of attribute 'style' is not valid; "
         "expected one of normal/oblique/italic",
         true},
        {"a\n<span font_features='smcp,liga[3:4]'>x</span>", VALUE,
         "Error on line 2 char 38: Value 'smcp,liga[3:4]' of attribute 'font_features' is not "
         "valid; expected OpenType feature settings separated by commas, such as smcp, -liga, "
         "liga=0 or cv01=2",
         true},
        {"<b>unclosed", INVALID, "Error on line 1 char 12: Element 'b' was not closed", true},
        {"<b>x</b", INVALID, "Error on line 1 char 8: Element 'b' was not closed", true},
        {"<b", INVALID, "Error on line 1 char 3: Unexpected end of markup", true},
        {"<!-- x", INVALID, "Error on line 1 char 7: Unexpected end of markup", true},
        {"<b>x</b><![CDATA[ y", INVALID, "Error on line 1 char 20: Unexpected end of markup", true},
        {"<span font='a>b", INVALID, "Error on line 1 char 16: Unexpected end of markup", true},
        {"\xff", INVALID, "Error on line 1 char 1: Invalid UTF-8 text", true},
        {"ab\ncd\xc3(", INVALID, "Error on line 2 char 3: Invalid UTF-8 text", true},
        {"<b>\xed\xa0\x80</b>", INVALID, "Error on line 1 char 4: Invalid UTF-8 text", true},
        {"<b>x</i>", INVALID, "Error on line 1 char 8: ", false},
        {"a < b", INVALID, "Error on line 1 char 4: ", false},
        {"one\ntwo\nthree </x>", INVALID, "Error on line 3 char 10: ", false},
        {"a &foo; b", INVALID, "Error on line 1 char 10: ", false},
        {"x\n&foo;<b>y</b>", INVALID, "Error on line 2 char 6: ", false},
        {"a & b", INVALID, "Error on line 1 char 6: ", false},
        {"x</markup>y", INVALID, "Error on line 1 char ", false},
        {"</b>", INVALID, "Error on line 1 char 4: ", false},
        {"<span size=12>x</span>", INVALID, "Error on line 1 char 12: ", false},
    };
    for (const auto &c : cases) {
        Result r = parse(c.markup);
        ASSERT_FALSE(r.ok) << c.markup;
        EXPECT_EQ(r.code, c.code) << c.markup << ": " << r.message;
        if (c.whole) {
            EXPECT_EQ(r.message, c.message) << c.markup;
        } else {
            // Searching backwards from position 0 can only match at the very start, so this asks
            // whether the message begins with the expected text.
            EXPECT_EQ(r.message.rfind(c.message, 0), 0u) << c.markup << ": " << r.message;
            // At least six more characters must follow the prefix, so a message that stops after
            // its position fails.
            EXPECT_GT(r.message.size(), strlen(c.message) + 5) << c.markup;
        }
    }
    // Within the length a NUL is no end: no markup may hold one.
    Result r = parse(std::string("a\n<b>x\0</b>", 11));
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.code, INVALID);
    EXPECT_EQ(r.message, "Error on line 2 char 5: NUL character in text");
}

// Many rows sit just past a limit that SpanAttributes shows from the other side: alpha 65536 is
// accepted and 65537 is not, and foreground takes an alpha in its colour where underline_color
// refuses it. Others overflow, such as 1e400 for a double and 99999999999 for a 32-bit integer, or
// leave a part empty, such as "spaces|".
TEST(Markup, BadAttributeValues)
{
    // clang-format off
    const char *cases[] = {
        "size='-1'", "size='0'", "size='12px'", "size='abc'", "size='1e400pt'", "size='pt'",
        "size='-2pt'", "size='99999999999'", "size='huge'", "foreground='nocolor'", "color='#12'",
        "background=''", "underline_color='x'", "strikethrough_color='#ggg'", "alpha='0'",
        "alpha='101%'", "alpha='65537'", "alpha='50.5%'", "bgalpha='-1'", "underline='wavy'",
        "strikethrough='maybe'", "rise='1.5'", "rise='99999999999'", "letter_spacing='x'",
        "gravity='up'", "gravity_hint='weak'", "style='slanted'", "variant='x'", "stretch='wide'",
        "fallback='x'", "weight='50'", "weight='1001'", "font_features='smcp[0:1]'",
        "font_features='toolong'", "font_features='liga=x'", "font_features='+'",
        "foreground='#1234567'", "background='#12345'", "underline_color='#ff000080'", "fgalpha='0'", "size='0%'",
        "size='-5%'", "size='%'", "size='abc%'", "overline='double'", "overline_color='x'",
        "line_height='0'", "line_height='-1'", "line_height='x'", "line_height='0pt'",
        "baseline_shift='up'", "baseline_shift='1.5'", "baseline_shift='pt'",
        "font_scale='big'", "text_transform='title'", "allow_breaks='maybe'", "hyphens='always'",
        "insert_hyphens='2'", "show='tabs'", "show='spaces|'", "show=''",
    };
    // clang-format on
    for (const char *attribute : cases) {
        std::string markup = std::string("<span ") + attribute + ">x</span>";
        Result r = parse(markup);
        ASSERT_FALSE(r.ok) << markup;
        EXPECT_EQ(r.code, VELTO_MARKUP_ERROR_BAD_VALUE) << markup << ": " << r.message;
        // The list of expected values differs from attribute to attribute, so only the fixed
        // middle of the message is looked for.
        EXPECT_NE(r.message.find("is not valid; expected"), std::string::npos) << r.message;
    }
}

// Checks how the marker is taken out of the text, how the character after it gets a low underline
// (3), and which character is reported.
TEST(Markup, Accelerator)
{
    // In "a_b_c" both b and c are underlined but only the first, b, is reported. A doubled marker
    // leaves one literal marker, and one at the end of the text stays. A marker also reaches
    // across a tag, as in "_<b>x</b>", and one written as &amp; works because the entity is
    // decoded first. The accelerator is a code point while the range counts bytes, so é is 0xe9
    // over [0,2].
    const struct {
        const char *markup;
        // Zero turns the search for accelerators off, so "_x" keeps its underscore.
        gunichar marker;
        const char *text;
        gunichar accel;
        const char *attrs;
    } cases[] = {
        {"_File", '_', "File", 'F', "underline[0,1]=3"},
        {"__init", '_', "_init", 0, ""},
        {"a_b_c", '_', "abc", 'b', "underline[1,2]=3 underline[2,3]=3"},
        {"x_", '_', "x_", 0, ""},
        {"_é", '_', "é", 0xe9, "underline[0,2]=3"},
        {"<b>_x</b>", '_', "x", 'x', "weight[0,1]=700 underline[0,1]=3"},
        {"_<b>x</b>", '_', "x", 'x', "weight[0,1]=700 underline[0,1]=3"},
        {"&amp;x", '&', "x", 'x', "underline[0,1]=3"},
        {"~Open", 0x7e, "Open", 'O', "underline[0,1]=3"},
        {"_x", 0, "_x", 0, ""},
        {"a→b", 0x2192, "ab", 'b', "underline[1,2]=3"},
    };
    for (const auto &c : cases) {
        Result r = parse(c.markup, c.marker);
        ASSERT_TRUE(r.ok) << c.markup << ": " << r.message;
        EXPECT_EQ(r.text, c.text) << c.markup;
        EXPECT_EQ(r.accel, c.accel) << c.markup;
        EXPECT_EQ(r.attrs, c.attrs) << c.markup;
    }
}

TEST(Markup, LengthAndOptionalOutputs)
{
    // Each output may be null, and the return value alone must then tell success from failure.
    EXPECT_TRUE(velto_parse_markup("<b>x</b>", -1, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(velto_parse_markup("<foo>", -1, 0, nullptr, nullptr, nullptr, nullptr));

    // Eight bytes are exactly "<b>x</b>". The rest ends in an open "<" and would be an error if
    // the parser read past the length.
    Result prefix = parse("<b>x</b>garbage<", 0, 8);
    ASSERT_TRUE(prefix.ok) << prefix.message;
    EXPECT_EQ(prefix.text, "x");

    Result nul = parse(std::string("ab\0c", 4));
    EXPECT_FALSE(nul.ok);
    EXPECT_EQ(nul.code, VELTO_MARKUP_ERROR_INVALID);

    // These made-up addresses are only compared, not followed. Starting from null, as parse()
    // does, could not show the difference between an output left alone and one set to null. The
    // unclosed <u> makes the call fail, and all three outputs must keep their old values.
    VeltoAttrList *list = (VeltoAttrList *) 0x1;
    char *text = (char *) 0x1;
    gunichar accel = 7;
    EXPECT_FALSE(velto_parse_markup("<u>", -1, '_', &list, &text, &accel, nullptr));
    EXPECT_EQ(list, (VeltoAttrList *) 0x1);
    EXPECT_EQ(text, (char *) 0x1);
    EXPECT_EQ(accel, 7u);
}

// Nesting depth comes from the input, so it must not use up the call stack: a parser that called
// itself for each level would risk overflowing it here.
TEST(Markup, DeepNestingIsIterative)
{
    const int depth = 100000;
    std::string open, close;
    for (int i = 0; i < depth; i++) {
        open += "<b>";
        close += "</b>";
    }
    Result r = parse(open + "x" + close);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.text, "x");
    // Each level keeps its own attribute, even though all cover the same letter with the same
    // weight. One description with its space is 16 characters, and the last has no space after it,
    // so the length is 16 * 100000 - 1 = 1599999.
    EXPECT_EQ(r.attrs.size(), std::string("weight[0,1]=700 ").size() * depth - 1);

    // The failing path is tried at the same depth, with 100000 elements still open when the text
    // ends.
    Result unclosed = parse(open + "x");
    EXPECT_FALSE(unclosed.ok);

    std::string big_open, big_close;
    // Without a limit the scale would reach 1.2 to the power of 1000, about 10 to the 79th.
    for (int i = 0; i < 1000; i++) {
        big_open += "<big>";
        big_close += "</big>";
    }
    // The parser is called directly because the test needs the scale as a number, and parse()
    // hands back only its description.
    VeltoAttrList *list = nullptr;
    ASSERT_TRUE(velto_parse_markup((big_open + "x" + big_close).c_str(), -1, 0, &list, nullptr,
                                   nullptr, nullptr));
    guint n = 0;
    const VeltoAttribute *const *attrs = velto_attr_list_get_attributes(list, &n);
    // This has to stop the test when it fails, because with n at 0 the index n - 1 below would lie
    // outside the array.
    ASSERT_EQ(n, 1000u);
    // The attributes go from the outermost element to the innermost, so the last one carries the
    // scale after all 1000 steps.
    EXPECT_LT(attrs[n - 1]->value.real, 100.0); // the scale stays finite and sane
    velto_attr_list_unref(list);
}

// GLib hands out quark numbers while the program runs, so the string behind the error domain is
// compared and not its number.
TEST(Markup, ErrorQuark)
{
    EXPECT_STREQ(g_quark_to_string(VELTO_MARKUP_ERROR), "velto-markup-error-quark");
}

} // namespace
