// SPDX-License-Identifier: MIT
/* velto-view: the settings, the command line, the registry functions and
 * the output driver that lays the text out for every backend. */
#include "viewer.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <glib/gprintf.h>

#include <type_traits>

// Both names are macros over viewer_settings, so reading or assigning them touches the settings of
// the calling thread. Code that gives viewer_settings another target changes which text load_text,
// set_input_text and finalize work on.
#define input_text (viewer_settings->input)
#define input_length (viewer_settings->input_length)

/* ------------------------------------------------------------ settings */

void settings_init(Settings *settings)
{
    *settings = Settings();
    // The assignment above has already overwritten the whole structure, so a member not listed
    // below holds its value from Settings(). A new setting whose default differs from that must be
    // added here.
    settings->auto_dir = TRUE;
    settings->ellipsize = VELTO_ELLIPSIZE_NONE;
    settings->wrap = VELTO_WRAP_WORD_CHAR;
    settings->hyphens = VELTO_HYPHENS_MANUAL;
    settings->wrap_strategy = VELTO_WRAP_STRATEGY_GREEDY;
    settings->font = "";
    // make_layout passes a width on when it is above 0, so -1 leaves the layout without a wrapping
    // width.
    settings->width = -1;
    settings->dpi = 96;
    // Unlike the width, a height that is not positive reaches the layout unchanged, so -1 is a
    // real value here and counts as one line in the terms of --height.
    settings->height = -1;
    settings->align = VELTO_ALIGN_LEFT;
    settings->margin_t = settings->margin_r = settings->margin_b = settings->margin_l = 10;
    settings->gravity = VELTO_GRAVITY_SOUTH;
    settings->gravity_hint = VELTO_GRAVITY_HINT_NATURAL;
    settings->hinting = HINT_DEFAULT;
    settings->fg_color = {0, 0, 0};
    // Alpha has 16 bits like the color channels: 65535 is opaque and 0 transparent.
    // parse_rgba_color widens shorter alpha values to this range.
    settings->fg_alpha = 65535;
    settings->bg_color = {65535, 65535, 65535};
    settings->bg_alpha = 65535;
    settings->display = TRUE;
    settings->runs = 1;
}

// Returns the defaults by value so that the global below can be initialized with them before main
// runs and before an option is parsed into it.
static Settings make_default_settings(void)
{
    Settings settings;
    settings_init(&settings);
    return settings;
}

// The option tables hold addresses of members of this object, so those options are stored here
// whichever settings viewer_settings points at.
Settings command_line_settings = make_default_settings();
// Every thread starts with its own pointer to the shared command line settings. A thread that
// needs separate values must point it at another Settings before it uses the option macros or the
// parsing callbacks.
thread_local Settings *viewer_settings = &command_line_settings;
thread_local gboolean viewer_job_thread = FALSE;
// The hook that fail calls in place of ending the process. It receives the allocated message and
// with it the duty to free it, and it must not return, since it is declared so.
void (*viewer_job_fail)(char *message) G_GNUC_NORETURN = NULL;

/* The families of the --font-file faces, in their order, first in every
 * font description (set by load_font_files). */
static GPtrArray *font_file_families = NULL;

/* The version of the module interface this program was built for. */
#define VIEWER_MODULE_VERSION "1.6.0"

/* Prints "<program>: <message>" on standard error and exits with status 1. */
void fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *message = g_strdup_vprintf(format, args);
    va_end(args);

    // With viewer_job_thread set and a hook installed, control leaves here and the message passes
    // to the hook. Otherwise the whole process ends below, whichever thread called, so callers
    // need no code for what follows a failure.
    if (viewer_job_thread && viewer_job_fail)
        viewer_job_fail(message);
    g_printerr("%s: %s\n", g_get_prgname(), message);
    g_free(message);
    exit(1);
}

// Returns 0 or an errno value that suits g_strerror. The ferror test also catches a write that
// failed before this call, even when the flush itself succeeds.
int flush_stream(FILE *stream)
{
    // Cleared so that a value left by some unrelated call is not reported as the reason. If the
    // flush sets none, as with an error that happened earlier, the result is EIO.
    errno = 0;
    if (fflush(stream) == 0 && !ferror(stream))
        return 0;
    return errno ? errno : EIO;
}

// Closes the stream even when an error is passed in, so the stream must not be used afterwards.
// The earlier error wins over one from fclose, because it is nearer to the cause.
int close_stream(FILE *stream, int error)
{
    if (fclose(stream) != 0 && !error)
        error = errno ? errno : EIO;
    return error;
}

// Buffered output can fail as late as the flush, for example on a full disk. Calling this before
// exiting with status 0 turns such a loss into a failure.
void check_standard_output(void)
{
    int error = flush_stream(stdout);
    if (error)
        fail("Cannot write to standard output: %s", g_strerror(error));
}

/* Releases the input text; the last call of the program. */
void finalize(void)
{
    g_free(input_text);
    input_text = NULL;
    input_length = 0;
}

// Compares whole names without regard to ASCII case. The array must not yet hold its closing NULL,
// because every element is compared as a string.
static gboolean has_family(GPtrArray *families, const char *family)
{
    for (guint i = 0; i < families->len; i++)
        if (g_ascii_strcasecmp(static_cast<const char *>(families->pdata[i]), family) == 0)
            return TRUE;
    return FALSE;
}

/* --font with the --font-file families first, each family once: a new
 * description. */
VeltoFontDescription *settings_font_description(void)
{
    VeltoFontDescription *desc = velto_font_description_from_string(opt_font);
    // Without families from font files the description is returned as parsed, and its family list
    // is neither split nor rewritten.
    if (!font_file_families || font_file_families->len == 0)
        return desc;
    // The array borrows its strings from font_file_families and from given and frees none of them.
    // That is why given has to live until the names are joined.
    GPtrArray *families = g_ptr_array_new();
    for (guint i = 0; i < font_file_families->len; i++)
        if (!has_family(families, static_cast<const char *>(font_file_families->pdata[i])))
            g_ptr_array_add(families, font_file_families->pdata[i]);
    char **given = NULL;
    if (velto_font_description_get_set_fields(desc) & VELTO_FONT_MASK_FAMILY)
        given = g_strsplit(velto_font_description_get_family(desc), ",", -1);
    // g_strstrip trims in place, so names compare without the blanks around the commas. With a
    // font file of family Foo and the list "Sans, foo", Foo goes in first, Sans is added, and foo
    // is dropped as a duplicate, which gives "Foo,Sans".
    for (char **f = given; f && *f; f++)
        if (*g_strstrip(*f) && !has_family(families, *f))
            g_ptr_array_add(families, *f);
    // g_strjoinv reads until a NULL element, and a GPtrArray made by g_ptr_array_new does not
    // supply one.
    g_ptr_array_add(families, NULL);
    char *list = g_strjoinv(",", reinterpret_cast<char **>(families->pdata));
    velto_font_description_set_family(desc, list);
    g_free(list);
    g_strfreev(given);
    g_ptr_array_free(families, TRUE);
    return desc;
}

/* "<backend>: <font> (<dpi> dpi)", without a size in waterfall mode: a new text. */
char *get_options_string(void)
{
    VeltoFontDescription *desc = settings_font_description();
    // A waterfall draws the text at a range of sizes, so the one size from --font would describe
    // none of it properly. opt_viewer must be set by now, as its name is read below.
    if (opt_waterfall)
        velto_font_description_unset_fields(desc, VELTO_FONT_MASK_SIZE);
    char *font_name = velto_font_description_to_string(desc);
    char *result =
        g_strdup_printf("%s: %s (%d dpi)", opt_viewer->name, font_name ? font_name : "", opt_dpi);
    g_free(font_name);
    velto_font_description_free(desc);
    return result;
}

/* ------------------------------------------------------------ registry */

/* The ids of the registry joined by "/": a new text, empty without ids. */
char *backends_to_string(void)
{
    GString *list = g_string_new(NULL);
    for (const Viewer *const *v = viewers; *v; v++)
        if ((*v)->id)
            g_string_append_printf(list, "%s/", (*v)->id);
    // Each id was added with a slash after it, so "a/b/" becomes "a/b". The test keeps len - 1
    // from wrapping around when no record has an id.
    if (list->len)
        g_string_truncate(list, list->len - 1);
    return g_string_free(list, FALSE);
}

/* The number of selectable records. */
int backends_get_count(void)
{
    int count = 0;
    for (const Viewer *const *v = viewers; *v; v++)
        if ((*v)->id)
            count++;
    return count;
}

/* The help text of --backend: a new text. */
char *backend_description(void)
{
    int count = backends_get_count();
    const char *first = viewers[0] ? viewers[0]->id : NULL;
    if (count >= 2)
        return g_strdup_printf("Velto backend to use for rendering (default: %s)", first);
    if (count == 1)
        return g_strdup_printf("Velto backend to use for rendering (only available: %s)", first);
    return g_strdup("Velto backend to use for rendering (no backends found!)");
}

/* Selects the record whose id matches value, ignoring ASCII case. */
gboolean parse_backend(const char *option_name, const char *value, gpointer data, GError **error)
{
    // Records without an id are passed over, so they cannot be selected by name. When nothing
    // matches, opt_viewer keeps its value and the error lists the ids that would have worked.
    for (const Viewer *const *v = viewers; *v; v++) {
        if ((*v)->id && g_ascii_strcasecmp(value, (*v)->id) == 0) {
            opt_viewer = *v;
            return TRUE;
        }
    }
    char *backends = backends_to_string();
    g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                "Available --backend options are: %s", backends);
    g_free(backends);
    return FALSE;
}

/* ------------------------------------------------------------ callbacks */

/* The callback of an enumerated option: a nick of the enumeration of
 * get_type, stored in member of this thread's settings. */
template <auto member, GType (*get_type)(void)>
static gboolean parse_enum_option(const char *option_name, const char *value, gpointer data,
                                  GError **error)
{
    int parsed = 0;
    char *possible = NULL;
    gboolean ok = velto_parse_enum(get_type(), value, &parsed, FALSE, &possible);
    if (!ok && error)
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for %s must be one of %s", option_name, possible ? possible : "");
    g_free(possible);
    // The setting is written after a successful parse, so a refused value leaves it as it was. The
    // expression in decltype yields a reference type, which has to be stripped to get the
    // enumeration to cast to.
    if (ok) {
        using Enum = std::remove_reference_t<decltype(viewer_settings->*member)>;
        viewer_settings->*member = static_cast<Enum>(parsed);
    }
    return ok;
}

// The names are compared exactly, so "Full" is refused, unlike a backend id, where ASCII case does
// not matter.
static gboolean parse_hinting(const char *option_name, const char *value, gpointer data,
                              GError **error)
{
    if (strcmp(value, "none") == 0)
        opt_hinting = HINT_NONE;
    else if (strcmp(value, "auto") == 0)
        opt_hinting = HINT_AUTO;
    else if (strcmp(value, "full") == 0)
        opt_hinting = HINT_FULL;
    else {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for --hinting must be one of none/auto/full");
        return FALSE;
    }
    return TRUE;
}

/* Repeats the bits of a bits-wide value until it fills 16 bits. */
static guint16 widen_alpha(guint32 alpha, int bits)
{
    // The value is moved to the top of the 16 bits and then copied downwards, doubling the filled
    // width each time. The single digit 8 becomes 0x8000, then 0x8800, then 0x8888, and the two
    // digits 80 become 0x8080. This works for the widths 4, 8 and 16 that the caller passes, and a
    // full value stays full: f gives 0xffff.
    alpha <<= 16 - bits;
    for (; bits < 16; bits *= 2)
        alpha |= alpha >> bits;
    return (guint16) alpha;
}

static gboolean parse_rgba_color(VeltoColor *color, guint16 *alpha, const char *option_name,
                                 const char *value, gpointer data, GError **error)
{
    size_t length = strlen(value);
    gboolean ok;
    if (value[0] == '#' && (length == 5 || length == 9 || length == 17)) {
        // Four channels of d hex digits make 4 * d digits, and one channel has 4 * d bits, so the
        // digit count is also the number of bits per channel. For "#ff000080" the length is 9,
        // bits is 8 and digits is 2.
        int bits = (int) length - 1;
        int digits = bits / 4;
        char buffer[32];
        // The longest form accepted above has 17 characters, which fits the buffer with its
        // terminator. A copy is needed because the alpha digits are cut off below and value is
        // const.
        g_strlcpy(buffer, value, sizeof buffer);
        unsigned int parsed = 0;
        int scanned = sscanf(buffer + length - digits, "%x", &parsed);
        // The cut has to follow the scan, which reads the digits it removes. "#ff000080" has given
        // 0x80 by now and becomes "#ff0000", a form without alpha that is left to
        // velto_color_parse.
        buffer[length - digits] = '\0';
        ok = scanned == 1;
        if (ok) {
            *alpha = widen_alpha(parsed, bits);
            ok = velto_color_parse(color, buffer);
        }
    } else {
        *alpha = 65535;
        // A color without alpha digits also sets alpha to opaque, so a later "red" replaces both
        // the color and the transparency of an earlier "#ff000080".
        ok = velto_color_parse(color, value);
    }
    if (!ok && error)
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for %s must be a color name like red, or CSS-style "
                    "#rrggbb / #rrggbbaa",
                    option_name);
    return ok;
}

/* The callback of a color option: stored in the color and alpha members
 * of this thread's settings.  An option with a given member (the
 * background) marks it, given or not, and also takes "transparent". */
template <VeltoColor Settings::*color, guint16 Settings::*alpha, gboolean Settings::*given>
static gboolean parse_color_option(const char *option_name, const char *value, gpointer data,
                                   GError **error)
{
    // For the foreground, given is nullptr and this block is left out at compile time, so
    // "transparent" goes on to the color parser there like any other name.
    if constexpr (given != nullptr) {
        viewer_settings->*given = TRUE;
        if (strcmp(value, "transparent") == 0) {
            // The background color itself stays as it was; an alpha of 0 is what makes it
            // transparent.
            viewer_settings->*alpha = 0;
            return TRUE;
        }
    }
    return parse_rgba_color(&(viewer_settings->*color), &(viewer_settings->*alpha), option_name,
                            value, data, error);
}

static gboolean parse_margin(const char *option_name, const char *value, gpointer data,
                             GError **error)
{
    opt_margin_set = TRUE;
    /* A blank argument scans as end of input (EOF); it is refused like one
     * that does not start with a number. */
    switch (
        sscanf(value, "%d %d %d %d", &opt_margin_t, &opt_margin_r, &opt_margin_b, &opt_margin_l)) {
    // The number of values scanned picks the entry point, and each case fills one missing side
    // before falling into the next. "5" gives 5 on all sides, "5 20" gives 5 20 5 20, and "1 2 3"
    // gives 1 2 3 2 as top, right, bottom and left. The order matters: the right side must be
    // filled before the left one copies it.
    case 1: opt_margin_r = opt_margin_t; G_GNUC_FALLTHROUGH;
    case 2: opt_margin_b = opt_margin_t; G_GNUC_FALLTHROUGH;
    case 3: opt_margin_l = opt_margin_r; G_GNUC_FALLTHROUGH;
    case 4: return TRUE;
    default:
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for --margin must be one to four space-separated numbers");
        return FALSE;
    }
}

/* The same settings that markup's font_features accepts. */
static gboolean parse_features(const char *option_name, const char *value, gpointer data,
                               GError **error)
{
    // The markup parser serves as the validator, and its results are discarded. Escaping matters
    // because a quote or an angle bracket in the argument would otherwise end the attribute and
    // change the markup that is tested.
    char *markup = g_markup_printf_escaped("<span font_features=\"%s\">x</span>", value);
    gboolean ok = velto_parse_markup(markup, -1, 0, NULL, NULL, NULL, NULL);
    g_free(markup);
    if (!ok) {
        g_set_error(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE,
                    "Argument for %s must be OpenType feature settings separated by commas, "
                    "such as smcp, -liga, liga=0 or cv01=2",
                    option_name);
        return FALSE;
    }
    // The setting gets its own copy of the bare argument, not of the markup around it; make_layout
    // later turns it into an attribute for the whole text.
    opt_features = g_strdup(value);
    return TRUE;
}

static gboolean show_version(const char *option_name, const char *value, gpointer data,
                             GError **error)
{
    g_printf("%s (%s) %s\n", g_get_prgname(), "velto", VIEWER_VELTO_VERSION_STRING);
    g_printf("\nVelto module interface version: %s\n", VIEWER_MODULE_VERSION);
    // Compares the version the program was compiled against with that of the library loaded at run
    // time, which can differ with a shared library.
    if (velto_version() != VIEWER_VELTO_VERSION) {
        const char *linked = velto_version_string();
        g_printf("Linked Velto library has a different version: %s\n", linked ? linked : "");
    }
    // exit(0) would flush the text too but could not report a failure, so the check comes first
    // and ends the program with status 1 if the text was lost.
    check_standard_output();
    exit(0);
}

/* ------------------------------------------------------------ options */

#define CALLBACK_ARG(func) ((gpointer) (GOptionArgFunc) (func))
/* The callback of an enumerated setting of that enumeration's type. */
#define ENUM_OPTION(member, get_type)                                                              \
    ((gpointer) (GOptionArgFunc) parse_enum_option<&Settings::member, get_type>)
/* The callback of a color setting; given as parse_color_option takes it. */
#define COLOR_OPTION(color, alpha, given)                                                          \
    ((gpointer) (GOptionArgFunc) parse_color_option<&Settings::color, &Settings::alpha, given>)

// Entries with an address store straight into command_line_settings, while the callback entries
// store through viewer_settings; for the command line both must be the same object. Reversed
// entries store FALSE when given, which is why auto_dir and display start as TRUE. The table has
// no terminating entry, and the texts of "backend" are still NULL here; run_option_parser supplies
// both in its copy.
static const GOptionEntry option_template[] = {
    {"no-auto-dir", 0, G_OPTION_FLAG_REVERSE, G_OPTION_ARG_NONE, &command_line_settings.auto_dir,
     "No layout direction according to contents", NULL},
    {"backend", 0, 0, G_OPTION_ARG_CALLBACK, CALLBACK_ARG(parse_backend), NULL, NULL},
    {"background", 0, 0, G_OPTION_ARG_CALLBACK, COLOR_OPTION(bg_color, bg_alpha, &Settings::bg_set),
     "Set the background color", "red/#rrggbb/#rrggbbaa/transparent"},
    {"no-display", 'q', G_OPTION_FLAG_REVERSE, G_OPTION_ARG_NONE, &command_line_settings.display,
     "Do not display (just write to file or whatever)", NULL},
    {"dpi", 0, 0, G_OPTION_ARG_INT, &command_line_settings.dpi, "Set the resolution", "number"},
    {"align", 0, 0, G_OPTION_ARG_CALLBACK, ENUM_OPTION(align, velto_alignment_get_type),
     "Text alignment", "left/center/right"},
    {"ellipsize", 0, 0, G_OPTION_ARG_CALLBACK,
     ENUM_OPTION(ellipsize, velto_ellipsize_mode_get_type), "Ellipsization mode",
     "start/middle/end"},
    {"font", 0, 0, G_OPTION_ARG_STRING, &command_line_settings.font, "Set the font description",
     "description"},
    {"foreground", 0, 0, G_OPTION_ARG_CALLBACK, COLOR_OPTION(fg_color, fg_alpha, nullptr),
     "Set the text color", "red/#rrggbb/#rrggbbaa"},
    {"gravity", 0, 0, G_OPTION_ARG_CALLBACK, ENUM_OPTION(gravity, velto_gravity_get_type),
     "Base gravity: glyph rotation", "south/east/north/west/auto"},
    {"gravity-hint", 0, 0, G_OPTION_ARG_CALLBACK,
     ENUM_OPTION(gravity_hint, velto_gravity_hint_get_type), "Gravity hint", "natural/strong/line"},
    {"header", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.header,
     "Display the options in the output", NULL},
    {"height", 0, 0, G_OPTION_ARG_INT, &command_line_settings.height,
     "Height in points (positive) or number of lines (negative) for ellipsizing",
     "+points/-numlines"},
    {"hinting", 0, 0, G_OPTION_ARG_CALLBACK, CALLBACK_ARG(parse_hinting), "Hinting style",
     "none/auto/full"},
    {"indent", 0, 0, G_OPTION_ARG_INT, &command_line_settings.indent,
     "Width in points to indent paragraphs", "points"},
    {"justify", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.justify,
     "Align paragraph lines to be justified", NULL},
    {"language", 0, 0, G_OPTION_ARG_STRING, &command_line_settings.language,
     "Language to use for font selection", "en_US/etc"},
    {"margin", 0, 0, G_OPTION_ARG_CALLBACK, CALLBACK_ARG(parse_margin),
     "Set the margin on the output in pixels", "CSS-style numbers in pixels"},
    {"markup", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.markup,
     "Interpret text as Velto markup", NULL},
    {"output", 'o', 0, G_OPTION_ARG_STRING, &command_line_settings.output,
     "Save rendered image to output file", "file"},
    {"page-numbers", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.page_numbers,
     "Number the pages \"N / M\" in the bottom margin", NULL},
    {"page-size", 0, 0, G_OPTION_ARG_CALLBACK, CALLBACK_ARG(parse_page_size),
     "Write PDF or PostScript as pages of this size", "a3/a4/a5/letter/legal/WxH[pt|mm|in]"},
    {"veltorc", 0, 0, G_OPTION_ARG_STRING, &command_line_settings.veltorc,
     "veltorc file to use (default is ./veltorc)", "file"},
    {"pixels", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.pixels,
     "Use pixel units instead of points (sets dpi to 72)", NULL},
    {"rtl", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.rtl,
     "Set base direction to right-to-left", NULL},
    {"rotate", 0, 0, G_OPTION_ARG_DOUBLE, &command_line_settings.rotate,
     "Angle at which to rotate results", "degrees"},
    {"runs", 'n', 0, G_OPTION_ARG_INT, &command_line_settings.runs,
     "Run Velto layout engine this many times", "integer"},
    {"single-par", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.single_par,
     "Enable single-paragraph mode", NULL},
    {"text", 't', 0, G_OPTION_ARG_STRING, &command_line_settings.text,
     "Text to display (instead of a file)", "string"},
    {"version", 0, G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK, CALLBACK_ARG(show_version),
     "Show version numbers", NULL},
    {"waterfall", 0, 0, G_OPTION_ARG_NONE, &command_line_settings.waterfall,
     "Create a waterfall display", NULL},
    {"width", 'w', 0, G_OPTION_ARG_INT, &command_line_settings.width,
     "Width in points to which to wrap lines or ellipsize", "points"},
    {"wrap", 0, 0, G_OPTION_ARG_CALLBACK, ENUM_OPTION(wrap, velto_wrap_mode_get_type),
     "Text wrapping mode (needs a width to be set)", "word/char/word-char"},
    {"hyphens", 0, 0, G_OPTION_ARG_CALLBACK, ENUM_OPTION(hyphens, velto_hyphens_get_type),
     "Where words break with hyphens: none, soft hyphens only, or also by dictionary",
     "none/manual/auto"},
    {"wrap-strategy", 0, 0, G_OPTION_ARG_CALLBACK,
     ENUM_OPTION(wrap_strategy, velto_wrap_strategy_get_type),
     "How wrapped lines are chosen: each in turn, for the whole paragraph, or evened out",
     "greedy/optimal/balanced"},
};

// Unlike option_template this table ends with a NULL entry, because it is handed to GLib directly
// instead of through a copy.
static const GOptionEntry font_testing_entries[] = {
    {"font-file", 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &command_line_settings.font_files,
     "Use a font file, its family first (repeatable; INDEX: a face of a collection)",
     "PATH[:INDEX]"},
    {"features", 0, 0, G_OPTION_ARG_CALLBACK, CALLBACK_ARG(parse_features),
     "OpenType features for the whole text", "liga,-kern,ss01,cv01=2"},
    {"line-spacing", 0, 0, G_OPTION_ARG_DOUBLE, &command_line_settings.line_spacing,
     "Distance between baselines as a factor of the line height", "factor"},
    {"spacing", 0, 0, G_OPTION_ARG_INT, &command_line_settings.spacing,
     "Space in points added between lines", "points"},
    {NULL},
};

// Gives other code both tables with their entry counts. The count of the font table leaves out its
// terminator, while the main table has none to leave out. The arrays are static, so the caller
// must not free them.
const GOptionEntry *settings_option_entries(size_t *n_main, const GOptionEntry **fonts,
                                            size_t *n_fonts)
{
    *n_main = G_N_ELEMENTS(option_template);
    *fonts = font_testing_entries;
    *n_fonts = G_N_ELEMENTS(font_testing_entries) - 1;
    return option_template;
}

/* GLib prints --help through g_print and then exits with status 0: a help
 * text that did not arrive must not pass for success. */
static void print_to_standard_output(const char *string)
{
    /* A text longer than the stream's buffer fails inside fputs: its errno
     * is the reason, which the flush that follows no longer sees. */
    errno = 0;
    if (fputs(string, stdout) == EOF && errno)
        fail("Cannot write to standard output: %s", g_strerror(errno));
    // A text shorter than the buffer has not reached its destination yet, so fputs succeeding
    // proves little. The flush brings a write error out while the exit status can still show it.
    check_standard_output();
}

/* Parses the command line into the settings; ends the program on an error. */
static void run_option_parser(int *argc, char ***argv)
{
    char *backends = backends_to_string();
    char *description = backend_description();

    // The copy is writable, which the template is not, and its one extra element stays zeroed to
    // mark the end of the list for GLib.
    GOptionEntry entries[G_N_ELEMENTS(option_template) + 1] = {};
    for (size_t i = 0; i < G_N_ELEMENTS(option_template); i++) {
        entries[i] = option_template[i];
        if (strcmp(entries[i].long_name, "backend") == 0) {
            // With fewer than two selectable backends there is nothing to choose, so the option is
            // left out of --help. It is still parsed when given.
            entries[i].flags = backends_get_count() < 2 ? G_OPTION_FLAG_HIDDEN : 0;
            entries[i].description = description;
            entries[i].arg_description = backends;
        }
    }

    GOptionContext *context = g_option_context_new("- FILE");
    g_option_context_add_main_entries(context, entries, NULL);
    // Records without an id are included, so their options are accepted although --backend cannot
    // name them. Adding a group to the context hands over its ownership, so the groups are not
    // freed here.
    for (const Viewer *const *v = viewers; *v; v++) {
        if (!(*v)->get_option_group)
            continue;
        GOptionGroup *group = (*v)->get_option_group(*v);
        if (group)
            g_option_context_add_group(context, group);
    }
    GOptionGroup *fonts = g_option_group_new(
        "fonts", "Font testing options:", "Options for testing fonts", NULL, NULL);
    g_option_group_add_entries(fonts, font_testing_entries);
    g_option_context_add_group(context, fonts);
    g_option_context_add_group(context, batch_option_group());

    // Has to be in place before parsing, because --help prints and exits from inside
    // g_option_context_parse. The previous handler returns once parsing has succeeded.
    GPrintFunc previous_print = g_set_print_handler(print_to_standard_output);
    GError *error = NULL;
    // GLib removes the options it recognizes from argc and argv. What parse_options counts
    // afterwards is the program name and the file arguments.
    if (!g_option_context_parse(context, argc, argv, &error)) {
        if (error)
            fail("%s", error->message);
        fail("Option parse error");
    }
    g_set_print_handler(previous_print);

    g_option_context_free(context);
    // The "backend" entry points at these two strings without owning them, so they are freed after
    // the context that uses them.
    g_free(backends);
    g_free(description);
}

/* All of standard input ("-" as the file): a new text. */
static char *read_standard_input(gsize *length)
{
    GString *input = g_string_new(NULL);
    char buffer[65536];
    for (;;) {
        // A read may deliver less than the buffer holds, as from a pipe, so the loop ends at a
        // result of 0 and not at a short count. A call interrupted by a signal is repeated instead
        // of being taken for an error.
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0)
            g_string_append_len(input, buffer, n);
        else if (n == 0)
            break;
        else if (errno != EINTR)
            fail("Cannot read standard input: %s", g_strerror(errno));
    }
    *length = input->len;
    // The characters are kept and only the GString wrapper is freed. A GString keeps a zero byte
    // behind its text, which load_text relies on when it writes at the index length.
    return g_string_free(input, FALSE);
}

// Takes --text first, then "-" for standard input, then a file name. argv[1] is read without a
// test because parse_options has already made sure of one file argument when --text is absent.
static void load_text(int argc, char **argv)
{
    gsize length;
    if (opt_text) {
        input_text = g_strdup(opt_text);
        length = strlen(input_text);
    } else if (strcmp(argv[1], "-") == 0) {
        input_text = read_standard_input(&length);
    } else {
        GError *error = NULL;
        if (!g_file_get_contents(argv[1], &input_text, &length, &error))
            fail("%s\n", error->message);
    }

    // One line end is removed, whether LF or CRLF, so that a text file's last newline does not add
    // an empty line. "a\r\n" shrinks from 3 to 2 and then to 1, and "a\n\n" keeps its first
    // newline. A lone final CR goes as well.
    if (length && input_text[length - 1] == '\n')
        length--;
    if (length && input_text[length - 1] == '\r')
        length--;
    /* The layout takes an int length. */
    if (length > G_MAXINT)
        fail("The input text is too large");
    // Each of the three sources has a zero byte after its text and length has not grown since, so
    // this index lies within the buffer. The cast that follows depends on the limit check above.
    input_text[length] = '\0';
    input_length = (int) length;
}

// Returns FALSE in every case so that a check can end with "return refuse(...)". The message is
// formatted first and stored as a literal, so percent signs from user text in it are not read as a
// format again.
gboolean refuse(GError **error, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *message = g_strdup_vprintf(format, args);
    va_end(args);
    g_set_error_literal(error, G_OPTION_ERROR, G_OPTION_ERROR_BAD_VALUE, message);
    g_free(message);
    return FALSE;
}

gboolean check_setting_values(GError **error)
{
    // Comes before the check of the resolution, so --pixels overrides whatever --dpi said, even a
    // bad value. At 72 dpi, convert_points turns 1 into (73728 + 36) / 72 = 1024 units, which is
    // one pixel.
    if (opt_pixels)
        opt_dpi = 72;
    /* Every size is scaled by the resolution, and the font maps refuse one
     * that is not positive: the output would silently come out at theirs. */
    if (opt_dpi <= 0)
        return refuse(error, "Argument for --dpi must be a positive number");
    /* GLib reads "nan" and "inf" as numbers; no page turns by them. */
    if (!isfinite(opt_rotate))
        return refuse(error, "Argument for --rotate must be a finite number");
    // Written as a negated range so that both signs of infinity and NaN are refused. 0 passes and
    // means that no factor was set, since make_layout applies values above 0.
    if (!(isfinite(opt_line_spacing) && opt_line_spacing >= 0.0))
        return refuse(error, "Argument for --line-spacing must be a factor of 0 or more");
    if (opt_boxes && !boxes_format_known(opt_boxes))
        return refuse(error, "Argument for --boxes must be a file name ending in .json or .box");
    return TRUE;
}

// Plain text passes unseen. Markup is parsed for its errors alone, with no results requested, so
// that a mistake is reported before a layout is made. The text must have been loaded, as this
// reads the current input.
gboolean check_input_text(GError **error)
{
    if (!opt_markup)
        return TRUE;
    GError *markup_error = NULL;
    if (velto_parse_markup(input_text, input_length, 0, NULL, NULL, NULL, &markup_error))
        return TRUE;
    refuse(error, "Cannot parse input as markup: %s", markup_error ? markup_error->message : "");
    g_clear_error(&markup_error);
    return FALSE;
}

// Sets the text from memory, trimming one line end as load_text does but returning an error
// instead of ending the program. The old text is freed first, so value must not point into it. A
// refused text leaves the input NULL with length 0.
gboolean set_input_text(const char *value, gsize length, GError **error)
{
    g_free(input_text);
    input_text = NULL;
    input_length = 0;
    if (length && value[length - 1] == '\n')
        length--;
    if (length && value[length - 1] == '\r')
        length--;
    /* The layout takes an int length. */
    if (length > G_MAXINT)
        return refuse(error, "The input text is too large");
    // The extra byte holds the terminator and also gives an empty text a buffer of its own, so
    // input_text is not NULL after success. Copying by length keeps zero bytes inside the text.
    input_text = (char *) g_malloc(length + 1);
    memcpy(input_text, value, length);
    input_text[length] = '\0';
    input_length = (int) length;
    return TRUE;
}

/* Fills the settings and loads the input text; every failure ends the program. */
void parse_options(int argc, char *argv[])
{
    run_option_parser(&argc, &argv);

    GError *error = NULL;
    if (!check_setting_values(&error))
        fail("%s", error->message);

    // A batch stops here: no backend is chosen, no input text is loaded and VELTO_RC_FILE is not
    // set by this function. argc goes along so that leftover file arguments can be judged there.
    if (opt_batch) {
        check_batch_options(argc);
        return;
    }

    // After option parsing argc counts the program name too, so 1 means no file and 2 means one.
    // Exactly one source of text is accepted: --text alone or a single file.
    if ((opt_text && argc != 1) || (!opt_text && argc != 2)) {
        if (opt_text)
            fail("When specifying --text, no file should be given");
        g_printerr("Usage: %s [OPTION...] FILE\n", g_get_prgname());
        exit(1);
    }

    // The registry's order decides the default: its first record is taken when --backend was not
    // given, which matches the default named in the help text.
    if (!opt_viewer) {
        opt_viewer = viewers[0];
        if (!opt_viewer)
            fail("No viewer backend found");
    }

    if (!check_page_options(&error))
        fail("%s", error->message);

    load_text(argc, argv);

    if (!check_input_text(&error))
        fail("%s", error->message);

    // A veltorc in the current directory is used when the option is absent. Either one replaces a
    // VELTO_RC_FILE already in the environment; without both, that variable is left alone.
    if (!opt_veltorc && g_file_test("./veltorc", G_FILE_TEST_IS_REGULAR))
        opt_veltorc = "./veltorc";
    if (opt_veltorc)
        g_setenv("VELTO_RC_FILE", opt_veltorc, TRUE);
}

/* ---------------------------------------------------------------- fonts */

/* "PATH:INDEX" when the text after the last colon is a face number and
 * the whole text names no file; else all of it is the path. */
static char *split_font_file(const char *value, int *index)
{
    const char *colon = strrchr(value, ':');
    guint64 number = 0;
    *index = 0;
    // "fonts.ttc:2" gives the path "fonts.ttc" and index 2, unless a file of that full name
    // exists. The number must run to the end of the string, so "fonts.ttc:2x" stays a path, and
    // the upper limit makes it fit the int. Both returns hand out a new string.
    if (colon && g_ascii_isdigit(colon[1]) && !g_file_test(value, G_FILE_TEST_EXISTS) &&
        g_ascii_string_to_unsigned(colon + 1, 10, 0, G_MAXINT, &number, NULL)) {
        *index = (int) number;
        return g_strndup(value, colon - value);
    }
    return g_strdup(value);
}

void load_font_files(VeltoFontMap *fontmap)
{
    /* A batch loads the files into each of its font maps: their families
     * are taken from the first. */
    gboolean known = font_file_families != NULL;
    // Created even when no --font-file was given, so that its existence marks the first call as
    // done. Later calls still add the files to their font map but leave the list unchanged.
    if (!font_file_families)
        font_file_families = g_ptr_array_new();
    for (char **value = opt_font_files; value && *value; value++) {
        int index;
        char *path = split_font_file(*value, &index);
        char *family = NULL;
        GError *error = NULL;
        if (!velto_font_map_add_font_file(fontmap, path, index, &family, &error))
            fail("%s", error->message);
        // The array takes over the family name from the first load. On later loads the name is a
        // repetition and is freed.
        if (family && !known)
            g_ptr_array_add(font_file_families, family);
        else
            g_free(family);
        g_free(path);
    }
}

/* The language of --language, else the default one. */
VeltoLanguage *settings_language(void)
{
    return opt_language ? velto_language_from_string(opt_language) : velto_language_get_default();
}

/* A family that no font has is drawn in another: say which, once per
 * family.  desc is the description the family list came from; the
 * settings' font fills in what it leaves unset. */
static void warn_of_missing_families_in(VeltoFontMap *fontmap, const char *family_list,
                                        const VeltoFontDescription *desc, GHashTable *warned)
{
    // Names are trimmed and empty ones skipped, so a stray comma causes no warning. The warned
    // table spans all calls for one font map and compares exactly, so two spellings that differ in
    // case count as two families.
    char **families = g_strsplit(family_list, ",", -1);
    VeltoLanguage *language = settings_language();
    char *used = NULL;
    for (char **f = families; *f; f++) {
        g_strstrip(*f);
        if (!**f || velto_font_map_has_family(fontmap, *f) ||
            g_hash_table_contains(warned, *f))
            continue;
        g_hash_table_add(warned, g_strdup(*f));
        // The replacement is worked out for the first missing name and reused for the rest of this
        // list, as all of them share one description. A list without missing names costs no
        // matching.
        if (!used) {
            VeltoFontDescription *merged = settings_font_description();
            // The TRUE lets fields set in desc replace those of the settings' font, so the match
            // sees what the markup asked for and falls back to --font for the rest.
            if (desc)
                velto_font_description_merge(merged, desc, TRUE);
            used = velto_font_map_match_family(fontmap, merged, language);
            velto_font_description_free(merged);
        }
        g_printerr("%s: warning: no font family \"%s\"; using \"%s\"\n", g_get_prgname(), *f,
                   used ? used : "");
    }
    g_free(used);
    g_strfreev(families);
}

/* The families of --font, then those the markup names (span font and
 * font_family); markup that does not parse is reported when it is laid
 * out. */
static void warn_of_missing_families(VeltoFontMap *fontmap)
{
    GHashTable *warned = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, NULL);
    // Looks at --font as the user wrote it, without the font file families that
    // settings_font_description would put in front.
    VeltoFontDescription *given = velto_font_description_from_string(opt_font);
    if (velto_font_description_get_set_fields(given) & VELTO_FONT_MASK_FAMILY)
        warn_of_missing_families_in(fontmap, velto_font_description_get_family(given), NULL,
                                    warned);
    velto_font_description_free(given);

    VeltoAttrList *attrs = NULL;
    if (opt_markup && input_text &&
        velto_parse_markup(input_text, input_length, 0, &attrs, NULL, NULL, NULL) && attrs) {
        guint n = 0;
        const VeltoAttribute *const *list = velto_attr_list_get_attributes(attrs, &n);
        for (guint i = 0; i < n; i++) {
            const VeltoAttribute *attr = list[i];
            if (attr->type == VELTO_ATTR_FAMILY && attr->value.string) {
                // A family attribute carries a name and nothing else, so it is wrapped in a
                // description with just that field set. The merge then takes the style and weight
                // from the settings' font.
                VeltoFontDescription *desc = velto_font_description_new();
                velto_font_description_set_family(desc, attr->value.string);
                warn_of_missing_families_in(fontmap, attr->value.string, desc, warned);
                velto_font_description_free(desc);
            } else if (attr->type == VELTO_ATTR_FONT_DESC && attr->value.font_desc &&
                       (velto_font_description_get_set_fields(attr->value.font_desc) &
                        VELTO_FONT_MASK_FAMILY)) {
                warn_of_missing_families_in(
                    fontmap, velto_font_description_get_family(attr->value.font_desc),
                    attr->value.font_desc, warned);
            }
        }
    }
    // The attribute values read above belong to this list, so it is released after the loop. It
    // stays NULL for plain text.
    if (attrs)
        velto_attr_list_unref(attrs);
    g_hash_table_destroy(warned);
}

/* Adds the --font-file fonts to the context's font map and warns of the
 * families of --font and of the markup that no font has. */
void prepare_fonts(VeltoContext *context)
{
    VeltoFontMap *fontmap = velto_context_get_font_map(context);
    // Loading comes first, otherwise a family supplied by --font-file would be reported as
    // missing.
    load_font_files(fontmap);
    warn_of_missing_families(fontmap);
}

/* -------------------------------------------------------- output driver */

int units_to_pixels(int units)
{
    // One pixel is 1024 units, and adding half of that rounds to the nearest, halves upwards: 1535
    // gives 1 and 1536 gives 2. The unset size -1 gives (511 >> 10) = 0, which output_body relies
    // on.
    return (units + 512) >> 10;
}

/* Points at opt_dpi to layout units, rounded as (v * dpi * 1024 + 36) / 72
 * in 64 bits; only a result outside the int range is refused, with the
 * limit in the message. */
int convert_points(int value, const char *option_name)
{
    // At 96 dpi the scale is 98304, so 10 points give (983040 + 36) / 72 = 13653 units. The
    // resolution must be positive, as check_setting_values ensures, because the limits below
    // divide by the scale and take the sign of the result from value.
    gint64 scale = (gint64) opt_dpi * VELTO_SCALE, product;
    // A large value with a large resolution can exceed even 64 bits. The product is a multiple of
    // 1024, at most 2^63 - 1024 without overflow, so adding 36 to it cannot overflow. After an
    // overflow units is a mere 0, and the sign of value decides which limit is reported.
    gboolean overflow = __builtin_mul_overflow((gint64) value, scale, &product);
    gint64 units = overflow ? 0 : (product + 36) / 72;
    if (value > 0 && (overflow || units > G_MAXINT)) {
        /* The largest v with v * scale + 36 < (G_MAXINT + 1) * 72. */
        gint64 most = (((gint64) G_MAXINT + 1) * 72 - 37) / scale;
        // At 96 dpi the limit comes to 1572863 points. One point more would give 2147483648 units,
        // one past the largest int.
        fail("%s value is too large: at most %" G_GINT64_FORMAT " points at %d dpi", option_name,
             most, opt_dpi);
    }
    if (value < 0 && (overflow || units < G_MININT)) {
        /* The smallest v with v * scale + 36 > (G_MININT - 1) * 72, the
         * division truncating toward zero. */
        gint64 below = ((gint64) G_MAXINT + 2) * 72 + 36;
        // Adding scale - 1 makes the division round up, which finds the first magnitude that is
        // out of range; one step back is the last that fits. At 96 dpi that magnitude is 1572865,
        // so the limit is -1572864.
        gint64 least = 1 - (below + scale - 1) / scale;
        fail("%s value is too small: at least %" G_GINT64_FORMAT " points at %d dpi", option_name,
             least, opt_dpi);
    }
    return (int) units;
}

/* The output's size and positions are sums of settings and extents;
 * margins are the user's to choose, so a sum may not fit. */
int add_pixels(int a, int b)
{
    int sum;
    if (__builtin_add_overflow(a, b, &sum))
        fail("The output is too large");
    return sum;
}

static int offset_to_pixels(int base, double offset)
{
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. The negated form also refuses NaN. The cast drops the fraction: 10 + 2.7 gives
    // 12.
    double sum = base + offset;
    if (!(sum >= G_MININT && sum <= G_MAXINT))
        fail("The output is too large");
    return (int) sum;
}

/* length -1: layout_text is NUL-terminated. */
VeltoLayout *make_layout(VeltoContext *context, const char *layout_text, int length, double size)
{
    // Builds a layout from the settings, for the body and for the header alike; the caller owns
    // the reference. The context's base direction must already be set, since the alignment below
    // depends on it.
    VeltoLayout *layout = velto_layout_new(context);
    if (opt_markup)
        velto_layout_set_markup(layout, layout_text, length);
    else
        velto_layout_set_text(layout, layout_text, length);

    velto_layout_set_auto_dir(layout, opt_auto_dir);
    velto_layout_set_ellipsize(layout, opt_ellipsize);
    velto_layout_set_justify(layout, opt_justify);
    velto_layout_set_single_paragraph_mode(layout, opt_single_par);
    velto_layout_set_wrap(layout, opt_wrap);
    // Has to follow the setting of text or markup, because it extends the attributes that the
    // markup produced. They are copied and set anew, and a text without attributes starts from an
    // empty list.
    if (opt_features) {
        /* Under the markup's own: a span's setting of a feature wins. */
        VeltoAttrList *attrs = velto_attr_list_copy(velto_layout_get_attributes(layout));
        if (!attrs)
            attrs = velto_attr_list_new();
        velto_attr_list_insert_before(attrs, velto_attr_font_features_new(opt_features));
        velto_layout_set_attributes(layout, attrs);
        velto_attr_list_unref(attrs);
    }
    if (opt_line_spacing > 0.0)
        velto_layout_set_line_spacing(layout, (float) opt_line_spacing);
    if (opt_spacing != 0)
        velto_layout_set_spacing(layout, convert_points(opt_spacing, "--spacing"));
    velto_layout_set_hyphens(layout, opt_hyphens);
    velto_layout_set_wrap_strategy(layout, opt_wrap_strategy);

    VeltoFontDescription *desc = settings_font_description();
    // The header passes 10 points to be independent of --font. The body passes -1 and keeps the
    // size in the font description.
    if (size > 0.0)
        velto_font_description_set_size(desc, (gint) (size * VELTO_SCALE));

    if (opt_width > 0)
        velto_layout_set_width(layout, convert_points(opt_width, "--width"));
    // Points are converted to units, but a negative height is a number of lines and must reach the
    // layout unscaled.
    if (opt_height > 0)
        velto_layout_set_height(layout, convert_points(opt_height, "--height"));
    else
        velto_layout_set_height(layout, opt_height);
    if (opt_indent != 0)
        velto_layout_set_indent(layout, convert_points(opt_indent, "--indent"));

    int align = opt_align;
    // When the base direction is not left-to-right, the subtraction swaps left and right. This
    // relies on VELTO_ALIGN_LEFT being 0, so that RIGHT - LEFT is RIGHT and RIGHT - RIGHT is LEFT.
    // Center is kept out, since it has no mirrored value to change to.
    if (align != VELTO_ALIGN_CENTER && velto_context_get_base_dir(context) != VELTO_DIRECTION_LTR)
        align = VELTO_ALIGN_RIGHT - align;
    velto_layout_set_alignment(layout, static_cast<VeltoAlignment>(align));

    velto_layout_set_font_description(layout, desc);
    velto_font_description_free(desc);
    return layout;
}

// Sets the matrix on the context and passes the same one to the backend's callback, so that layout
// and drawing agree. A NULL matrix is passed on as it is, so a callback has to accept it.
void set_transform(VeltoContext *context, TransformCallback transform_cb, gpointer target,
                   gpointer data, const VeltoMatrix *matrix)
{
    velto_context_set_matrix(context, matrix);
    if (transform_cb)
        transform_cb(context, matrix, target, data);
}

/* A backend that cannot transform draws untransformed: the translation
 * do_output placed in the context's matrix becomes a pixel offset. */
static void take_translation(VeltoLayout *layout, int *x, int *y)
{
    // Moves the matrix's offset into x and y and leaves the identity behind, so the offset is not
    // applied twice. Each call uses up the translation; do_output sets the matrix again before the
    // drawing pass.
    VeltoContext *context = velto_layout_get_context(layout);
    const VeltoMatrix *matrix = velto_context_get_matrix(context);
    if (matrix) {
        *x = offset_to_pixels(*x, matrix->x0);
        *y = offset_to_pixels(*y, matrix->y0);
    }
    const VeltoMatrix identity = VELTO_MATRIX_INIT;
    velto_context_set_matrix(context, &identity);
    // The layout was made under the old matrix and has to be told that its context changed, or it
    // could keep results computed with that matrix.
    velto_layout_context_changed(layout);
}

static void output_body(VeltoLayout *layout, RenderCallback render_cb, gpointer target,
                        gpointer data, int *width_out, int *height_out, gboolean supports_matrix)
{
    int x = 0, y = 0;
    if (!supports_matrix)
        take_translation(layout, &x, &y);

    // A waterfall runs through the sizes 8, 12 and so on up to 48, eleven passes in all. Otherwise
    // the loop runs once with size -1, which leaves the layout's own font size in place.
    int start_size = opt_waterfall ? 8 : -1;
    int end_size = opt_waterfall ? 48 : -1;
    int increment = opt_waterfall ? 4 : 1;

    *width_out = 0;
    *height_out = 0;
    for (int size = start_size; size <= end_size; size += increment) {
        if (size > 0) {
            // Only the size differs between passes, so the layout's current description is copied
            // and changed. The layout ends at size 48, but the next call starts over with 8, so
            // measuring and drawing see the same sequence.
            VeltoFontDescription *desc =
                velto_font_description_copy(velto_layout_get_font_description(layout));
            velto_font_description_set_size(desc, size * VELTO_SCALE);
            velto_layout_set_font_description(layout, desc);
            velto_font_description_free(desc);
        }

        VeltoRectangle logical = {};
        velto_layout_get_pixel_extents(layout, NULL, &logical);
        if (render_cb) {
            // The heights of the passes so far serve as the vertical offset, which stacks the
            // sizes below one another. This is why the height is added up after the drawing, not
            // before.
            int top = add_pixels(y, *height_out);
            render_cb(layout, x, top, target, data);
            if (viewer_settings->collector)
                boxes_collector_add_layout(
                    viewer_settings->collector, layout, x, top,
                    velto_context_get_matrix(velto_layout_get_context(layout)));
        }

        // A set width counts in full even when the text is narrower, so the output does not shrink
        // to the text. An unset width of -1 rounds to 0 pixels and leaves the extents to decide.
        // The height works alike: a small line count such as -3 also rounds to 0.
        int width = MAX(logical.x + logical.width, units_to_pixels(velto_layout_get_width(layout)));
        int height =
            MAX(logical.y + logical.height, units_to_pixels(velto_layout_get_height(layout)));
        *width_out = MAX(*width_out, width);
        *height_out = add_pixels(*height_out, height);
    }
}

// A matrix of six zeros on the context is the sign of a backend that cannot transform. It could
// not serve as a real transformation, since it maps everything to one point. A NULL matrix is not
// the sign.
static gboolean is_cannot_transform_mark(const VeltoMatrix *m)
{
    return m && m->xx == 0.0 && m->xy == 0.0 && m->yx == 0.0 && m->yy == 0.0 && m->x0 == 0.0 &&
           m->y0 == 0.0;
}

/* The header's layout: the options string, upright, at 10 points. */
VeltoLayout *make_header(VeltoContext *context)
{
    // The context's gravity is changed here and not put back, so a caller has to set the body's
    // gravity after making the header, as do_output does.
    char *options = get_options_string();
    velto_context_set_base_gravity(context, VELTO_GRAVITY_SOUTH);
    VeltoLayout *header = make_layout(context, options, -1, 10.0);
    g_free(options);
    return header;
}

/* Lays the header line out, draws it at (x, y) when render_cb is given and
 * returns its logical size in pixels. */
static void output_header(VeltoContext *context, RenderCallback render_cb, gpointer target,
                          gpointer data, int x, int y, int *width, int *height)
{
    // The size returned is that of the text without the offset x, y, which the caller has already
    // accounted for. Without render_cb the header is still laid out, so measuring and drawing give
    // the same size.
    VeltoLayout *header = make_header(context);
    VeltoRectangle logical = {};
    velto_layout_get_extents(header, NULL, &logical);
    *width = units_to_pixels(logical.width);
    *height = units_to_pixels(logical.height);
    if (render_cb)
        render_cb(header, x, y, target, data);
    g_object_unref(header);
}

/* Lays out the header and the body, tells transform_cb of each matrix set
 * on context and render_cb (NULL: measure only) of each layout to draw,
 * and stores the output size in pixels, margins included.  The context's
 * own matrix is restored. */
void do_output(VeltoContext *context, RenderCallback render_cb, TransformCallback transform_cb,
               gpointer target, gpointer data, int *width_out, int *height_out)
{
    VeltoMatrix matrix = VELTO_MATRIX_INIT;
    int x = opt_margin_l, y = opt_margin_t;
    int width = 0, height = 0;

    // Taken before set_transform replaces the matrix, because the sign that the backend cannot
    // transform is in the original one. The copy is also what gets restored at the end.
    VeltoMatrix *saved = velto_matrix_copy(velto_context_get_matrix(context));
    gboolean supports_matrix = !is_cannot_transform_mark(saved);
    if (viewer_settings->collector)
        boxes_collector_begin(viewer_settings->collector);

    // The header is laid out and drawn without rotation or translation, so any matrix of the
    // context is cleared first.
    set_transform(context, transform_cb, target, data, NULL);

    velto_context_set_language(context, settings_language());
    velto_context_set_base_dir(context, opt_rtl ? VELTO_DIRECTION_RTL : VELTO_DIRECTION_LTR);

    if (opt_header) {
        int header_width, header_height;
        output_header(context, render_cb, target, data, x, y, &header_width, &header_height);
        width = MAX(width, header_width);
        height = add_pixels(height, header_height);
        // The body starts below the header: y moves down for its position and height grows for the
        // final size.
        y = add_pixels(y, header_height);
    }

    if (opt_rotate != 0.0) {
        if (supports_matrix)
            velto_matrix_rotate(&matrix, opt_rotate);
        else
            g_printerr("The backend does not support rotated text\n");
    }

    // Follows the header on purpose, since make_header set the gravity to south for its own line.
    velto_context_set_base_gravity(context, opt_gravity);
    velto_context_set_gravity_hint(context, opt_gravity_hint);

    VeltoLayout *body = make_layout(context, input_text, input_length, -1.0);
    set_transform(context, transform_cb, target, data, &matrix);

    int body_width, body_height;
    // The first pass measures and draws nothing. The body's place depends on the bounds of its
    // rotated box, which are known once its size is. The matrix already holds the rotation, though
    // no translation yet.
    output_body(body, NULL, NULL, NULL, &body_width, &body_height, supports_matrix);
    VeltoRectangle rect = {0, 0, body_width, body_height};
    velto_matrix_transform_pixel_rectangle(&matrix, &rect);

    // Rotation can move the box to negative coordinates; the translation brings its top left
    // corner to x, y. If a box comes out at (0, -100), 20 wide and 100 high, and x and y are 10,
    // then x0 is 10 and y0 is 10 + 100 = 110, and the corner lands on (10, 10).
    matrix.x0 = (double) x - rect.x;
    matrix.y0 = (double) y - rect.y;
    set_transform(context, transform_cb, target, data, &matrix);

    // Repeats the sequence of the first pass with the final matrix, this time drawing. The output
    // size is taken from rect, so it is the same whether or not this pass runs.
    if (render_cb)
        output_body(body, render_cb, target, data, &body_width, &body_height, supports_matrix);

    width = MAX(width, rect.width);
    height = add_pixels(height, rect.height);
    // Header and body are stacked, so the width is the larger of the two and the height their sum,
    // with the margins added last. A rotated body of 20 by 100 without a header and with margins
    // of 10 gives 40 by 120.
    width = add_pixels(width, add_pixels(opt_margin_l, opt_margin_r));
    height = add_pixels(height, add_pixels(opt_margin_t, opt_margin_b));
    if (width_out)
        *width_out = width;
    if (height_out)
        *height_out = height;
    if (viewer_settings->collector)
        boxes_collector_set_size(viewer_settings->collector, width, height);

    // Set directly and not through set_transform, so the backend's callback is not told: its last
    // call was for the body's matrix.
    velto_context_set_matrix(context, saved);
    velto_matrix_free(saved);
    g_object_unref(body);
}
