// SPDX-License-Identifier: MIT
// The markup parser: XML text with formatting tags to plain text plus attributes.
//
// The text is wrapped in a root element of our own so that plain text and
// entities parse as XML; positions in messages are those of the caller's
// text.  Attributes start where their element opens and end where it
// closes; they are kept in opening order, so an inner element, inserted
// after the elements around it, wins where they overlap.
//
// Relative sizes (big, small, sub, sup, smaller, larger and the keywords
// xx-small ... xx-large) are scale factors of 1.2 per step relative to the
// base size, accumulated along the nesting; an explicit size resets them.
// sub and sup also lower or raise the text by 5000 units (about 5 pixels)
// relative to the text around them.  A percentage size scales the
// enclosing size and combines with the relative sizes around it.
#include <velto/velto.h>

#include "base/attribute-table.hh"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace velto {

static const char root_open[] = "<markup>";
static const char root_close[] = "</markup>";
static const int root_open_chars = sizeof root_open - 1;

static const double scale_step = 1.2;
static const int max_scale_level = 20; // 1.2^20 is about 38
static const int sub_sup_rise = 5000;

struct Element {
    size_t attr_begin = 0, attr_end = 0; // the attributes it opened in Parser::attrs
    int scale_level = 0;
    double percent_scale = 1.0; // product of the N% sizes around
    int rise = 0;
};

struct Parser {
    GMarkupParseContext *context = nullptr;
    std::string text;
    std::vector<VeltoAttribute *> attrs; // owned, in opening order
    std::vector<Element> stack;          // stack[0] is the synthetic root
    gunichar accel_marker = 0;
    gunichar accel_char = 0;
    bool marker_pending = false;

    ~Parser()
    {
        for (VeltoAttribute *a : attrs)
            velto_attribute_destroy(a);
    }
};

// ------------------------------------------------------------ errors

// The parser's own errors, one row each of the table below.
enum class Fault {
    BadValue,
    UnknownAttribute,
    UnknownTag,
    NotClosed,
    UnexpectedEnd,
    NulInText,
    InvalidUtf8,
};

// An error's code and its message, in which each %s stands for the next
// argument.  GLib's own errors keep GLib's message (report_error).
struct FaultInfo {
    Fault fault;
    int code;
    const char *format;
};

static constexpr FaultInfo faults[] = {
    {Fault::BadValue, VELTO_MARKUP_ERROR_BAD_VALUE,
     "Value '%s' of attribute '%s' is not valid; expected %s"},
    {Fault::UnknownAttribute, VELTO_MARKUP_ERROR_UNKNOWN_ATTRIBUTE,
     "Unknown attribute '%s' on tag '%s'"},
    {Fault::UnknownTag, VELTO_MARKUP_ERROR_UNKNOWN_TAG, "Unknown tag '%s'"},
    {Fault::NotClosed, VELTO_MARKUP_ERROR_INVALID, "Element '%s' was not closed"},
    {Fault::UnexpectedEnd, VELTO_MARKUP_ERROR_INVALID, "Unexpected end of markup"},
    {Fault::NulInText, VELTO_MARKUP_ERROR_INVALID, "NUL character in text"},
    {Fault::InvalidUtf8, VELTO_MARKUP_ERROR_INVALID, "Invalid UTF-8 text"},
};

// Row n of the table is the fault of value n, and every fault has a row.
static constexpr bool faults_in_order()
{
    for (size_t i = 0; i < sizeof faults / sizeof faults[0]; i++)
        if ((size_t) faults[i].fault != i)
            return false;
    return sizeof faults / sizeof faults[0] == (size_t) Fault::InvalidUtf8 + 1;
}
static_assert(faults_in_order());

static const FaultInfo &fault_info(Fault fault)
{
    return faults[(size_t) fault];
}

// The message of row with its arguments; a missing or NULL argument
// reads as GLib's printf writes one.
static std::string fault_message(const FaultInfo &row, std::initializer_list<const char *> args)
{
    std::string out;
    auto arg = args.begin();
    for (const char *f = row.format; *f; f++) {
        if (f[0] == '%' && f[1] == 's') {
            const char *value = arg != args.end() ? *arg++ : nullptr;
            out += value ? value : "(null)";
            f++;
        } else {
            out += *f;
        }
    }
    return out;
}

static void set_error_at(GError **error, int code, int line, int ch, const std::string &message)
{
    g_set_error(error, VELTO_MARKUP_ERROR, code, "Error on line %d char %d: %s", line, ch,
                message.c_str());
}

static void set_fault_at(GError **error, Fault fault, int line, int ch,
                         std::initializer_list<const char *> args = {})
{
    const FaultInfo &row = fault_info(fault);
    set_error_at(error, row.code, line, ch, fault_message(row, args));
}

// A position of GLib's parser as a position in the caller's text: the
// first line starts after our root tag, and GLib counts the line feed
// itself as the first character of every later line.
static void to_caller_position(int line, int *ch)
{
    *ch = std::max(1, *ch - (line == 1 ? root_open_chars : 1));
}

static void caller_position(GMarkupParseContext *context, int *line, int *ch)
{
    g_markup_parse_context_get_position(context, line, ch);
    to_caller_position(*line, ch);
}

// Sets fault at the parser's position.
static void set_error(GMarkupParseContext *context, GError **error, Fault fault,
                      std::initializer_list<const char *> args)
{
    int line, ch;
    caller_position(context, &line, &ch);
    set_fault_at(error, fault, line, ch, args);
}

static int code_from_glib(const GError *e)
{
    if (e->domain != G_MARKUP_ERROR)
        return VELTO_MARKUP_ERROR_INVALID;
    switch (e->code) {
    case G_MARKUP_ERROR_UNKNOWN_ELEMENT: return VELTO_MARKUP_ERROR_UNKNOWN_TAG;
    case G_MARKUP_ERROR_UNKNOWN_ATTRIBUTE: return VELTO_MARKUP_ERROR_UNKNOWN_ATTRIBUTE;
    case G_MARKUP_ERROR_INVALID_CONTENT:
    case G_MARKUP_ERROR_MISSING_ATTRIBUTE: return VELTO_MARKUP_ERROR_BAD_VALUE;
    default: return VELTO_MARKUP_ERROR_INVALID;
    }
}

// GLib's own messages start "Error on line L char C: " (or, for entities,
// "Error on line L: ") with a position in the wrapped text.  Returns the
// rest and fills line and ch (0 when not given); false when the message
// has no such start.
static bool split_glib_message(const char *message, int *line, int *ch, const char **rest)
{
    int skip = 0;
    *ch = 0;
    if (sscanf(message, "Error on line %d char %d: %n", line, ch, &skip) != 2 || skip == 0) {
        skip = 0;
        if (sscanf(message, "Error on line %d: %n", line, &skip) != 1 || skip == 0)
            return false;
    }
    *rest = message + skip;
    return true;
}

// Restates an error of the parser (ours or GLib's) for the caller's text.
static void report_error(GMarkupParseContext *context, GError *e, GError **error)
{
    if (e->domain == VELTO_MARKUP_ERROR) {
        g_propagate_error(error, e);
        return;
    }
    int line, ch;
    const char *rest;
    if (split_glib_message(e->message, &line, &ch, &rest)) {
        if (ch == 0) {
            int ignored;
            caller_position(context, &ignored, &ch);
        } else {
            to_caller_position(line, &ch);
        }
    } else {
        caller_position(context, &line, &ch);
        rest = e->message;
    }
    set_error_at(error, code_from_glib(e), line, ch, rest);
    g_error_free(e);
}

// ------------------------------------------------------------ values

static void emit(Parser &p, VeltoAttribute *attr)
{
    attr->start_index = (guint) p.text.size();
    p.attrs.push_back(attr);
    p.stack.back().attr_end = p.attrs.size();
}

static void emit_scale_level(Parser &p, int level)
{
    Element &e = p.stack.back();
    e.scale_level = std::clamp(level, -max_scale_level, max_scale_level);
    emit(p, velto_attr_scale_new(std::pow(scale_step, e.scale_level) * e.percent_scale));
}

// An explicit size: relative sizes around it no longer apply inside.
static void reset_scale(Parser &p)
{
    Element &e = p.stack.back();
    if (e.scale_level != 0 || e.percent_scale != 1.0) {
        e.percent_scale = 1.0;
        emit_scale_level(p, 0);
    }
}

static void emit_rise(Parser &p, gint64 rise)
{
    Element &e = p.stack.back();
    e.rise = (int) std::clamp<gint64>(rise, G_MININT, G_MAXINT);
    emit(p, velto_attr_rise_new(e.rise));
}

static bool bad_value(Parser &p, GError **error, const char *name, const char *value,
                      const char *expected)
{
    set_error(p.context, error, Fault::BadValue, {value, name, expected});
    return false;
}

// ------------------------------------------------------------ span attributes

// What a span attribute expects, for the message on a value it cannot read.
static std::string expected_values(const AttrInfo &row)
{
    if (row.expected)
        return row.expected;
    char *possible = nullptr;
    velto_parse_enum(row.enum_type(), nullptr, nullptr, FALSE, &possible);
    std::string expected = std::string("one of ") + (possible ? possible : "");
    g_free(possible);
    return expected;
}

static const struct {
    const char *word;
    int level;
} size_keywords[] = {
    {"xx-small", -3}, {"x-small", -2}, {"small", -1},   {"medium", 0},
    {"large", 1},     {"x-large", 2},  {"xx-large", 3},
};

// "N%" with N a positive decimal number.
static bool parse_percent(const char *value, double *out)
{
    size_t n = strlen(value);
    if (n < 2 || value[n - 1] != '%' || !g_ascii_isdigit(value[0]))
        return false;
    std::string number(value, n - 1);
    char *end = nullptr;
    double v = g_ascii_strtod(number.c_str(), &end);
    if (*end || !std::isfinite(v) || v <= 0 || v > 100000)
        return false;
    *out = v / 100;
    return true;
}

// A size relative to the enclosing one: a percentage, a keyword, smaller
// or larger.  False for any other value.
static bool relative_size(Parser &p, const char *value)
{
    double percent;
    if (parse_percent(value, &percent)) {
        Element &e = p.stack.back();
        e.percent_scale = std::clamp(e.percent_scale * percent, 1e-3, 1e3);
        emit_scale_level(p, e.scale_level);
        return true;
    }
    for (const auto &k : size_keywords) {
        if (strcmp(value, k.word) == 0)
            return emit_scale_level(p, k.level), true;
    }
    if (strcmp(value, "smaller") == 0 || strcmp(value, "larger") == 0) {
        int step = value[0] == 's' ? -1 : 1;
        emit_scale_level(p, p.stack.back().scale_level + step);
        return true;
    }
    return false;
}

// Sizes and rises nest: an explicit size ends the relative sizes around
// it, and sub and sup inside a span with a rise move from that rise.
static void emit_span_attr(Parser &p, VeltoAttribute *attr)
{
    if (attr->type == VELTO_ATTR_SIZE ||
        (attr->type == VELTO_ATTR_FONT_DESC &&
         (velto_font_description_get_set_fields(attr->value.font_desc) & VELTO_FONT_MASK_SIZE)))
        reset_scale(p);
    if (attr->type == VELTO_ATTR_RISE)
        p.stack.back().rise = attr->value.integer;
    emit(p, attr);
}

static bool span_attribute(Parser &p, const char *name, const char *value, GError **error)
{
    const AttrInfo *row = attr_from_markup_name(name);
    if (!row) {
        set_error(p.context, error, Fault::UnknownAttribute, {name, "span"});
        return false;
    }
    if (row->type == VELTO_ATTR_SIZE && relative_size(p, value))
        return true;
    MarkupValue v;
    if (!row->parse(*row, value, v))
        return bad_value(p, error, name, value, expected_values(*row).c_str());
    emit_span_attr(p, v.attr);
    if (v.alpha)
        emit(p, v.alpha);
    return true;
}

static bool open_span(Parser &p, const char **names, const char **values, GError **error)
{
    for (int i = 0; names[i]; i++) {
        if (!span_attribute(p, names[i], values[i], error))
            return false;
    }
    return true;
}

// ------------------------------------------------------------ tags

static void relative_scale(Parser &p, int steps)
{
    emit_scale_level(p, p.stack.back().scale_level + steps);
}

static void open_b(Parser &p)
{
    emit(p, velto_attr_weight_new(VELTO_WEIGHT_BOLD));
}
static void open_big(Parser &p)
{
    relative_scale(p, 1);
}
static void open_i(Parser &p)
{
    emit(p, velto_attr_style_new(VELTO_STYLE_ITALIC));
}
static void open_s(Parser &p)
{
    emit(p, velto_attr_strikethrough_new(TRUE));
}
static void open_small(Parser &p)
{
    relative_scale(p, -1);
}
static void open_tt(Parser &p)
{
    emit(p, velto_attr_family_new("Monospace"));
}
static void open_u(Parser &p)
{
    emit(p, velto_attr_underline_new(VELTO_UNDERLINE_SINGLE));
}
static void open_markup(Parser &) {} // a root of the caller's own

static void open_sub(Parser &p)
{
    relative_scale(p, -1);
    emit_rise(p, (gint64) p.stack.back().rise - sub_sup_rise);
}

static void open_sup(Parser &p)
{
    relative_scale(p, -1);
    emit_rise(p, (gint64) p.stack.back().rise + sub_sup_rise);
}

// The tags without attributes.
static const struct {
    const char *name;
    void (*open)(Parser &);
} simple_tags[] = {
    {"b", open_b},     {"big", open_big},       {"i", open_i},         {"s", open_s},
    {"sub", open_sub}, {"sup", open_sup},       {"small", open_small}, {"tt", open_tt},
    {"u", open_u},     {"markup", open_markup},
};

static void start_element(GMarkupParseContext *, const char *name, const char **attr_names,
                          const char **attr_values, gpointer data, GError **error)
{
    auto &p = *(Parser *) data;
    Element e;
    if (!p.stack.empty()) {
        e.scale_level = p.stack.back().scale_level;
        e.percent_scale = p.stack.back().percent_scale;
        e.rise = p.stack.back().rise;
    }
    e.attr_begin = e.attr_end = p.attrs.size();
    bool root = p.stack.empty();
    p.stack.push_back(e);
    if (root)
        return;

    if (strcmp(name, "span") == 0) {
        open_span(p, attr_names, attr_values, error);
        return;
    }
    void (*open)(Parser &) = nullptr;
    for (const auto &t : simple_tags) {
        if (strcmp(name, t.name) == 0)
            open = t.open;
    }
    if (!open) {
        set_error(p.context, error, Fault::UnknownTag, {name});
        return;
    }
    if (attr_names[0]) {
        set_error(p.context, error, Fault::UnknownAttribute, {attr_names[0], name});
        return;
    }
    open(p);
}

static void end_element(GMarkupParseContext *, const char *, gpointer data, GError **)
{
    auto &p = *(Parser *) data;
    const Element &e = p.stack.back();
    for (size_t i = e.attr_begin; i < e.attr_end; i++)
        p.attrs[i]->end_index = (guint) p.text.size();
    p.stack.pop_back();
}

static void underline_accel(Parser &p, const char *ch, size_t len)
{
    auto *attr = velto_attr_underline_new(VELTO_UNDERLINE_LOW);
    attr->start_index = (guint) p.text.size();
    attr->end_index = (guint) (p.text.size() + len);
    // Opened and closed at once, it covers only this character.
    p.attrs.push_back(attr);
    if (!p.accel_char)
        p.accel_char = g_utf8_get_char(ch);
}

static void text(GMarkupParseContext *, const char *text, gsize len, gpointer data, GError **)
{
    auto &p = *(Parser *) data;
    if (!p.accel_marker) {
        p.text.append(text, len);
        return;
    }
    for (const char *c = text; c < text + len;) {
        const char *next = g_utf8_next_char(c);
        bool is_marker = g_utf8_get_char(c) == p.accel_marker;
        if (p.marker_pending) {
            p.marker_pending = false;
            if (!is_marker)
                underline_accel(p, c, next - c);
        } else if (is_marker) {
            p.marker_pending = true;
            c = next;
            continue;
        }
        p.text.append(c, next - c);
        c = next;
    }
}

static const GMarkupParser callbacks = {start_element, end_element, text, nullptr, nullptr};

// Line and character of the first invalid byte, or false when the text is valid UTF-8.
// Also stops at a NUL, which no markup text may hold; *nul tells which.
static bool find_invalid_utf8(const char *s, gsize len, int *line, int *ch, bool *nul)
{
    const char *end;
    if (g_utf8_validate(s, (gssize) len, &end))
        return false;
    *nul = *end == '\0';
    *line = 1;
    *ch = 1;
    for (const char *c = s; c < end; c = g_utf8_next_char(c)) {
        if (*c == '\n')
            (*line)++, *ch = 1;
        else
            (*ch)++;
    }
    return true;
}

static bool unclosed_element(Parser &p, GError **error)
{
    if (p.stack.size() <= 1)
        return false;
    set_error(p.context, error, Fault::NotClosed, {g_markup_parse_context_get_element(p.context)});
    return true;
}

// Whether the text stops inside a tag: its last '<' has no '>' after it.
static bool ends_inside_tag(const char *s, gsize len)
{
    const char *open = g_strrstr_len(s, (gssize) len, "<");
    return open && !memchr(open, '>', len - (gsize) (open - s));
}

// Closes the synthetic root.  GLib reads the caller's trailing text (and
// finds its bad entities) only on our closing tag, so what fails now is
// reported at the end of the caller's text.
static bool close_root(Parser &p, const char *markup, gsize len, GError **error)
{
    int line, ch;
    caller_position(p.context, &line, &ch);
    GError *e = nullptr;
    const char *rest = nullptr;
    int glib_line, glib_ch;
    if (!g_markup_parse_context_parse(p.context, root_close, -1, &e)) {
        if (!ends_inside_tag(markup, len) &&
            split_glib_message(e->message, &glib_line, &glib_ch, &rest))
            set_error_at(error, code_from_glib(e), line, ch, rest);
    } else if (g_markup_parse_context_end_parse(p.context, &e)) {
        return true;
    }
    // Anything else fails because the caller's text stops inside a tag,
    // a comment or a CDATA section.
    if (!rest)
        set_fault_at(error, Fault::UnexpectedEnd, line, ch);
    g_clear_error(&e);
    return false;
}

// Runs the markup through GLib's parser; on failure *error holds our own error.
static bool run_parser(Parser &p, const char *markup, gsize len, GError **error)
{
    GError *e = nullptr;
    if (!g_markup_parse_context_parse(p.context, root_open, -1, &e) ||
        !g_markup_parse_context_parse(p.context, markup, (gssize) len, &e)) {
        report_error(p.context, e, error);
        return false;
    }
    if (unclosed_element(p, error))
        return false;
    return close_root(p, markup, len, error);
}

static VeltoAttrList *build_list(Parser &p)
{
    std::stable_sort(p.attrs.begin(), p.attrs.end(),
                     [](const VeltoAttribute *a, const VeltoAttribute *b) {
                         return a->start_index < b->start_index;
                     });
    VeltoAttrList *list = velto_attr_list_new();
    for (VeltoAttribute *&a : p.attrs) {
        if (a->start_index < a->end_index)
            velto_attr_list_insert(list, a);
        else
            velto_attribute_destroy(a);
        a = nullptr;
    }
    p.attrs.clear();
    return list;
}

} // namespace velto

using namespace velto;

extern "C" {

GQuark velto_markup_error_quark(void)
{
    return g_quark_from_static_string("velto-markup-error-quark");
}

gboolean velto_parse_markup(const char *markup_text, int length, gunichar accel_marker,
                            VeltoAttrList **attr_list, char **text, gunichar *accel_char,
                            GError **error)
{
    g_return_val_if_fail(markup_text != nullptr, FALSE);
    gsize len = length < 0 ? strlen(markup_text) : (gsize) length;
    int line, ch;
    bool nul;
    if (find_invalid_utf8(markup_text, len, &line, &ch, &nul)) {
        set_fault_at(error, nul ? Fault::NulInText : Fault::InvalidUtf8, line, ch);
        return FALSE;
    }

    Parser p;
    p.accel_marker = accel_marker;
    p.context = g_markup_parse_context_new(&callbacks, G_MARKUP_TREAT_CDATA_AS_TEXT, &p, nullptr);
    bool ok = run_parser(p, markup_text, len, error);
    g_markup_parse_context_free(p.context);
    if (!ok)
        return FALSE;

    // A marker at the very end marks nothing: it stays as written.
    if (p.marker_pending) {
        char buf[8];
        p.text.append(buf, g_unichar_to_utf8(accel_marker, buf));
    }
    if (attr_list)
        *attr_list = build_list(p);
    if (text)
        *text = g_strndup(p.text.data(), p.text.size());
    if (accel_char)
        *accel_char = p.accel_char;
    return TRUE;
}

} // extern "C"
